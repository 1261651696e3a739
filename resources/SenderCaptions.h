#pragma once
// echocaster's caption tables, a text per language (support/UILanguage.h); the forms are built with
// the German ones.
#include "support/Translation.h"

inline constexpr TTranslationRow MainFormCaptions[] = {
    {u"TMainForm", u"Caption", {u"Remote Sender", u"Remote Sender"}},
    {u"Einstellungen1", u"Caption", {u"Options...", u"Einstellungen..."}},
    {u"Beenden1", u"Caption", {u"Exit", u"Beenden"}},
    {u"CoolTrayIcon1", u"Hint", {u"Cantivo Remote Sender", u"Cantivo Remote Sender"}},
};

inline constexpr TTranslationRow SettingsDialogCaptions[] = {
    {u"TdlSettings", u"Caption", {u"Remote Sender Options", u"Remote Sender Konfiguration"}},
    {u"GroupBox1", u"Caption", {u"Send these commands", u"Diese Befehle \u00fcbertragen"}},
    {u"cbFilter_Message", u"Caption", {u"Message to congregation", u"Mitteilung an die Versammlung"}},
    {u"cbFilter_CVAction_Presenter_SetPage", u"Caption", {u"Page Number", u"Foliennummer"}},
    {u"TntGroupBox1", u"Caption", {u"Network settings", u"Netzwerkeinstellungen"}},
    {u"TntLabel1", u"Caption", {u"Host:", u"Host:"}},
    {u"BitBtn2", u"Caption", {u"Cancel", u"Abbrechen"}},
    {u"BitBtn1", u"Caption", {u"OK", u"OK"}},
};
