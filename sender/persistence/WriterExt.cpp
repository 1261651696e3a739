#include "sender/persistence/WriterExt.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <type_traits>

#include "sender/persistence/Float80.h"
#include "sender/persistence/TextDecoding.h"
#include "support/Exception.h"

void TWriterExt::WriteObject(const TPersistent& Instance) {
  WriteSignature();
  const std::string_view ClassName = Instance.ClassName();
  WriteStr(ClassName);
  WriteStr(ClassName.empty() ? ClassName : ClassName.substr(1));
  WriteProperties(Instance);
  WriteListEnd();
  WriteListEnd();
}

void TWriterExt::WriteProperties(const TPersistent& Instance) {
  for (const TPropInfo& Info : Instance.Properties()) {
    if (!Info.Stored) continue;
    if (Info.Kind == TPropKind::Boolean) {
      const bool Value = Info.GetBoolean(Instance);
      if (Info.Default == Value) continue;
      WriteStr(Info.Name);
      WriteBoolean(Value);
    } else {
      const std::u16string Value = Info.GetString(Instance);
      if (Value.empty()) continue;
      WriteStr(Info.Name);
      WriteString(Value);
    }
  }
  if (const auto* Collection = dynamic_cast<const TCollection*>(&Instance)) {
    WriteStr("items");
    WriteCollection(*Collection);
  }
}

void TWriterExt::WriteCollection(const TCollection& Collection) {
  WriteValue(TValueType::vaCollection);
  for (std::size_t I = 0; I < Collection.Count(); ++I) {
    WriteListBegin();
    WriteProperties(Collection.Items(I));
    WriteListEnd();
  }
  WriteListEnd();
}

void TWriterExt::WriteSignature() { Write(FilerSignature, sizeof FilerSignature); }

void TWriterExt::WriteStr(std::string_view Utf8) {
  const std::size_t Length = std::min<std::size_t>(Utf8.size(), 255);
  WriteLittleEndian(static_cast<std::uint8_t>(Length));
  Write(Utf8.data(), Length);
}

void TWriterExt::WriteValue(TValueType Value) { WriteLittleEndian(static_cast<std::uint8_t>(Value)); }

void TWriterExt::WriteBoolean(bool Value) { WriteValue(Value ? TValueType::vaTrue : TValueType::vaFalse); }

void TWriterExt::WriteString(std::u16string_view Value) {
  if (std::all_of(Value.begin(), Value.end(), [](char16_t C) { return C < 0x80; })) {
    const std::string Bytes(Value.begin(), Value.end());
    if (Bytes.size() <= 255) {
      WriteValue(TValueType::vaString);
      WriteLittleEndian(static_cast<std::uint8_t>(Bytes.size()));
    } else {
      WriteValue(TValueType::vaLString);
      WriteLength(Bytes.size());
    }
    Write(Bytes.data(), Bytes.size());
  } else {
    WriteValue(TValueType::vaWString);
    WriteLength(Value.size());
    for (char16_t C : Value) WriteLittleEndian(static_cast<std::uint16_t>(C));
  }
}

void TWriterExt::WriteIdent(std::string_view Ident) {
  if (SameTextAscii(Ident, "False"))
    WriteValue(TValueType::vaFalse);
  else if (SameTextAscii(Ident, "True"))
    WriteValue(TValueType::vaTrue);
  else if (SameTextAscii(Ident, "Null"))
    WriteValue(TValueType::vaNull);
  else if (SameTextAscii(Ident, "nil"))
    WriteValue(TValueType::vaNil);
  else {
    WriteValue(TValueType::vaIdent);
    WriteStr(Ident);
  }
}

void TWriterExt::WriteInteger(std::int64_t Value) {
  if (Value >= std::numeric_limits<std::int8_t>::min() && Value <= std::numeric_limits<std::int8_t>::max()) {
    WriteValue(TValueType::vaInt8);
    WriteLittleEndian(static_cast<std::int8_t>(Value));
  } else if (Value >= std::numeric_limits<std::int16_t>::min() && Value <= std::numeric_limits<std::int16_t>::max()) {
    WriteValue(TValueType::vaInt16);
    WriteLittleEndian(static_cast<std::int16_t>(Value));
  } else if (Value >= std::numeric_limits<std::int32_t>::min() && Value <= std::numeric_limits<std::int32_t>::max()) {
    WriteValue(TValueType::vaInt32);
    WriteLittleEndian(static_cast<std::int32_t>(Value));
  } else {
    WriteValue(TValueType::vaInt64);
    WriteLittleEndian(Value);
  }
}

void TWriterExt::WriteExtended(double Value) {
  WriteValue(TValueType::vaExtended);
  const auto Bytes = DoubleToFloat80(Value);
  Write(Bytes.data(), Bytes.size());
}

void TWriterExt::WriteSingle(float Value) {
  WriteValue(TValueType::vaSingle);
  WriteLittleEndian(std::bit_cast<std::uint32_t>(Value));
}

void TWriterExt::WriteCurrency(std::int64_t TenThousandths) {
  WriteValue(TValueType::vaCurrency);
  WriteLittleEndian(TenThousandths);
}

void TWriterExt::WriteDate(double Value) {
  WriteValue(TValueType::vaDate);
  WriteLittleEndian(std::bit_cast<std::uint64_t>(Value));
}

void TWriterExt::WriteBinary(const TBytes& Data) {
  WriteValue(TValueType::vaBinary);
  WriteLength(Data.size());
  Write(Data.data(), Data.size());
}

void TWriterExt::Write(const void* Data, std::size_t Count) {
  if (Count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) throw EWriteError(u"Stream write error");
  FStream.WriteBuffer(Data, static_cast<std::int32_t>(Count));
}

template <typename T>
void TWriterExt::WriteLittleEndian(T Value) {
  using U = std::make_unsigned_t<T>;
  const U Bits = static_cast<U>(Value);
  std::uint8_t Bytes[sizeof(T)];
  for (std::size_t I = 0; I < sizeof(T); ++I) Bytes[I] = static_cast<std::uint8_t>(Bits >> (8 * I));
  Write(Bytes, sizeof(T));
}

void TWriterExt::WriteLength(std::size_t Length) {
  if (Length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) throw EWriteError(u"Stream write error");
  WriteLittleEndian(static_cast<std::int32_t>(Length));
}
