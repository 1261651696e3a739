#include "sender/persistence/win/ObjectFile.h"

#include <memory>

#include "sender/persistence/ObjectStream.h"
#include "sender/persistence/win/FileStream.h"
#include "sender/persistence/win/ReplaceFile.h"
#include "support/Exception.h"
#include "support/win/CodePage.h"

namespace {
// The name after the last folder or drive delimiter.
std::u16string ExtractFileName(const std::u16string& FileName) {
  const std::size_t Last = FileName.find_last_of(u"\\/:");
  return Last == std::u16string::npos ? FileName : FileName.substr(Last + 1);
}

// Extension in place of the name's own, or appended when the name has none.
std::u16string ChangeFileExt(const std::u16string& FileName, std::u16string_view Extension) {
  const std::size_t Last = FileName.find_last_of(u".\\/:");
  const bool HasExtension = Last != std::u16string::npos && FileName[Last] == u'.';
  return (HasExtension ? FileName.substr(0, Last) : FileName) + std::u16string(Extension);
}
}  // namespace

std::u16string SaveTemporaryFileName(const std::u16string& FileName) { return ChangeFileExt(FileName, u".$$$"); }

bool LoadObjectFromFile(TPersistent& Instance, const std::u16string& FileName) {
  TFileStream File(FileName, TFileStream::TMode::OpenRead);
  try {
    return ReadObjectFromStream(Instance, File, &AnsiToUnicode);
  } catch (const EParserError& E) {
    throw EParserError(E.Message() + u"\r\n" + ExtractFileName(FileName));
  }
}

bool SaveObjectToFile(const TPersistent& Instance, const std::u16string& FileName, bool AsText) {
  const std::u16string TempName = SaveTemporaryFileName(FileName);
  auto Temp = std::make_unique<TFileStream>(TempName, TFileStream::TMode::Create);
  try {
    WriteObjectToStream(Instance, *Temp, AsText);
    // On the disk before it takes the target's place: a power cut then leaves one whole file.
    Temp->Flush();
  } catch (...) {
    // A partial file must not be read in place of a settings file that is gone later.
    Temp.reset();
    DeleteFileW(Wide(TempName));
    throw;
  }
  Temp.reset();
  return ReplaceFileSafely(FileName, TempName);
}
