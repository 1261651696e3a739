/*
 * Exercises WriteObjectToStream and ReadObjectFromStream on memory streams, in text and binary
 * form alike. The reader recognises the form by itself and returns true for binary, so the tests
 * compare that result with the form they wrote.
 */
#include <gtest/gtest.h>

#include "tests/sender/persistence/TestObjects.h"

namespace {

TEST(ObjectStream, ReadsFromTheCurrentPosition) {
  TSettingsStandIn Source;
  Source.SetFilter_Message(false);
  Source.SetHost(u"h");
  for (bool AsText : {true, false}) {
    TMemoryStream Stream;
    Stream.WriteBuffer("prefix", 6);
    WriteObjectToStream(Source, Stream, AsText);
    // Both forms must start where the stream stands and must not touch the six bytes before.
    EXPECT_EQ(Bytes(Stream).substr(6), SaveToString(Source, AsText));
    Stream.SetPosition(6);
    TSettingsStandIn Loaded;
    EXPECT_EQ(ReadObjectFromStream(Loaded, Stream, &Cp1252ToUnicode), !AsText);
    EXPECT_EQ(Loaded, Source);
  }
}

TEST(ObjectStream, FewerThanFourBytesLeftFail) {
  TMemoryStream Stream(TBytes{'x', 'o', 'b', 'j'});
  // Leaves the three bytes "obj". The whole stream has four, so the check must count from the
  // position.
  Stream.SetPosition(1);
  TSettingsStandIn Loaded;
  EXPECT_THROW(ReadObjectFromStream(Loaded, Stream, &Cp1252ToUnicode), EReadError);
  EXPECT_EQ(Loaded, TSettingsStandIn());
}

TEST(ObjectStream, RoundTripsInBothForms) {
  const std::u16string Hosts[] = {u"", u"a", u"O'Neil caf\u00e9", std::u16string(200, u'\u00e9'), std::u16string(300, u'x'),
                                  u"\U0001F600\t\r\n"};
  for (bool AsText : {true, false}) {
    for (const auto& Host : Hosts) {
      // The two low bits drive the two switches: 2, for example, gives False for Filter_Message
      // and True for the other.
      for (int Switches = 0; Switches < 4; ++Switches) {
        TSettingsStandIn Source;
        Source.SetFilter_Message((Switches & 1) != 0);
        Source.SetFilter_CVAction_Presenter_SetPage((Switches & 2) != 0);
        Source.SetHost(Host);
        TSettingsStandIn Loaded;
        Loaded.SetHost(u"other");
        // An empty Host is not written, so loading could not clear "other" and the comparison
        // would fail.
        if (Host.empty()) Loaded.SetHost(u"");
        EXPECT_EQ(LoadFromString(Loaded, SaveToString(Source, AsText)), !AsText);
        EXPECT_EQ(Loaded, Source);
      }
    }
  }
}

// A stream that takes at most Limit bytes in all.
class TShortStream : public TMemoryStream {
public:
  explicit TShortStream(std::int32_t Limit) : FLimit(Limit) {}
  std::int32_t Write(const void* Buffer, std::int32_t Count) override {
    // FLimit holds what may still be taken. Once it is used up, Write returns less than Count, as
    // a full disk would.
    const std::int32_t Taken = std::min(Count, FLimit);
    FLimit -= Taken;
    return TMemoryStream::Write(Buffer, Taken);
  }

private:
  std::int32_t FLimit;
};

TEST(ObjectStream, AWriteThatTakesFewerBytesFails) {
  for (bool AsText : {true, false}) {
    // Either form is longer than 50 bytes (102 as text, 76 as binary), so both run into the limit.
    TShortStream Stream(50);
    EXPECT_THROW(WriteObjectToStream(TSettingsStandIn(), Stream, AsText), EWriteError);
  }
}

}  // namespace
