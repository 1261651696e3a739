/*
 * Each TTempFolder claims a new folder under the system's temporary path when it is made and
 * deletes the whole tree when it goes. The file functions below it work on full paths, such as
 * those its operator/ gives.
 */
#pragma once
// A folder of its own for a file test, removed with everything in it; and small file helpers.
#include <windows.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "platform/Files.h"
#include "platform/Handle.h"
#include "support/Utf8.h"
#include "support/win/CodePage.h"

class TTempFolder {
public:
  TTempFolder() {
    wchar_t Base[MAX_PATH + 1];
    const DWORD Length = GetTempPathW(MAX_PATH + 1, Base);
    // CreateDirectoryW tests and claims a name in one step, so two objects never share a folder:
    // process 812 tries persistence-812-0, then persistence-812-1 if that exists. Any other error
    // throws, since further numbers would not help.
    for (unsigned I = 0;; ++I) {
      FPath = FromWide(Base, Length) + u"persistence-" + AsciiToUnicode(std::to_string(GetCurrentProcessId())) + u"-" +
              AsciiToUnicode(std::to_string(I));
      if (CreateDirectoryW(Wide(FPath), nullptr)) break;
      if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("no temporary folder");
    }
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  ~TTempFolder() { Remove(FPath); }

  // The full path of Name in the folder.
  std::u16string operator/(std::u16string_view Name) const { return FPath + u"\\" + std::u16string(Name); }

private:
  // Empties the folder depth first, because RemoveDirectoryW takes only an empty one. Failures are
  // passed over, as this runs in a destructor.
  static void Remove(const std::u16string& Folder) {
    WIN32_FIND_DATAW Found;
    const HANDLE Find = FindFirstFileW(Wide(Folder + u"\\*"), &Found);
    if (Find != INVALID_HANDLE_VALUE) {
      do {
        const std::u16string Name = FromWide(Found.cFileName);
        // Following these two would lead back into this folder or out into its parent.
        if (Name == u"." || Name == u"..") continue;
        const std::u16string Path = Folder + u"\\" + Name;
        // DeleteFileW refuses a read-only file, so the attribute is cleared first.
        SetFileAttributesW(Wide(Path), FILE_ATTRIBUTE_NORMAL);
        if (Found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
          Remove(Path);
        else
          DeleteFileW(Wide(Path));
      } while (FindNextFileW(Find, &Found));
      // An open search would keep the folder from being removed.
      FindClose(Find);
    }
    RemoveDirectoryW(Wide(Folder));
  }

  std::u16string FPath;
};

inline void WriteWholeFile(const std::u16string& Path, const std::string& Data) {
  // Replaces an existing file's content; share mode 0 makes the open fail while another handle has
  // the file open for access.
  TUniqueHandle File(CreateFileW(Wide(Path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD Written = 0;
  if (!File.Valid() || !WriteFile(File.Get(), Data.data(), static_cast<DWORD>(Data.size()), &Written, nullptr))
    throw std::runtime_error("cannot write a test file");
}

// The file's bytes, or nothing when it cannot be read.
inline std::optional<std::string> ReadWholeFile(const std::u16string& Path) { return ReadSmallFile(Path); }

// True for a folder as well as a file.
inline bool Exists(const std::u16string& Path) { return GetFileAttributesW(Wide(Path)) != INVALID_FILE_ATTRIBUTES; }
