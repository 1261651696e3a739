#pragma once
// The object binary form: its signature, the tag that starts each value, and the nesting
// limit that keeps the readers of hostile input bounded.
#include <cstdint>

enum class TValueType : std::uint8_t {
  vaNull = 0,         // the identifier Null; also ends lists, entries and collections
  vaList = 1,         // values up to vaNull
  vaInt8 = 2,         // 1 byte, signed
  vaInt16 = 3,        // 2 bytes, signed
  vaInt32 = 4,        // 4 bytes, signed
  vaExtended = 5,     // 10 bytes, 80-bit float
  vaString = 6,       // 1 length byte, ANSI bytes
  vaIdent = 7,        // 1 length byte, UTF-8 bytes
  vaFalse = 8,
  vaTrue = 9,
  vaBinary = 10,      // 4-byte length, bytes
  vaSet = 11,         // names (length byte, bytes) up to an empty name
  vaLString = 12,     // 4-byte length, ANSI bytes
  vaNil = 13,         // the identifier nil
  vaCollection = 14,  // items up to vaNull: [integer] vaList entries vaNull
  vaSingle = 15,      // 4 bytes
  vaCurrency = 16,    // 8 bytes, the value times 10000
  vaDate = 17,        // 8 bytes, a double
  vaWString = 18,     // 4-byte count of UTF-16 code units, then the units
  vaInt64 = 19,       // 8 bytes, signed
  vaUTF8String = 20,  // 4-byte length, UTF-8 bytes
  vaDouble = 21,      // 8 bytes
};

inline constexpr char FilerSignature[4] = {'T', 'P', 'F', '0'};

// Lists, collections and nested objects deeper than this are refused when reading.
inline constexpr int MaxNesting = 64;
