#pragma once
// echopoint's caption table: German, the texts the form is built with, and English. The window's
// caption has no English text and stays as it is.
#include "support/Translation.h"

inline constexpr TTranslationRow MainFormCaptions[] = {
    {u"TMainForm", u"Caption", u"Remote Server", u""},
    {u"btnClose", u"Caption", u"&Beenden", u"Exit"},
    {u"CoolTrayIcon1", u"Hint", u"Cantivo Remote Server", u"Cantivo Remote Server"},
};
