#pragma once
// The writer of the object binary form: an object's published properties, and the single
// values that the object text form can hold (the text reader writes through it too).
#include <cstdint>
#include <string_view>

#include "sender/persistence/BinaryForm.h"
#include "sender/persistence/Persistent.h"
#include "support/Bytes.h"
#include "support/Stream.h"

class TWriterExt {
public:
  explicit TWriterExt(TStream& Stream) : FStream(Stream) {}
  TWriterExt(const TWriterExt&) = delete;
  TWriterExt& operator=(const TWriterExt&) = delete;

  // Signature, class name, object name (the class name without its first character), the
  // entries, and the two end markers.
  void WriteObject(const TPersistent& Instance);
  // Every published property whose stored flag holds and that does not hold its default, in
  // table order; for a collection then the entry "items".
  void WriteProperties(const TPersistent& Instance);
  void WriteCollection(const TCollection& Collection);

  void WriteSignature();
  // One length byte and the bytes; a longer text is cut to 255 bytes.
  void WriteStr(std::string_view Utf8);
  void WriteValue(TValueType Value);
  void WriteListBegin() { WriteValue(TValueType::vaList); }
  void WriteListEnd() { WriteValue(TValueType::vaNull); }

  void WriteBoolean(bool Value);
  // ASCII as vaString (up to 255 units) or vaLString; any other text as vaWString.
  void WriteString(std::u16string_view Value);
  // False, True, Null and nil (in any letter case) take their own tags, other names vaIdent.
  void WriteIdent(std::string_view Ident);
  // In the smallest of vaInt8, vaInt16, vaInt32 and vaInt64.
  void WriteInteger(std::int64_t Value);
  void WriteExtended(double Value);
  void WriteSingle(float Value);
  void WriteCurrency(std::int64_t TenThousandths);
  void WriteDate(double Value);
  void WriteBinary(const TBytes& Data);

private:
  void Write(const void* Data, std::size_t Count);
  template <typename T>
  void WriteLittleEndian(T Value);
  void WriteLength(std::size_t Length);

  TStream& FStream;
};
