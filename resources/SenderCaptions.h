#pragma once
// echocaster's caption tables: German, the texts the forms are built with, and English.
#include "support/Translation.h"

inline constexpr TTranslationRow MainFormCaptions[] = {
    {u"TMainForm", u"Caption", u"Remote Sender", u"Remote Sender"},
    {u"Einstellungen1", u"Caption", u"Einstellungen...", u"Options..."},
    {u"Beenden1", u"Caption", u"Beenden", u"Exit"},
    {u"CoolTrayIcon1", u"Hint", u"Cantivo Remote Sender", u"Cantivo Remote Sender"},
};

inline constexpr TTranslationRow SettingsDialogCaptions[] = {
    {u"TdlSettings", u"Caption", u"Remote Sender Konfiguration", u"Remote Sender Options"},
    {u"GroupBox1", u"Caption", u"Diese Befehle \u00fcbertragen", u"Send these commands"},
    {u"cbFilter_Message", u"Caption", u"Mitteilung an die Versammlung", u"Message to congregation"},
    {u"cbFilter_CVAction_Presenter_SetPage", u"Caption", u"Foliennummer", u"Page Number"},
    {u"TntGroupBox1", u"Caption", u"Netzwerkeinstellungen", u"Network settings"},
    {u"TntLabel1", u"Caption", u"Host:", u"Host:"},
    {u"BitBtn2", u"Caption", u"Abbrechen", u"Cancel"},
    {u"BitBtn1", u"Caption", u"OK", u"OK"},
};
