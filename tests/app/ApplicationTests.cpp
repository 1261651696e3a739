#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/Application.h"
#include "support/Exception.h"

namespace {

TEST(Application, TitleIsTheFileNameUpToItsFirstFullStop) {
  struct Case {
    std::u16string Path, Title;
  };
  const Case Cases[] = {
      {u"C:\\Program Files\\echocaster.exe", u"echocaster"},
      {u"C:\\x\\EchoPoint.EXE", u"Echopoint"},
      {u"C:\\x\\ECHO.caster.exe", u"Echo"},
      {u"D:/tools/\u00c4RGER.exe", u"\u00c4rger"},
      {u"noext", u"noext"},
  };
  for (const auto& C : Cases) EXPECT_EQ(ApplicationTitle(C.Path), C.Title);
}

TEST(Application, BoxTextGainsAFullStopAfterCharactersAboveIt) {
  struct Case {
    std::u16string Message, Text;
  };
  const Case Cases[] = {
      {u"Package Size Too Big.", u"Package Size Too Big."},
      {u"Socket Error # 10051\r\nNetwork is unreachable", u"Socket Error # 10051\r\nNetwork is unreachable."},
      {u"Ends with a space ", u"Ends with a space "},
      {u"Ends with a comma,", u"Ends with a comma,"},
      {u"Ends with a slash/", u"Ends with a slash/."},
      {u"Ends with a digit 7", u"Ends with a digit 7."},
      {u"", u""},
  };
  for (const auto& C : Cases) EXPECT_EQ(ExceptionBoxText(Exception(C.Message)), C.Text);
}

TEST(Application, BoxTextOfAForeignException) { EXPECT_EQ(ExceptionBoxText(std::runtime_error("plain")), u"plain."); }

}  // namespace
