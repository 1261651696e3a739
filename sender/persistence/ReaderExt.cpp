#include "sender/persistence/ReaderExt.h"

#include <array>
#include <bit>
#include <type_traits>

#include "sender/persistence/Float80.h"
#include "support/Exception.h"
#include "support/Utf8.h"

namespace {
const char16_t* const InvalidPropertyValue = u"Invalid property value";

[[noreturn]] void ReadError() { throw EReadError(u"Stream read error"); }
[[noreturn]] void InvalidValue() { throw EReadError(InvalidPropertyValue); }

bool IsInteger(TValueType Value) {
  return Value == TValueType::vaInt8 || Value == TValueType::vaInt16 || Value == TValueType::vaInt32;
}

bool IsIdentValue(TValueType Value) {
  return Value == TValueType::vaIdent || Value == TValueType::vaFalse || Value == TValueType::vaTrue ||
         Value == TValueType::vaNull || Value == TValueType::vaNil;
}

bool IsStringValue(TValueType Value) {
  return Value == TValueType::vaString || Value == TValueType::vaLString || Value == TValueType::vaWString ||
         Value == TValueType::vaUTF8String;
}

// A setter that refuses the value leaves the property as it was; its message is the problem.
template <typename F>
std::u16string CallSetter(F&& Set) {
  try {
    Set();
    return {};
  } catch (const Exception& E) {
    return E.Message();
  }
}
}  // namespace

void TReaderExt::ReadObject(TPersistent& Instance) {
  ReadSignature();
  ReadStr();  // class name
  ReadStr();  // object name
  while (!EndOfList()) ReadProperty(Instance, 0);
  ReadListEnd();
  ReadListEnd();  // a nested object stands here instead
}

void TReaderExt::ReadProperty(TPersistent& Instance, int Depth) {
  const std::string Name = ReadStr();
  std::u16string Problem;
  auto* Collection = dynamic_cast<TCollection*>(&Instance);
  if (Collection != nullptr && Name == "items") {
    if (NextValue() == TValueType::vaCollection) {
      ReadCollection(*Collection, Depth);
    } else {
      SkipValue(Depth);
      Problem = InvalidPropertyValue;
    }
  } else if (const TPropInfo* Info = FindProperty(Instance, Name)) {
    Problem = ReadPropValue(Instance, *Info, Depth);
  } else {
    // Also a dotted name: no published property of ours leads to a sub-object.
    SkipValue(Depth);
    Problem = u"Property " + Utf8DecodeReplacing(Name) + u" does not exist";
  }
  if (Problem.empty()) return;
  const std::u16string Message = u"Error reading " + Utf8DecodeReplacing(Instance.ClassName()) + u"." +
                                 Utf8DecodeReplacing(Name) + u": " + Problem;
  if (!Error(Message)) throw EReadError(Message);
}

std::u16string TReaderExt::ReadPropValue(TPersistent& Instance, const TPropInfo& Info, int Depth) {
  const TValueType Next = NextValue();
  if (Info.Kind == TPropKind::Boolean && IsIdentValue(Next)) {
    const bool Value = !SameTextAscii(ReadIdent(), "False");  // any name but False means true
    return CallSetter([&] { Info.SetBoolean(Instance, Value); });
  }
  if (Info.Kind == TPropKind::String && IsStringValue(Next)) {
    const std::u16string Value = ReadString();
    return CallSetter([&] { Info.SetString(Instance, Value); });
  }
  SkipValue(Depth);
  return InvalidPropertyValue;
}

void TReaderExt::ReadCollection(TCollection& Collection, int Depth) {
  CheckDepth(Depth + 1);
  CheckValue(TValueType::vaCollection);
  if (!EndOfList()) Collection.Clear();
  while (!EndOfList()) {
    if (IsInteger(NextValue())) ReadInteger();  // an item's index: not used
    CheckValue(TValueType::vaList);
    TPersistent& Item = Collection.Add();
    while (!EndOfList()) ReadProperty(Item, Depth + 1);
    ReadListEnd();
  }
  ReadListEnd();
}

bool TReaderExt::Error(const std::u16string&) { return true; }

void TReaderExt::ReadSignature() {
  char Signature[sizeof FilerSignature];
  FStream.ReadBuffer(Signature, sizeof Signature);
  if (std::string_view(Signature, sizeof Signature) != std::string_view(FilerSignature, sizeof FilerSignature))
    throw EReadError(u"Invalid stream format");
}

TValueType TReaderExt::ReadValue() { return static_cast<TValueType>(ReadLittleEndian<std::uint8_t>()); }

TValueType TReaderExt::NextValue() {
  const TValueType Value = ReadValue();
  FStream.Seek(-1, TSeekOrigin::soCurrent);
  return Value;
}

void TReaderExt::CheckValue(TValueType Expected) {
  if (ReadValue() != Expected) InvalidValue();
}

std::string TReaderExt::ReadStr() { return ReadBytes(ReadLittleEndian<std::uint8_t>()); }

std::string TReaderExt::ReadIdent() {
  switch (ReadValue()) {
    case TValueType::vaIdent: return ReadStr();
    case TValueType::vaFalse: return "False";
    case TValueType::vaTrue: return "True";
    case TValueType::vaNull: return "Null";
    case TValueType::vaNil: return "nil";
    default: InvalidValue();
  }
}

std::int64_t TReaderExt::ReadInteger() {
  switch (ReadValue()) {
    case TValueType::vaInt8: return ReadLittleEndian<std::int8_t>();
    case TValueType::vaInt16: return ReadLittleEndian<std::int16_t>();
    case TValueType::vaInt32: return ReadLittleEndian<std::int32_t>();
    case TValueType::vaInt64: return ReadLittleEndian<std::int64_t>();
    default: InvalidValue();
  }
}

std::u16string TReaderExt::ReadString() {
  switch (ReadValue()) {
    case TValueType::vaString: return FDecoder(ReadStr());
    case TValueType::vaLString: return FDecoder(ReadBytes(ReadLength(1)));
    case TValueType::vaUTF8String: return Utf8DecodeReplacing(ReadBytes(ReadLength(1)));
    case TValueType::vaWString: {
      const std::string Bytes = ReadBytes(2 * ReadLength(2));
      std::u16string Text(Bytes.size() / 2, u'\0');
      for (std::size_t I = 0; I < Text.size(); ++I)
        Text[I] = static_cast<char16_t>(static_cast<std::uint8_t>(Bytes[2 * I]) |
                                        static_cast<std::uint8_t>(Bytes[2 * I + 1]) << 8);
      return Text;
    }
    default: InvalidValue();
  }
}

double TReaderExt::ReadFloat() {
  switch (ReadValue()) {
    case TValueType::vaExtended: {
      std::array<std::uint8_t, 10> Bytes;
      FStream.ReadBuffer(Bytes.data(), static_cast<std::int32_t>(Bytes.size()));
      return Float80ToDouble(Bytes);
    }
    case TValueType::vaDouble: return std::bit_cast<double>(ReadLittleEndian<std::uint64_t>());
    default: InvalidValue();
  }
}

float TReaderExt::ReadSingle() {
  CheckValue(TValueType::vaSingle);
  return std::bit_cast<float>(ReadLittleEndian<std::uint32_t>());
}

std::int64_t TReaderExt::ReadCurrency() {
  CheckValue(TValueType::vaCurrency);
  return ReadLittleEndian<std::int64_t>();
}

double TReaderExt::ReadDate() {
  CheckValue(TValueType::vaDate);
  return std::bit_cast<double>(ReadLittleEndian<std::uint64_t>());
}

TBytes TReaderExt::ReadBinary() {
  CheckValue(TValueType::vaBinary);
  const std::string Bytes = ReadBytes(ReadLength(1));
  return TBytes(Bytes.begin(), Bytes.end());
}

void TReaderExt::SkipValue(int Depth) {
  switch (ReadValue()) {
    case TValueType::vaNull:
    case TValueType::vaFalse:
    case TValueType::vaTrue:
    case TValueType::vaNil:
      break;
    case TValueType::vaList:
      CheckDepth(Depth + 1);
      while (!EndOfList()) SkipValue(Depth + 1);
      ReadListEnd();
      break;
    case TValueType::vaInt8: Skip(1); break;
    case TValueType::vaInt16: Skip(2); break;
    case TValueType::vaInt32:
    case TValueType::vaSingle: Skip(4); break;
    case TValueType::vaInt64:
    case TValueType::vaCurrency:
    case TValueType::vaDate:
    case TValueType::vaDouble: Skip(8); break;
    case TValueType::vaExtended: Skip(10); break;
    case TValueType::vaString:
    case TValueType::vaIdent: Skip(ReadLittleEndian<std::uint8_t>()); break;
    case TValueType::vaBinary:
    case TValueType::vaLString:
    case TValueType::vaUTF8String: Skip(ReadLength(1)); break;
    case TValueType::vaWString: Skip(2 * ReadLength(2)); break;
    case TValueType::vaSet:
      while (!ReadStr().empty()) {
      }
      break;
    case TValueType::vaCollection:
      CheckDepth(Depth + 1);
      while (!EndOfList()) {
        if (IsInteger(NextValue())) SkipValue(Depth + 1);
        CheckValue(TValueType::vaList);
        while (!EndOfList()) {
          ReadStr();
          SkipValue(Depth + 1);
        }
        ReadListEnd();
      }
      ReadListEnd();
      break;
    default:
      InvalidValue();
  }
}

void TReaderExt::CheckDepth(int Depth) {
  if (Depth > MaxNesting) throw EReadError(u"Nesting too deep");
}

std::int64_t TReaderExt::Remaining() { return FStream.Size() - FStream.Position(); }

std::string TReaderExt::ReadBytes(std::int64_t Count) {
  if (Count > Remaining()) ReadError();
  std::string Bytes(static_cast<std::size_t>(Count), '\0');
  FStream.ReadBuffer(Bytes.data(), static_cast<std::int32_t>(Count));
  return Bytes;
}

void TReaderExt::Skip(std::int64_t Count) {
  if (Count > Remaining()) ReadError();
  FStream.Seek(Count, TSeekOrigin::soCurrent);
}

template <typename T>
T TReaderExt::ReadLittleEndian() {
  std::uint8_t Bytes[sizeof(T)];
  FStream.ReadBuffer(Bytes, sizeof(T));
  std::make_unsigned_t<T> Bits = 0;
  for (std::size_t I = 0; I < sizeof(T); ++I) Bits |= static_cast<std::make_unsigned_t<T>>(Bytes[I]) << (8 * I);
  return static_cast<T>(Bits);
}

std::int64_t TReaderExt::ReadLength(std::int64_t Unit) {
  const std::int64_t Length = ReadLittleEndian<std::int32_t>();
  if (Length < 0 || Length * Unit > Remaining()) ReadError();
  return Length;
}
