#include <gtest/gtest.h>

#include <vector>

#include "sender/persistence/ReaderExt.h"
#include "sender/persistence/WriterExt.h"
#include "tests/sender/persistence/TestObjects.h"

namespace {

std::string Str(std::string_view Text) {
  std::string Bytes(1, static_cast<char>(Text.size()));
  return Bytes.append(Text);
}
std::string Int32(std::int32_t Value) {
  std::string Bytes;
  for (int I = 0; I < 4; ++I) Bytes += static_cast<char>(static_cast<std::uint32_t>(Value) >> (8 * I));
  return Bytes;
}
std::string Tag(TValueType Value) { return std::string(1, static_cast<char>(Value)); }

const std::string Header = "TPF0" + Str("TSettings") + Str("Settings");
const std::string End(2, '\0');

TSettingsStandIn Started() {
  TSettingsStandIn Settings;
  Settings.SetFilter_Message(true);
  Settings.SetFilter_CVAction_Presenter_SetPage(false);
  Settings.SetHost(u"start");
  return Settings;
}

// One value of every tag, as the form writes it.
struct TSample {
  TValueType Tag;
  std::string Encoded;  // the tag and its payload
};

std::vector<TSample> EveryTag() {
  return {
      {TValueType::vaNull, Tag(TValueType::vaNull)},
      {TValueType::vaList, Tag(TValueType::vaList) + "\x02\x01" + Tag(TValueType::vaList) + "\x09" + std::string(2, '\0')},
      {TValueType::vaInt8, "\x02\xFF"},
      {TValueType::vaInt16, "\x03\x01\x02"},
      {TValueType::vaInt32, "\x04\x01\x02\x03\x04"},
      {TValueType::vaExtended, "\x05" + std::string(8, '\0') + "\xFF\x3F"},
      {TValueType::vaString, "\x06\x03" "abc"},
      {TValueType::vaIdent, "\x07\x05" "clRed"},
      {TValueType::vaFalse, "\x08"},
      {TValueType::vaTrue, "\x09"},
      {TValueType::vaBinary, "\x0A" + Int32(3) + "xyz"},
      {TValueType::vaSet, "\x0B" + Str("a") + Str("bc") + std::string(1, '\0')},
      {TValueType::vaLString, "\x0C" + Int32(2) + "lo"},
      {TValueType::vaNil, "\x0D"},
      {TValueType::vaCollection, "\x0E" "\x02\x05" "\x01" + Str("A") + "\x09" + std::string(1, '\0') + "\x01" +
                                     std::string(2, '\0')},
      {TValueType::vaSingle, "\x0F" + std::string(4, '\x01')},
      {TValueType::vaCurrency, "\x10" + std::string(8, '\x01')},
      {TValueType::vaDate, "\x11" + std::string(8, '\x01')},
      {TValueType::vaWString, "\x12" + Int32(2) + std::string("w\0\xE9\0", 4)},
      {TValueType::vaInt64, "\x13" + std::string(8, '\x01')},
      {TValueType::vaUTF8String, "\x14" + Int32(3) + "u\xC3\xA9"},
      {TValueType::vaDouble, "\x15" + std::string(8, '\x01')},
  };
}

// Records what reaches the error hook, and answers as told.
class TRecordingReader : public TReaderExt {
public:
  TRecordingReader(TStream& Stream, bool Handled) : TReaderExt(Stream, &Cp1252ToUnicode), FHandled(Handled) {}
  std::vector<std::u16string> Messages;

protected:
  bool Error(const std::u16string& Message) override {
    Messages.push_back(Message);
    return FHandled;
  }

private:
  bool FHandled;
};

TEST(BinaryReader, EveryTagUnderAnUnknownNameIsSkipped) {
  for (const TSample& Sample : EveryTag()) {
    SCOPED_TRACE(static_cast<int>(Sample.Tag));
    TSettingsStandIn Settings = Started();
    const std::string Data = Header + Str("Unknown") + Sample.Encoded + Str("Host") + "\x06\x01h" + End;
    TMemoryStream Input(TBytes(Data.begin(), Data.end()));
    TRecordingReader Reader(Input, true);
    Reader.ReadObject(Settings);
    EXPECT_EQ(Settings.Host(), u"h");
    ASSERT_EQ(Reader.Messages.size(), 1u);
    EXPECT_EQ(Reader.Messages[0], u"Error reading TSettings.Unknown: Property Unknown does not exist");
  }
}

TEST(BinaryReader, EveryTagForABoolean) {
  for (const TSample& Sample : EveryTag()) {
    SCOPED_TRACE(static_cast<int>(Sample.Tag));
    TSettingsStandIn Settings = Started();
    const std::string Data = Header + Str("Filter_CVAction_Presenter_SetPage") + Sample.Encoded + Str("Host") +
                             "\x06\x01h" + End;
    TMemoryStream Input(TBytes(Data.begin(), Data.end()));
    TRecordingReader Reader(Input, true);
    Reader.ReadObject(Settings);
    EXPECT_EQ(Settings.Host(), u"h");  // the entry after it is read in any case
    switch (Sample.Tag) {
      case TValueType::vaTrue:
      case TValueType::vaIdent:  // clRed: any name but False
      case TValueType::vaNull:
      case TValueType::vaNil:
        EXPECT_TRUE(Settings.Filter_CVAction_Presenter_SetPage());
        EXPECT_TRUE(Reader.Messages.empty());
        break;
      case TValueType::vaFalse:
        EXPECT_FALSE(Settings.Filter_CVAction_Presenter_SetPage());
        EXPECT_TRUE(Reader.Messages.empty());
        break;
      default:
        EXPECT_FALSE(Settings.Filter_CVAction_Presenter_SetPage());
        ASSERT_EQ(Reader.Messages.size(), 1u);
        EXPECT_EQ(Reader.Messages[0], u"Error reading TSettings.Filter_CVAction_Presenter_SetPage: Invalid property value");
    }
  }
}

TEST(BinaryReader, EveryTagForAString) {
  for (const TSample& Sample : EveryTag()) {
    SCOPED_TRACE(static_cast<int>(Sample.Tag));
    TSettingsStandIn Settings = Started();
    const std::string Data = Header + Str("host") + Sample.Encoded + Str("Filter_Message") + "\x08" + End;
    TMemoryStream Input(TBytes(Data.begin(), Data.end()));
    TRecordingReader Reader(Input, true);
    Reader.ReadObject(Settings);
    EXPECT_FALSE(Settings.Filter_Message());
    switch (Sample.Tag) {
      case TValueType::vaString: EXPECT_EQ(Settings.Host(), u"abc"); break;
      case TValueType::vaLString: EXPECT_EQ(Settings.Host(), u"lo"); break;
      case TValueType::vaWString: EXPECT_EQ(Settings.Host(), u"w\u00e9"); break;
      case TValueType::vaUTF8String: EXPECT_EQ(Settings.Host(), u"u\u00e9"); break;
      default:
        EXPECT_EQ(Settings.Host(), u"start");
        EXPECT_EQ(Reader.Messages, std::vector<std::u16string>{u"Error reading TSettings.host: Invalid property value"});
    }
  }
}

TEST(BinaryReader, BooleanIdentifiersInAnyCase) {
  const struct {
    const char* Ident;
    bool Expected;
  } Cases[] = {{"False", false}, {"FALSE", false}, {"fAlSe", false}, {"True", true}, {"x", true}, {"", true}};
  for (const auto& Case : Cases) {
    TSettingsStandIn Settings;
    EXPECT_TRUE(LoadFromString(Settings, Header + Str("FILTER_MESSAGE") + "\x07" + Str(Case.Ident) + End));
    EXPECT_EQ(Settings.Filter_Message(), Case.Expected) << Case.Ident;
  }
}

TEST(BinaryReader, AnsiAndUtf8Strings) {
  TSettingsStandIn Settings;
  LoadFromString(Settings, Header + Str("Host") + "\x06\x02\xE9\x80" + End);
  EXPECT_EQ(Settings.Host(), u"\u00e9\u20ac");
  LoadFromString(Settings, Header + Str("Host") + "\x14" + Int32(3) + "a\xFF\xC3" + End);
  EXPECT_EQ(Settings.Host(), u"a\uFFFD\uFFFD");
  LoadFromString(Settings, Header + Str("Host") + "\x14" + Int32(4) + "\xF0\x9F\x98\x80" + End);
  EXPECT_EQ(Settings.Host(), u"\U0001F600");
}

TEST(BinaryReader, DottedNamesAreSkipped) {
  TSettingsStandIn Settings = Started();
  const std::string Data = Header + Str("Host.Length") + "\x02\x05" + Str("Filter_Message.X") + "\x08" + End;
  TMemoryStream Input(TBytes(Data.begin(), Data.end()));
  TRecordingReader Reader(Input, true);
  Reader.ReadObject(Settings);
  EXPECT_EQ(Settings, Started());
  EXPECT_EQ(Reader.Messages,
            (std::vector<std::u16string>{u"Error reading TSettings.Host.Length: Property Host.Length does not exist",
                                         u"Error reading TSettings.Filter_Message.X: Property Filter_Message.X does not exist"}));
}

TEST(BinaryReader, AnErrorHookThatDoesNotHandleEndsTheRead) {
  TSettingsStandIn Settings = Started();
  const std::string Data = Header + Str("Filter_Message") + "\x08" + Str("Nope") + "\x09" + Str("Host") + "\x06\x01h" + End;
  TMemoryStream Input(TBytes(Data.begin(), Data.end()));
  TRecordingReader Reader(Input, false);
  try {
    Reader.ReadObject(Settings);
    ADD_FAILURE() << "read";
  } catch (const EReadError& E) {
    EXPECT_STREQ(E.what(), "Error reading TSettings.Nope: Property Nope does not exist");
  }
  EXPECT_FALSE(Settings.Filter_Message());
  EXPECT_EQ(Settings.Host(), u"start");
}

TEST(BinaryReader, ThePropertiesBeforeANestedObjectStayApplied) {
  TSettingsStandIn Settings = Started();
  try {
    LoadFromString(Settings, Header + Str("Filter_Message") + "\x08" + std::string(1, '\0') + Str("TChild") +
                                 Str("Child") + End + std::string(1, '\0'));
    ADD_FAILURE() << "read";
  } catch (const EReadError& E) {
    EXPECT_STREQ(E.what(), "Invalid property value");
  }
  EXPECT_FALSE(Settings.Filter_Message());
}

TEST(BinaryReader, BrokenFormsFail) {
  const struct {
    const char* Title;
    std::string Data;
    const char* Message;
  } Cases[] = {
      {"an unknown tag", Header + Str("Host") + "\x16" + End, "Invalid property value"},
      {"an unknown tag under an unknown name", Header + Str("X") + "\xFF" + End, "Invalid property value"},
      {"a length beyond the end", Header + Str("Host") + "\x0C" + Int32(0x7FFFFFFF) + "abc" + End, "Stream read error"},
      {"a negative length", Header + Str("Host") + "\x0C" + Int32(-1) + End, "Stream read error"},
      {"a UTF-16 count beyond the end", Header + Str("Host") + "\x12" + Int32(0x40000000) + End, "Stream read error"},
      {"binary data beyond the end", Header + Str("X") + "\x0A" + Int32(1000) + End, "Stream read error"},
      {"a name beyond the end", Header + "\x10" "Host", "Stream read error"},
      {"a missing end of the entries", Header + Str("Filter_Message") + "\x08", "Stream read error"},
      {"a missing end of the nested objects", Header + std::string(1, '\0'), "Stream read error"},
      {"an item without its list tag", Header + Str("X") + "\x0E\x02" + End, "Invalid property value"},
      {"lists nested too deep", Header + Str("X") + std::string(65, '\x01') + std::string(66, '\0'), "Nesting too deep"},
      {"collections nested too deep", Header + Str("X") + [] {
         std::string Deep;
         for (int I = 0; I < 65; ++I) Deep += "\x0E\x01" + Str("A");
         return Deep;
       }(), "Nesting too deep"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Title);
    TSettingsStandIn Settings = Started();
    try {
      LoadFromString(Settings, Case.Data);
      ADD_FAILURE() << "read";
    } catch (const EReadError& E) {
      EXPECT_STREQ(E.what(), Case.Message);
    }
  }
}

TEST(BinaryReader, TheSignatureIsChecked) {
  const std::string Data = "TPF1" + Str("TSettings") + Str("Settings") + End;
  TMemoryStream Input(TBytes(Data.begin(), Data.end()));
  TSettingsStandIn Settings;
  try {
    TReaderExt(Input, &Cp1252ToUnicode).ReadObject(Settings);
    ADD_FAILURE() << "read";
  } catch (const EReadError& E) {
    EXPECT_STREQ(E.what(), "Invalid stream format");
  }
}

TEST(BinaryReader, ListsNestedToTheLimitAreSkipped) {
  TSettingsStandIn Settings = Started();
  LoadFromString(Settings, Header + Str("X") + std::string(64, '\x01') + std::string(64, '\0') + Str("Host") +
                               "\x06\x01h" + End);
  EXPECT_EQ(Settings.Host(), u"h");
}

TEST(BinaryReader, EveryPrefixOfAValidFormFailsCleanly) {
  TTestList List;
  List.SetCaption(u"caption \u00e9");
  List.Add();
  List.Item(0).SetName(u"name");
  const std::string Data = SaveToString(List, false);
  for (std::size_t Length = 0; Length < Data.size(); ++Length) {
    TTestList Loaded;
    EXPECT_THROW(LoadFromString(Loaded, Data.substr(0, Length)), EReadError) << Length;
  }
  TTestList Loaded;
  EXPECT_TRUE(LoadFromString(Loaded, Data));
  EXPECT_EQ(Loaded.Caption(), List.Caption());
  ASSERT_EQ(Loaded.Count(), 1u);
  EXPECT_EQ(Loaded.Item(0).Name(), u"name");
}

TEST(BinaryReader, CollectionItems) {
  TTestList List;
  List.Add();
  List.Add();
  List.Add();
  // An index before an item is read and ignored; an empty list of items keeps the items.
  const std::string Data = "TPF0" + Str("TList") + Str("List") + Str("items") + "\x0E" + "\x02\x07\x01" + Str("Name") +
                           "\x06\x01" "a" + std::string(1, '\0') + "\x01" + Str("Enabled") + "\x08" +
                           std::string(2, '\0') + Str("Sorted") + "\x09" + End;
  EXPECT_TRUE(LoadFromString(List, Data));
  ASSERT_EQ(List.Count(), 2u);
  EXPECT_EQ(List.Item(0).Name(), u"a");
  EXPECT_FALSE(List.Item(1).Enabled());
  EXPECT_TRUE(List.Sorted());
  EXPECT_TRUE(LoadFromString(List, "TPF0" + Str("TList") + Str("List") + Str("items") + "\x0E" + std::string(1, '\0') + End));
  EXPECT_EQ(List.Count(), 2u);
  // An items entry of another kind is skipped and reported.
  const std::string Wrong = "TPF0" + Str("TList") + Str("List") + Str("items") + "\x02\x01" + Str("Caption") +
                            "\x06\x01" "c" + End;
  TMemoryStream Input(TBytes(Wrong.begin(), Wrong.end()));
  TRecordingReader Reader(Input, true);
  Reader.ReadObject(List);
  EXPECT_EQ(List.Caption(), u"c");
  EXPECT_EQ(Reader.Messages, std::vector<std::u16string>{u"Error reading TList.items: Invalid property value"});
}

class TRefusingSetter : public TPersistent {
public:
  const std::u16string& Value() const { return FValue; }
  void SetValue(const std::u16string& Value) {
    if (Value == u"bad") throw Exception(u"Refused");
    FValue = Value;
  }
  std::string_view ClassName() const override { return "TRefusing"; }
  std::span<const TPropInfo> Properties() const override;

private:
  std::u16string FValue;
};

constexpr TPropInfo RefusingProperties[] = {
    StringProperty<&TRefusingSetter::Value, &TRefusingSetter::SetValue>("Value"),
};
std::span<const TPropInfo> TRefusingSetter::Properties() const { return RefusingProperties; }

TEST(BinaryReader, ASetterThatRefusesIsReportedAndReadingGoesOn) {
  TRefusingSetter Object;
  const std::string Data = "TPF0" + Str("TRefusing") + Str("Refusing") + Str("Value") + "\x06\x03" "bad" + Str("Value") +
                           "\x06\x02" "ok" + End;
  TMemoryStream Input(TBytes(Data.begin(), Data.end()));
  TRecordingReader Reader(Input, true);
  Reader.ReadObject(Object);
  EXPECT_EQ(Object.Value(), u"ok");
  EXPECT_EQ(Reader.Messages, std::vector<std::u16string>{u"Error reading TRefusing.Value: Refused"});
}

}  // namespace
