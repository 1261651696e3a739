#pragma once
// echopoint's caption table, a text per language (support/UILanguage.h); the form is built with
// the German ones. The window's caption has no English text and stays as it is.
#include "support/Translation.h"

inline constexpr TTranslationRow MainFormCaptions[] = {
    {u"TMainForm", u"Caption", {u"", u"Remote Server"}},
    {u"btnClose", u"Caption", {u"Exit", u"&Beenden"}},
    {u"CoolTrayIcon1", u"Hint", {u"Cantivo Remote Server", u"Cantivo Remote Server"}},
};
