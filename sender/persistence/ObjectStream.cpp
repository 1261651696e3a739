#include "sender/persistence/ObjectStream.h"

#include <cstring>
#include <limits>

#include "sender/persistence/BinaryForm.h"
#include "sender/persistence/BinaryToText.h"
#include "sender/persistence/ReaderExt.h"
#include "sender/persistence/TextToBinary.h"
#include "sender/persistence/WriterExt.h"
#include "support/Exception.h"

void WriteObjectToStream(const TPersistent& Instance, TStream& Stream, bool AsText) {
  TMemoryStream Binary;
  TWriterExt(Binary).WriteObject(Instance);
  Binary.SetPosition(0);
  std::string Text;
  if (AsText)
    Text = ObjectBinaryToText(Binary);
  else
    Text.assign(Binary.Bytes().begin(), Binary.Bytes().end());
  if (Text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw EWriteError(u"Stream write error");
  Stream.WriteBuffer(Text.data(), static_cast<std::int32_t>(Text.size()));
}

bool ReadObjectFromStream(TPersistent& Instance, TStream& Stream, TAnsiDecoder Decoder) {
  const std::int64_t Start = Stream.Position();
  char Signature[sizeof FilerSignature];
  Stream.ReadBuffer(Signature, sizeof Signature);
  Stream.SetPosition(Start);
  if (std::memcmp(Signature, FilerSignature, sizeof Signature) == 0) {
    TReaderExt(Stream, Decoder).ReadObject(Instance);
    return true;
  }
  TMemoryStream Binary;
  ObjectTextToBinary(Stream, Binary, Decoder);
  Binary.SetPosition(0);
  TReaderExt(Binary, Decoder).ReadObject(Instance);
  return false;
}
