#include "sender/persistence/TextToBinary.h"

#include <limits>

#include "sender/persistence/BinaryForm.h"
#include "sender/persistence/Parser.h"
#include "sender/persistence/WriterExt.h"

namespace {

class TTextConverter {
public:
  TTextConverter(TParser& Parser, TWriterExt& Writer) : FParser(Parser), FWriter(Writer) {}

  // From the keyword "object" to its "end", which stays the current token.
  void ConvertObject(int Depth) {
    CheckDepth(Depth);
    FParser.CheckTokenSymbol("OBJECT");
    FParser.NextToken();
    ConvertHeader();
    while (!FParser.TokenSymbolIs("END") && !FParser.TokenSymbolIs("OBJECT")) ConvertProperty(Depth);
    FWriter.WriteListEnd();
    while (!FParser.TokenSymbolIs("END")) {
      ConvertObject(Depth + 1);
      FParser.NextToken();
    }
    FWriter.WriteListEnd();
  }

private:
  void CheckDepth(int Depth) const {
    if (Depth > MaxNesting) FParser.Error(u"Nesting too deep");
  }

  // A class name alone, or an object name, a colon and a class name.
  void ConvertHeader() {
    FParser.CheckToken(TParser::toSymbol);
    std::string ClassName = FParser.TokenString();
    std::string ObjectName;
    if (FParser.NextToken() == ':') {
      FParser.NextToken();
      FParser.CheckToken(TParser::toSymbol);
      ObjectName = ClassName;
      ClassName = FParser.TokenString();
      FParser.NextToken();
    }
    FWriter.WriteStr(ClassName);
    FWriter.WriteStr(ObjectName);
  }

  // A name (parts joined by dots), "=" and a value.
  void ConvertProperty(int Depth) {
    FParser.CheckToken(TParser::toSymbol);
    std::string Name = FParser.TokenString();
    FParser.NextToken();
    while (FParser.Token() == '.') {
      FParser.NextToken();
      FParser.CheckToken(TParser::toSymbol);
      Name += '.' + FParser.TokenString();
      FParser.NextToken();
    }
    FWriter.WriteStr(Name);
    FParser.CheckToken('=');
    FParser.NextToken();
    ConvertValue(Depth, false);
  }

  void ConvertValue(int Depth, bool InList) {
    if (FParser.Token() == TParser::toString) {
      std::u16string Value = FParser.TokenWideString();
      while (FParser.NextToken() == '+') {
        FParser.NextToken();
        FParser.CheckToken(TParser::toString);
        Value += FParser.TokenWideString();
      }
      FWriter.WriteString(Value);
      return;
    }
    switch (FParser.Token()) {
      case TParser::toSymbol:
        FParser.TokenComponentIdent();
        if (InList && SameTextAscii(FParser.TokenString(), "Null")) {
          // Tag 0 would end the list: inside a list, Null stays a name.
          FWriter.WriteValue(TValueType::vaIdent);
          FWriter.WriteStr(FParser.TokenString());
        } else {
          FWriter.WriteIdent(FParser.TokenString());
        }
        break;
      case TParser::toInteger:
        FWriter.WriteInteger(FParser.TokenInt());
        break;
      case TParser::toFloat:
        switch (FParser.FloatType()) {
          case 's':
          case 'S': FWriter.WriteSingle(FParser.TokenSingle()); break;
          case 'c':
          case 'C': FWriter.WriteCurrency(FParser.TokenCurrency()); break;
          case 'd':
          case 'D': FWriter.WriteDate(FParser.TokenFloat()); break;
          default: FWriter.WriteExtended(FParser.TokenFloat()); break;
        }
        break;
      case '[':
        FParser.NextToken();
        FWriter.WriteValue(TValueType::vaSet);
        if (FParser.Token() != ']') {
          for (;;) {
            FParser.CheckToken(TParser::toSymbol);
            FWriter.WriteStr(FParser.TokenString());
            if (FParser.NextToken() == ']') break;
            FParser.CheckToken(',');
            FParser.NextToken();
          }
        }
        FWriter.WriteStr("");
        break;
      case '(':
        CheckDepth(Depth + 1);
        FParser.NextToken();
        FWriter.WriteListBegin();
        while (FParser.Token() != ')') ConvertValue(Depth + 1, true);
        FWriter.WriteListEnd();
        break;
      case '{':
        FWriter.WriteBinary(FParser.HexToBinary());
        break;
      case '<':
        CheckDepth(Depth + 1);
        FParser.NextToken();
        FWriter.WriteValue(TValueType::vaCollection);
        while (FParser.Token() != '>') {
          FParser.CheckTokenSymbol("item");
          FParser.NextToken();
          ConvertItemIndex();
          FWriter.WriteListBegin();
          while (!FParser.TokenSymbolIs("end")) ConvertProperty(Depth + 1);
          FWriter.WriteListEnd();
          FParser.NextToken();
        }
        FWriter.WriteListEnd();
        break;
      default:
        FParser.Error(u"Invalid property value");
    }
    FParser.NextToken();
  }

  // An optional "[n]" after "item".
  void ConvertItemIndex() {
    if (FParser.Token() != '[') return;
    FParser.NextToken();
    FParser.CheckToken(TParser::toInteger);
    const std::int64_t Index = FParser.TokenInt();
    if (Index < std::numeric_limits<std::int32_t>::min() || Index > std::numeric_limits<std::int32_t>::max())
      FParser.Error(u"Invalid property value");
    FWriter.WriteInteger(Index);
    FParser.NextToken();
    FParser.CheckToken(']');
    FParser.NextToken();
  }

  TParser& FParser;
  TWriterExt& FWriter;
};

}  // namespace

void ObjectTextToBinary(TStream& Input, TStream& Output, TAnsiDecoder Decoder) {
  TParser Parser(Input, Decoder);
  TWriterExt Writer(Output);
  Writer.WriteSignature();
  TTextConverter(Parser, Writer).ConvertObject(0);
}
