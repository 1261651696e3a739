#include "sender/persistence/BinaryToText.h"

#include <algorithm>
#include <charconv>

#include "sender/persistence/BinaryForm.h"
#include "sender/persistence/ReaderExt.h"
#include "support/Exception.h"

namespace {

constexpr std::size_t LineLength = 64;  // code units of a string value per line

std::u16string Latin1(const std::string& Bytes) {
  std::u16string Text(Bytes.size(), u'\0');
  std::transform(Bytes.begin(), Bytes.end(), Text.begin(), [](char C) { return static_cast<unsigned char>(C); });
  return Text;
}

// The shortest text that reads back as the same value. A plain float always shows a point or
// an exponent, so that it does not read back as an integer.
template <typename T>
std::string FloatText(T Value, bool MarkAsFloat) {
  char Buffer[64];
  const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
  std::string Text(Buffer, Result.ptr);
  if (MarkAsFloat && Text.find_first_of(".eEn") == std::string::npos) Text += ".0";
  return Text;
}

class TBinaryConverter {
public:
  explicit TBinaryConverter(TReaderExt& Reader) : FReader(Reader) {}

  std::string Convert() {
    FReader.ReadSignature();
    ConvertObject(0);
    if (std::any_of(FText.begin(), FText.end(), [](char C) { return static_cast<unsigned char>(C) >= 0x80; }))
      FText.insert(0, "\xEF\xBB\xBF");
    return std::move(FText);
  }

private:
  static void CheckDepth(int Depth) {
    if (Depth > MaxNesting) throw EReadError(u"Nesting too deep");
  }

  void WriteIndent() { FText.append(2 * static_cast<std::size_t>(FNestingLevel), ' '); }
  void NewLine() {
    FText += "\r\n";
    WriteIndent();
  }

  void ConvertObject(int Depth) {
    CheckDepth(Depth);
    const std::string ClassName = FReader.ReadStr();
    const std::string ObjectName = FReader.ReadStr();
    WriteIndent();
    FText += "object ";
    if (!ObjectName.empty()) FText += ObjectName + ": ";
    FText += ClassName + "\r\n";
    ++FNestingLevel;
    while (!FReader.EndOfList()) ConvertProperty(Depth);
    FReader.ReadListEnd();
    while (!FReader.EndOfList()) ConvertObject(Depth + 1);
    FReader.ReadListEnd();
    --FNestingLevel;
    WriteIndent();
    FText += "end\r\n";
  }

  void ConvertProperty(int Depth) {
    WriteIndent();
    FText += FReader.ReadStr() + " = ";
    ConvertValue(Depth);
    FText += "\r\n";
  }

  void ConvertValue(int Depth) {
    switch (FReader.NextValue()) {
      case TValueType::vaList:
        CheckDepth(Depth + 1);
        FReader.ReadValue();
        FText += '(';
        ++FNestingLevel;
        while (!FReader.EndOfList()) {
          NewLine();
          ConvertValue(Depth + 1);
        }
        FReader.ReadListEnd();
        --FNestingLevel;
        FText += ')';
        break;
      case TValueType::vaInt8:
      case TValueType::vaInt16:
      case TValueType::vaInt32:
      case TValueType::vaInt64:
        FText += std::to_string(FReader.ReadInteger());
        break;
      case TValueType::vaExtended:
      case TValueType::vaDouble:
        FText += FloatText(FReader.ReadFloat(), true);
        break;
      case TValueType::vaSingle:
        FText += FloatText(FReader.ReadSingle(), false) + 's';
        break;
      case TValueType::vaCurrency:
        FText += std::to_string(FReader.ReadCurrency()) + 'c';
        break;
      case TValueType::vaDate:
        FText += FloatText(FReader.ReadDate(), false) + 'd';
        break;
      case TValueType::vaString:
      case TValueType::vaLString:
      case TValueType::vaWString:
      case TValueType::vaUTF8String:
        ConvertString(FReader.ReadString());
        break;
      case TValueType::vaIdent:
      case TValueType::vaFalse:
      case TValueType::vaTrue:
      case TValueType::vaNull:
      case TValueType::vaNil:
        FText += FReader.ReadIdent();
        break;
      case TValueType::vaBinary:
        ConvertBinary(FReader.ReadBinary());
        break;
      case TValueType::vaSet: {
        FReader.ReadValue();
        FText += '[';
        bool First = true;
        for (std::string Name = FReader.ReadStr(); !Name.empty(); Name = FReader.ReadStr()) {
          if (!First) FText += ", ";
          FText += Name;
          First = false;
        }
        FText += ']';
        break;
      }
      case TValueType::vaCollection:
        ConvertCollection(Depth);
        break;
      default:
        throw EReadError(u"Invalid property value");
    }
  }

  void ConvertCollection(int Depth) {
    CheckDepth(Depth + 1);
    FReader.ReadValue();
    FText += '<';
    ++FNestingLevel;
    while (!FReader.EndOfList()) {
      NewLine();
      FText += "item";
      const TValueType Next = FReader.NextValue();
      if (Next == TValueType::vaInt8 || Next == TValueType::vaInt16 || Next == TValueType::vaInt32)
        FText += " [" + std::to_string(FReader.ReadInteger()) + ']';
      FText += "\r\n";
      FReader.CheckValue(TValueType::vaList);
      ++FNestingLevel;
      while (!FReader.EndOfList()) ConvertProperty(Depth + 1);
      FReader.ReadListEnd();
      --FNestingLevel;
      WriteIndent();
      FText += "end";
    }
    FReader.ReadListEnd();
    --FNestingLevel;
    FText += '>';
  }

  // Quoted runs and "#" codes; a value longer than one line starts on a new line, and a line
  // ends with " +" once it holds 64 code units and more follow.
  void ConvertString(const std::u16string& Value) {
    if (Value.empty()) {
      FText += "''";
      return;
    }
    const auto Quotable = [](char16_t C) { return C >= u' ' && C <= 127 && C != u'\''; };
    ++FNestingLevel;
    if (Value.size() > LineLength) NewLine();
    std::size_t I = 0;
    std::size_t LineStart = 0;
    while (I < Value.size()) {
      if (Quotable(Value[I])) {
        FText += '\'';
        do FText += static_cast<char>(Value[I++]);
        while (I < Value.size() && Quotable(Value[I]) && I - LineStart < LineLength);
        FText += '\'';
      } else {
        FText += '#' + std::to_string(static_cast<unsigned>(Value[I++]));
      }
      if (I - LineStart >= LineLength && I < Value.size()) {
        FText += " +";
        NewLine();
        LineStart = I;
      }
    }
    --FNestingLevel;
  }

  void ConvertBinary(const TBytes& Data) {
    constexpr std::size_t BytesPerLine = 32;
    static const char Digits[] = "0123456789ABCDEF";
    FText += '{';
    ++FNestingLevel;
    for (std::size_t I = 0; I < Data.size(); ++I) {
      if (I % BytesPerLine == 0 && Data.size() >= BytesPerLine) NewLine();
      FText += Digits[Data[I] >> 4];
      FText += Digits[Data[I] & 15];
    }
    --FNestingLevel;
    FText += '}';
  }

  TReaderExt& FReader;
  std::string FText;
  int FNestingLevel = 0;
};

}  // namespace

std::string ObjectBinaryToText(TStream& Input) {
  TReaderExt Reader(Input, &Latin1);
  return TBinaryConverter(Reader).Convert();
}
