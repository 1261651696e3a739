/*
 * Checks the one-line text that the probe prints for a received datagram. LineFor puts bytes into
 * an arrival with a fixed time, adapter and sender, lets JudgeDatagram judge them, and hands both
 * to ArrivalLine, so a test varies just the bytes, the time-to-live and the two flags. Excerpt is
 * also tested directly, for how it escapes and shortens a text. The language is shared by the
 * whole process, so a test that changes it has to set English again.
 */
#include <gtest/gtest.h>

#include "probe/ArrivalLine.h"
#include "probe/Language.h"

namespace {

// The view is made from a plain literal, so its length ends at the first NUL: test bytes passed
// this way cannot contain a zero byte.
TBytes Raw(std::string_view Bytes) { return TBytes(Bytes.begin(), Bytes.end()); }

std::string LineFor(TBytes Data, std::optional<int> TimeToLive = 1, bool Heard = true, bool FromThisPC = false) {
  // Data is moved into the arrival first, so the next line must judge Arrival.Data; the parameter
  // no longer holds the bytes.
  const TArrival Arrival = {"10:15:02.123", "eth0", "198.18.0.1:50123", FromThisPC, Heard, TimeToLive, std::move(Data)};
  return ArrivalLine(Arrival, JudgeDatagram(Arrival.Data));
}

TEST(ArrivalLine, FieldsOfDeliveredDroppedAndUnheardDatagrams) {
  struct Case {
    const char* Name;
    std::string Line;
    const char* Expected;
  };
  // The byte count is of raw bytes, not characters: seven bytes of header plus seven for the five
  // letters of the first text make 14. A dropped datagram shows at most 16 bytes in hex, then
  // "..." for the rest, as with the one of 28 bytes; an empty one has no brackets at all.
  const Case Cases[] = {
      {"delivered", LineFor(Raw("\002CVXML\002Gr\303\274\303\237e")),
       "10:15:02.123  eth0  198.18.0.1:50123  ttl 1  14 bytes  delivered  \"Gr\303\274\303\237e\""},
      {"time-to-live unknown", LineFor(Raw("\002CVXML\002x"), std::nullopt),
       "10:15:02.123  eth0  198.18.0.1:50123  ttl ?  8 bytes  delivered  \"x\""},
      {"dropped, with its bytes", LineFor(Raw("\002cvxml\002x")),
       "10:15:02.123  eth0  198.18.0.1:50123  ttl 1  8 bytes  dropped: not from echocaster: wrong header word  "
       "[02 63 76 78 6d 6c 02 78]"},
      {"dropped, first bytes only", LineFor(Raw("\002CVXML\002\xC3 and some more bytes")),
       "10:15:02.123  eth0  198.18.0.1:50123  ttl 1  28 bytes  dropped: garbled text: not valid UTF-8  "
       "[02 43 56 58 4d 4c 02 c3 20 61 6e 64 20 73 6f 6d ...]"},
      {"empty", LineFor({}),
       "10:15:02.123  eth0  198.18.0.1:50123  ttl 1  0 bytes  dropped: not from echocaster: empty datagram"},
      {"from this PC", LineFor(Raw("\002CVXML\002x"), 1, true, true),
       "10:15:02.123  eth0  198.18.0.1:50123 (this PC)  ttl 1  8 bytes  delivered  \"x\""},
      {"well-formed on another adapter", LineFor(Raw("\002CVXML\002x"), 1, false),
       "10:15:02.123  eth0  198.18.0.1:50123  ttl 1  8 bytes  not heard by echopoint  \"x\""},
      {"malformed on another adapter", LineFor(Raw("\003x"), 1, false),
       "10:15:02.123  eth0  198.18.0.1:50123  ttl 1  2 bytes  not heard by echopoint  [03 78]"},
  };
  for (const Case& C : Cases) EXPECT_EQ(C.Line, C.Expected) << C.Name;
}

TEST(ArrivalLine, GermanWords) {
  // ArrivalLine takes its words from this global setting. The checks below are EXPECT, which go on
  // after a failure, so the reset at the end is still reached.
  SetProbeLanguage(TLanguage::German);
  EXPECT_EQ(LineFor(Raw("\002CVXML\002x"), 1, true, true),
            "10:15:02.123  eth0  198.18.0.1:50123 (dieser PC)  ttl 1  8 Bytes  zugestellt  \"x\"");
  EXPECT_EQ(LineFor(Raw("\003x")),
            "10:15:02.123  eth0  198.18.0.1:50123  ttl 1  2 Bytes  verworfen: nicht von "
            "echocaster: falsches Startbyte  [03 78]");
  EXPECT_EQ(LineFor(Raw("\002CVXML\002x"), 1, false),
            "10:15:02.123  eth0  198.18.0.1:50123  ttl 1  8 Bytes  von echopoint nicht geh\303\266rt  \"x\"");
  SetProbeLanguage(TLanguage::English);
}

TEST(ArrivalLine, ExcerptEscapesControlsAndCutsWithoutSplittingACharacter) {
  struct Case {
    std::u16string Text;
    std::size_t Length;
    const char* Expected;
  };
  // Length counts UTF-16 units of the source, not the bytes or the escapes put out. The emoji
  // takes two units: after the one unit of the umlaut a limit of 2 would cut it in half, so it is
  // left out whole, while a limit of 3 holds it and drops just the x. The tab case has 8 units and
  // stays uncut at 10, though its escaped form is 11 characters long.
  const Case Cases[] = {
      {u"", 5, ""},
      {u"short", 5, "short"},
      {u"longer", 5, "longe..."},
      {u"a\u0002b\r\n", 10, "a\\x02b\\x0d\\x0a"},
      {u"tab\there", 10, "tab\\x09here"},
      {u"\u00e4\U0001F600x", 2, "\xC3\xA4..."},
      {u"\u00e4\U0001F600x", 3, "\xC3\xA4\xF0\x9F\x98\x80..."},
  };
  for (const Case& C : Cases) EXPECT_EQ(Excerpt(C.Text, C.Length), C.Expected);
}

}  // namespace
