#pragma once
// The reader of the object binary form. Loading reads entries into an object's published
// properties; an entry the object cannot take (an unknown name, a value of the wrong kind)
// is skipped whole and reported to the error hook, which answers that it was handled, so
// reading goes on with the next entry. A stream that breaks the form itself (an unknown tag,
// data cut short, a length beyond the end, nesting beyond MaxNesting) ends the read with
// EReadError. Every length is checked against the bytes actually left before anything is
// allocated.
#include <cstdint>
#include <string>

#include "sender/persistence/BinaryForm.h"
#include "sender/persistence/Persistent.h"
#include "sender/persistence/TextDecoding.h"
#include "support/Bytes.h"
#include "support/Stream.h"

class TReaderExt {
public:
  // Decoder turns the ANSI bytes of vaString and vaLString into UTF-16.
  TReaderExt(TStream& Stream, TAnsiDecoder Decoder) : FStream(Stream), FDecoder(Decoder) {}
  TReaderExt(const TReaderExt&) = delete;
  TReaderExt& operator=(const TReaderExt&) = delete;
  virtual ~TReaderExt() = default;

  // Signature, class and object name (not checked), the entries into Instance, the end of the
  // entries and the end of the (empty) list of nested objects. A nested object fails the read
  // after the entries before it have been applied.
  void ReadObject(TPersistent& Instance);

  // The parts of the form, each checked; also used to turn the form into text.
  void ReadSignature();
  TValueType ReadValue();
  TValueType NextValue();  // without moving on
  bool EndOfList() { return NextValue() == TValueType::vaNull; }
  void CheckValue(TValueType Expected);
  void ReadListEnd() { CheckValue(TValueType::vaNull); }
  std::string ReadStr();                // one length byte, then the bytes
  std::string ReadIdent();              // vaIdent, vaFalse, vaTrue, vaNull, vaNil as a name
  std::int64_t ReadInteger();           // vaInt8, vaInt16, vaInt32, vaInt64
  std::u16string ReadString();          // vaString, vaLString, vaWString, vaUTF8String
  double ReadFloat();                   // vaExtended, vaDouble
  float ReadSingle();                   // vaSingle
  std::int64_t ReadCurrency();          // vaCurrency: the value times 10000
  double ReadDate();                    // vaDate
  TBytes ReadBinary();                  // vaBinary

protected:
  // Called with the message when an entry could not be applied; true means handled and
  // reading goes on, false makes the read fail with that message.
  virtual bool Error(const std::u16string& Message);

private:
  // One entry: its name, then its value into the property of that name.
  void ReadProperty(TPersistent& Instance, int Depth);
  // Reads the value into the property; returns why it could not, or nothing.
  std::u16string ReadPropValue(TPersistent& Instance, const TPropInfo& Info, int Depth);
  void ReadCollection(TCollection& Collection, int Depth);
  void SkipValue(int Depth);
  static void CheckDepth(int Depth);

  std::int64_t Remaining();
  std::string ReadBytes(std::int64_t Count);
  void Skip(std::int64_t Count);
  template <typename T>
  T ReadLittleEndian();
  // A 4-byte length; fails unless Unit times that many bytes are left.
  std::int64_t ReadLength(std::int64_t Unit);

  TStream& FStream;
  TAnsiDecoder FDecoder;
};
