#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "sender/CVRConfig.h"
#include "sender/persistence/ObjectStream.h"
#include "support/Stream.h"

// What echocaster's settings write into the settings file, in both forms (the forms themselves
// are the persistence tests').
namespace {

std::string Saved(const TSettings& Settings, bool AsText) {
  TMemoryStream Stream;
  WriteObjectToStream(Settings, Stream, AsText);
  return {Stream.Bytes().begin(), Stream.Bytes().end()};
}

// One length byte and the text, as names are written.
std::string Str(std::string_view Text) {
  std::string Bytes(1, static_cast<char>(Text.size()));
  return Bytes.append(Text);
}

const std::string SettingsHeader = "TPF0" + Str("TSettings") + Str("Settings");

TEST(SettingsForms, BinaryAfterConstruction) {
  EXPECT_EQ(Saved(TSettings(), false), SettingsHeader + Str("Filter_Message") + '\x09' +
                                           Str("Filter_CVAction_Presenter_SetPage") + '\x09' + std::string(2, '\0'));
}

TEST(SettingsForms, BinaryBooleansAsTags8And9AndHostWhenNotEmpty) {
  TSettings Settings;
  Settings.SetFilter_Message(false);
  Settings.SetHost(u"pc1");
  EXPECT_EQ(Saved(Settings, false), SettingsHeader + Str("Filter_Message") + '\x08' +
                                        Str("Filter_CVAction_Presenter_SetPage") + '\x09' + Str("Host") + '\x06' +
                                        Str("pc1") + std::string(2, '\0'));
}

TEST(SettingsForms, TextAfterConstructionIs102Bytes) {
  const std::string Text = Saved(TSettings(), true);
  EXPECT_EQ(Text,
            "object Settings: TSettings\r\n  Filter_Message = True\r\n"
            "  Filter_CVAction_Presenter_SetPage = True\r\nend\r\n");
  EXPECT_EQ(Text.size(), 102u);
}

TEST(SettingsForms, TextFalseSwitches) {
  TSettings Settings;
  Settings.SetFilter_CVAction_Presenter_SetPage(false);
  EXPECT_EQ(Saved(Settings, true),
            "object Settings: TSettings\r\n  Filter_Message = True\r\n"
            "  Filter_CVAction_Presenter_SetPage = False\r\nend\r\n");
}

}  // namespace
