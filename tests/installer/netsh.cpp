// A recording stand-in for the system's netsh.exe, put into a test's Wine prefix. It appends the
// arguments of every call but a "show" as one UTF-8 line to netsh-calls.txt beside
// itself, keeps the rules added and not deleted in netsh-rules.txt there, and answers as
// Windows' netsh does: "advfirewall firewall show rule name=NAME ..." lists the rules of that
// name and exits with 0, or says that no rule matches and exits with 1; so does a delete that
// matches none. While a file netsh-refuses.txt lies beside it, every call fails with exit code
// 1, says what Windows' netsh says while the firewall's service is stopped, and changes nothing.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cwctype>
#include <map>
#include <string>
#include <vector>

#include "support/Utf8.h"
#include "support/win/CodePage.h"

namespace {

using TRule = std::map<std::wstring, std::wstring>;  // keys in lower case, values unquoted

constexpr const wchar_t* Prefix = L"advfirewall firewall ";

// The command line after the program's own name, as the caller wrote it.
std::wstring Arguments() {
  const wchar_t* Line = GetCommandLineW();
  if (*Line == L'"') {
    Line = wcschr(Line + 1, L'"');
    Line = Line ? Line + 1 : L"";
  } else {
    while (*Line && *Line != L' ' && *Line != L'\t') ++Line;
  }
  while (*Line == L' ' || *Line == L'\t') ++Line;
  return Line;
}

std::wstring Beside(const wchar_t* Name) {
  wchar_t Path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, Path, MAX_PATH);
  std::wstring Folder(Path);
  return Folder.substr(0, Folder.find_last_of(L'\\') + 1) + Name;
}

std::wstring Lower(std::wstring Text) {
  for (wchar_t& C : Text) C = static_cast<wchar_t>(std::towlower(C));
  return Text;
}

std::string Utf8(const std::wstring& Text) { return Utf8Encode(FromWide(Text.data(), Text.size())); }

// key=value pairs apart by blanks; a value may be quoted.
TRule Parsed(const std::wstring& Text) {
  TRule Rule;
  std::size_t I = 0;
  while (I < Text.size()) {
    while (I < Text.size() && Text[I] == L' ') ++I;
    std::wstring Token;
    bool Quoted = false;
    for (; I < Text.size() && (Quoted || Text[I] != L' '); ++I)
      if (Text[I] == L'"')
        Quoted = !Quoted;
      else
        Token += Text[I];
    const std::size_t Equals = Token.find(L'=');
    if (!Token.empty())
      Rule[Lower(Token.substr(0, Equals))] = Equals == std::wstring::npos ? L"" : Token.substr(Equals + 1);
  }
  return Rule;
}

// Every criterion the rule has is met (case ignored); "verbose" and the like are no criteria.
bool Matches(const TRule& Rule, const TRule& Criteria) {
  for (const auto& [Key, Value] : Criteria) {
    const auto Found = Rule.find(Key);
    if (Found != Rule.end() && Lower(Found->second) != Lower(Value)) return false;
  }
  return Rule.count(L"name") && Criteria.count(L"name");
}

std::vector<std::wstring> ReadLines(const std::wstring& Path) {
  std::vector<std::wstring> Lines;
  FILE* File = _wfopen(Path.c_str(), L"rb");
  if (!File) return Lines;
  std::string Bytes;
  char Buffer[4096];
  for (std::size_t Read; (Read = std::fread(Buffer, 1, sizeof Buffer, File)) > 0;) Bytes.append(Buffer, Read);
  std::fclose(File);
  const std::u16string Text =
      Utf8DecodeStrict(reinterpret_cast<const std::uint8_t*>(Bytes.data()), Bytes.size()).value_or(u"");
  std::wstring Line;
  for (const char16_t C : Text) {
    if (C == u'\r') continue;
    if (C != u'\n') {
      Line += static_cast<wchar_t>(C);
    } else if (!Line.empty()) {
      Lines.push_back(Line);
      Line.clear();
    }
  }
  return Lines;
}

bool WriteLines(const std::wstring& Path, const std::vector<std::wstring>& Lines, const wchar_t* Mode) {
  FILE* File = _wfopen(Path.c_str(), Mode);
  if (!File) return false;
  for (const std::wstring& Line : Lines) {
    const std::string Text = Utf8(Line) + "\n";
    std::fwrite(Text.data(), 1, Text.size(), File);
  }
  return std::fclose(File) == 0;
}

std::wstring Value(const TRule& Rule, const wchar_t* Key, const wchar_t* Default) {
  const auto Found = Rule.find(Key);
  return Found == Rule.end() || Found->second.empty() ? Default : Found->second;
}

void Print(const std::string& Text) { std::fwrite(Text.data(), 1, Text.size(), stdout); }

void PrintRule(const TRule& Rule) {
  const struct {
    const char* Label;
    std::wstring Value;
  } Fields[] = {
      {"Enabled:", Lower(Value(Rule, L"enable", L"yes")) == L"yes" ? L"Yes" : L"No"},
      {"Direction:", Lower(Value(Rule, L"dir", L"in")) == L"in" ? L"In" : L"Out"},
      {"Profiles:",
       Lower(Value(Rule, L"profile", L"any")) == L"any" ? L"Domain,Private,Public" : Value(Rule, L"profile", L"")},
      {"Grouping:", L""},
      {"LocalIP:", Value(Rule, L"localip", L"Any")},
      {"RemoteIP:", Value(Rule, L"remoteip", L"Any")},
      {"Protocol:", Value(Rule, L"protocol", L"Any")},
      {"LocalPort:", Value(Rule, L"localport", L"Any")},
      {"RemotePort:", Value(Rule, L"remoteport", L"Any")},
      {"Edge traversal:", L"No"},
      {"Action:", Lower(Value(Rule, L"action", L"allow")) == L"allow" ? L"Allow" : L"Block"},
  };
  std::string Text =
      "\r\nRule Name:                            " + Utf8(Rule.at(L"name")) + "\r\n" + std::string(70, '-') + "\r\n";
  for (const auto& Field : Fields) {
    std::string Label = Field.Label;
    Label.resize(38, ' ');
    Text += Label + Utf8(Field.Value) + "\r\n";
  }
  Print(Text);
}

constexpr const char* NoMatch = "No rules match the specified criteria.\r\n";

int Show(const std::vector<std::wstring>& Rules, const TRule& Criteria) {
  int Listed = 0;
  for (const std::wstring& Line : Rules) {
    const TRule Rule = Parsed(Line);
    if (!Matches(Rule, Criteria)) continue;
    PrintRule(Rule);
    ++Listed;
  }
  Print(Listed ? "Ok.\r\n\r\n" : NoMatch);
  return Listed ? 0 : 1;
}

int Delete(std::vector<std::wstring> Rules, const TRule& Criteria, const std::wstring& Path) {
  const std::size_t Before = Rules.size();
  std::erase_if(Rules, [&](const std::wstring& Line) { return Matches(Parsed(Line), Criteria); });
  if (Rules.size() == Before) {
    Print(NoMatch);
    return 1;
  }
  Print("\r\nDeleted " + std::to_string(Before - Rules.size()) + " rule(s).\r\nOk.\r\n\r\n");
  return WriteLines(Path, Rules, L"wb") ? 0 : 1;
}

}  // namespace

int wmain() {
  const std::wstring Line = Arguments();
  if (GetFileAttributesW(Beside(L"netsh-refuses.txt").c_str()) != INVALID_FILE_ATTRIBUTES) {
    WriteLines(Beside(L"netsh-calls.txt"), {Line}, L"ab");
    Print("An error occurred while attempting to contact the Windows Firewall service. Make sure that the "
          "service is running and try your request again.\r\n\r\n");
    return 1;
  }
  const std::wstring Rules = Beside(L"netsh-rules.txt");
  const std::wstring Lowered = Lower(Line);
  const std::wstring ShowRule = std::wstring(Prefix) + L"show rule ", AddRule = std::wstring(Prefix) + L"add rule ",
                     DeleteRule = std::wstring(Prefix) + L"delete rule ";
  if (Lowered.rfind(ShowRule, 0) == 0) return Show(ReadLines(Rules), Parsed(Line.substr(ShowRule.size())));
  if (!WriteLines(Beside(L"netsh-calls.txt"), {Line}, L"ab")) return 1;
  if (Lowered.rfind(AddRule, 0) == 0) return WriteLines(Rules, {Line.substr(AddRule.size())}, L"ab") ? 0 : 1;
  if (Lowered.rfind(DeleteRule, 0) == 0) return Delete(ReadLines(Rules), Parsed(Line.substr(DeleteRule.size())), Rules);
  return 0;
}
