// standin: plays the presentation program's side of a mailslot, and another program that
// holds a file, for tests and the demo.
//
//   standin write NAME [--hex] [--utf8] [--times N] [--report] [TEXT]
//     Writes TEXT, or else each line of standard input, as one message into the mailslot
//     "\\.\mailslot\NAME", N times each (default 1), each through a handle of its own. A line's
//     end (\n or \r\n) is not part of it; an empty line is an empty message. The bytes are
//     written as given, unless
//       --hex   the text is hex digits giving the bytes ("" is an empty message), or
//       --utf8  the text is UTF-8 and is written in the ANSI code page.
//     A failed write prints "error CODE TEXT" on standard error; the exit code is then 1.
//     --report: also one line per write on standard output, "ok" or "error CODE".
//
//   standin listen NAME
//     Owns the mailslot "\\.\mailslot\NAME" (messages up to 65535 bytes), prints
//     "listening NAME", then one line per message: "COUNT HEX TEXT", where HEX is "-" for no
//     bytes and TEXT is the message read in the ANSI code page, printed as UTF-8 with control
//     characters and the backslash written as \xHH. A failed read prints "error CODE TEXT".
//     Standard output is flushed after each line. Ends at the end of standard input.
//
//   standin open NAME
//     Opens the mailslot "\\.\mailslot\NAME" for writing and closes it, writing nothing: the
//     exit code is 0 when it exists; else it prints "error CODE TEXT" on standard output and the
//     exit code is 1.
//
//   standin hold FILE
//     Opens FILE shared with no one (nobody else can open it meanwhile), prints "holding FILE"
//     and keeps it open until the end of standard input.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/Handle.h"
#include "platform/MailSlot.h"
#include "platform/SystemError.h"
#include "support/Utf8.h"
#include "support/win/CodePage.h"
#include "tools/EndWithStandardInput.h"

namespace {


struct TWriteOptions {
  bool Hex = false;
  bool Utf8 = false;
  int Times = 1;
  bool Report = false;
  std::optional<std::string> Text;
};

void PrintLine(const std::string& Line) {
  std::fwrite(Line.data(), 1, Line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::string ErrorLine(DWORD Error) {
  return "error " + std::to_string(Error) + " " + Utf8Encode(SysErrorMessage(Error));
}

std::string ToHex(const std::string& Bytes) {
  static const char Digits[] = "0123456789abcdef";
  if (Bytes.empty()) return "-";
  std::string Hex;
  for (const unsigned char Byte : Bytes) {
    Hex += Digits[Byte >> 4];
    Hex += Digits[Byte & 15];
  }
  return Hex;
}

int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

std::optional<std::string> FromHex(const std::string& Hex) {
  if (Hex.size() % 2) return std::nullopt;
  std::string Bytes;
  for (std::size_t I = 0; I < Hex.size(); I += 2) {
    const int High = HexDigit(Hex[I]), Low = HexDigit(Hex[I + 1]);
    if (High < 0 || Low < 0) return std::nullopt;
    Bytes += static_cast<char>(High * 16 + Low);
  }
  return Bytes;
}

std::string Escaped(const std::string& Text) {
  std::string Out;
  for (const unsigned char C : Text) {
    if (C < 0x20 || C == 0x7f || C == '\\') {
      char Code[5];
      std::snprintf(Code, sizeof Code, "\\x%02x", C);
      Out += Code;
    } else {
      Out += static_cast<char>(C);
    }
  }
  return Out;
}

// The message's bytes for one line of input, as the options say.
std::optional<std::string> MessageBytes(const std::string& Line, const TWriteOptions& Options) {
  if (Options.Hex) return FromHex(Line);
  if (!Options.Utf8) return Line;
  const auto Text = Utf8DecodeStrict(reinterpret_cast<const std::uint8_t*>(Line.data()), Line.size());
  if (!Text) return std::nullopt;
  return UnicodeToAnsi(*Text);
}

bool WriteMessage(const std::u16string& Name, const std::string& Bytes, bool Report) {
  if (WriteMailSlotMessage(OpenMailSlotForWriting(Name), Bytes.data(), static_cast<DWORD>(Bytes.size()))) {
    if (Report) PrintLine("ok");
    return true;
  }
  const DWORD Error = GetLastError();
  if (Report) PrintLine("error " + std::to_string(Error));
  std::cerr << ErrorLine(Error) << std::endl;
  return false;
}

bool WriteLine(const std::u16string& Name, const std::string& Line, const TWriteOptions& Options) {
  const std::optional<std::string> Bytes = MessageBytes(Line, Options);
  if (!Bytes) {
    std::cerr << "standin: not " << (Options.Hex ? "hex" : "UTF-8") << ": " << Line << std::endl;
    return false;
  }
  bool Ok = true;
  for (int I = 0; I < Options.Times; ++I) Ok = WriteMessage(Name, *Bytes, Options.Report) && Ok;
  return Ok;
}

int Write(const std::u16string& Name, const TWriteOptions& Options) {
  if (Options.Text) return WriteLine(Name, *Options.Text, Options) ? 0 : 1;
  bool Ok = true;
  std::string Line;
  while (std::getline(std::cin, Line)) {
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    Ok = WriteLine(Name, Line, Options) && Ok;
  }
  return Ok ? 0 : 1;
}

int Listen(const std::u16string& Name) {
  const TUniqueHandle MailSlot = CreateMailSlot(Name);
  if (!MailSlot.Valid()) {
    std::cerr << ErrorLine(GetLastError()) << std::endl;
    return 1;
  }
  PrintLine("listening " + Utf8Encode(Name));
  EndWithStandardInput();
  std::vector<char> Buffer(MaxMailSlotMessageSize);
  for (;;) {
    DWORD Count = 0;
    if (!ReadFile(MailSlot.Get(), Buffer.data(), MaxMailSlotMessageSize, &Count, nullptr)) {
      PrintLine(ErrorLine(GetLastError()));
      continue;
    }
    const std::string Bytes(Buffer.data(), Count);
    PrintLine(std::to_string(Count) + " " + ToHex(Bytes) + " " + Escaped(Utf8Encode(AnsiToUnicode(Bytes))));
  }
}

int Open(const std::u16string& Name) {
  if (OpenMailSlotForWriting(Name).Valid()) return 0;
  PrintLine(ErrorLine(GetLastError()));
  return 1;
}

int Hold(const std::u16string& FileName) {
  const TUniqueHandle File(
      CreateFileW(Wide(FileName), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!File.Valid()) {
    std::cerr << ErrorLine(GetLastError()) << std::endl;
    return 1;
  }
  PrintLine("holding " + Utf8Encode(FileName));
  char Buffer[256];
  while (std::fread(Buffer, 1, sizeof Buffer, stdin) > 0) {
  }
  return 0;
}

std::optional<int> Count(const std::string& Text) {
  if (Text.empty() || Text.size() > 9 || Text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return std::stoi(Text);
}

std::optional<TWriteOptions> ParseWriteOptions(const std::vector<std::string>& Args) {
  TWriteOptions Options;
  for (std::size_t I = 0; I < Args.size(); ++I) {
    if (Args[I] == "--hex") {
      Options.Hex = true;
    } else if (Args[I] == "--utf8") {
      Options.Utf8 = true;
    } else if (Args[I] == "--report") {
      Options.Report = true;
    } else if (Args[I] == "--times" && I + 1 < Args.size()) {
      const std::optional<int> Times = Count(Args[++I]);
      if (!Times) return std::nullopt;
      Options.Times = *Times;
    } else if (!Options.Text && Args[I].rfind("--", 0) != 0) {
      Options.Text = Args[I];
    } else {
      return std::nullopt;
    }
  }
  return Options;
}

int Usage() {
  std::cerr << "usage: standin write NAME [--hex] [--utf8] [--times N] [--report] [TEXT]\n"
               "       standin listen NAME\n"
               "       standin open NAME\n"
               "       standin hold FILE\n";
  return 2;
}

}  // namespace

int wmain(int Argc, wchar_t** Argv) {
  std::vector<std::string> Args;
  for (int I = 1; I < Argc; ++I) Args.push_back(Utf8Encode(FromWide(Argv[I])));
  if (Args.size() < 2) return Usage();
  // bytes pass unchanged: no \r\n translation, no end at a Ctrl-Z
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  const std::u16string Name = FromWide(Argv[2]);
  if (Args[0] == "listen" && Args.size() == 2) return Listen(Name);
  if (Args[0] == "open" && Args.size() == 2) return Open(Name);
  if (Args[0] == "hold" && Args.size() == 2) return Hold(Name);
  if (Args[0] != "write") return Usage();
  const std::optional<TWriteOptions> Options = ParseWriteOptions({Args.begin() + 2, Args.end()});
  if (!Options) return Usage();
  return Write(Name, *Options);
}
