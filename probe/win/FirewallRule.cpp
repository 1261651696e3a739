#include "probe/win/FirewallRule.h"

#include <windows.h>
// The firewall's class and interface numbers are defined here: no system library holds them.
#include <initguid.h>
#include <netfw.h>
#include <oleauto.h>

#include <cstdio>

#include "platform/ComPtr.h"
#include "platform/Handle.h"
#include "platform/SystemError.h"
#include "probe/Language.h"
#include "support/Utf8.h"
#include "support/win/CodePage.h"

namespace {

constexpr DWORD AnswerMs = 20000;

class EComError {
public:
  EComError(const char* Call, HRESULT Result) : Call(Call), Result(Result) {}
  const char* Call;
  HRESULT Result;
};

void Check(const char* Call, HRESULT Result) {
  if (FAILED(Result)) throw EComError(Call, Result);
}

std::u16string Text(BSTR Value) {
  std::u16string Result = Value ? FromWide(Value, SysStringLen(Value)) : u"";
  SysFreeString(Value);
  return Result;
}

TFirewallRule Read(INetFwRule& Rule) {
  TFirewallRule Found;
  VARIANT_BOOL Enabled = VARIANT_FALSE;
  NET_FW_ACTION Action = NET_FW_ACTION_BLOCK;
  NET_FW_RULE_DIRECTION Direction = NET_FW_RULE_DIR_OUT;
  long Protocol = 0;
  BSTR Ports = nullptr, Program = nullptr, Remote = nullptr;
  Check("get_Enabled", Rule.get_Enabled(&Enabled));
  Check("get_Action", Rule.get_Action(&Action));
  Check("get_Direction", Rule.get_Direction(&Direction));
  Check("get_Protocol", Rule.get_Protocol(&Protocol));
  Check("get_LocalPorts", Rule.get_LocalPorts(&Ports));
  Found.LocalPorts = Utf8Encode(Text(Ports));
  Check("get_ApplicationName", Rule.get_ApplicationName(&Program));
  Found.Program = Utf8Encode(Text(Program));
  Check("get_RemoteAddresses", Rule.get_RemoteAddresses(&Remote));
  Found.RemoteAddresses = Utf8Encode(Text(Remote));
  Found.Enabled = Enabled != VARIANT_FALSE;
  Found.Allows = Action == NET_FW_ACTION_ALLOW;
  Found.Inbound = Direction == NET_FW_RULE_DIR_IN;
  Found.Protocol = static_cast<int>(Protocol);
  return Found;
}

bool Named(INetFwRule& Rule, const std::u16string& Name) {
  BSTR Found = nullptr;
  Check("get_Name", Rule.get_Name(&Found));
  const std::u16string Text = ::Text(Found);
  return CompareStringOrdinal(Wide(Text), static_cast<int>(Text.size()), Wide(Name), static_cast<int>(Name.size()),
                              TRUE) == CSTR_EQUAL;
}

// Every rule of the name, walked through the whole list (Item gives only the first of a name).
TFirewallFinding FromInterface(const std::u16string& Name) {
  const TComScope Com;
  TComPtr<INetFwPolicy2> Policy;
  Check("CoCreateInstance(NetFwPolicy2)",
        CoCreateInstance(CLSID_NetFwPolicy2, nullptr, CLSCTX_INPROC_SERVER, IID_INetFwPolicy2, Policy.Put()));
  TComPtr<INetFwRules> Rules;
  Check("get_Rules", Policy->get_Rules(Rules.Out()));
  TComPtr<IUnknown> Unknown;
  Check("get__NewEnum", Rules->get__NewEnum(Unknown.Out()));
  TComPtr<IEnumVARIANT> Each;
  Check("IEnumVARIANT", Unknown->QueryInterface(IID_IEnumVARIANT, Each.Put()));
  TFirewallFinding Finding = {TFound::No, {}, {}, true};
  for (;;) {
    VARIANT Item;
    VariantInit(&Item);
    ULONG Fetched = 0;
    if (Each->Next(1, &Item, &Fetched) != S_OK || Fetched != 1) break;
    TComPtr<INetFwRule> Rule;
    const bool IsRule =
        Item.vt == VT_DISPATCH && Item.pdispVal && SUCCEEDED(Item.pdispVal->QueryInterface(IID_INetFwRule, Rule.Put()));
    VariantClear(&Item);
    if (IsRule && Named(*Rule, Name)) Finding.Rules.push_back(Read(*Rule));
  }
  if (!Finding.Rules.empty()) Finding.State = TFound::Yes;
  return Finding;
}

std::u16string NetshPath() {
  wchar_t Folder[MAX_PATH] = {};
  const UINT Length = GetSystemDirectoryW(Folder, MAX_PATH);
  return FromWide(Folder, Length < MAX_PATH ? Length : 0) + u"\\netsh.exe";
}

TUniqueHandle NulDevice() {
  SECURITY_ATTRIBUTES Inherited = {sizeof Inherited, nullptr, TRUE};
  return TUniqueHandle(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &Inherited,
                                   OPEN_EXISTING, 0, nullptr));
}

TFirewallFinding Unknown(const std::string& Reason) { return {TFound::Unknown, Reason, {}, false}; }

// Whether a rule of the name exists, by netsh's exit code.
TFirewallFinding FromNetsh(const std::u16string& Name, const std::string& Why) {
  const std::u16string Netsh = NetshPath();
  std::u16string Command = u"\"" + Netsh + u"\" advfirewall firewall show rule name=\"" + Name + u"\"";
  const TUniqueHandle Nul = NulDevice();
  STARTUPINFOW Startup = {};
  Startup.cb = sizeof Startup;
  Startup.dwFlags = STARTF_USESTDHANDLES;
  Startup.hStdInput = Startup.hStdOutput = Startup.hStdError = Nul.Get();
  PROCESS_INFORMATION Process = {};
  if (!CreateProcessW(Wide(Netsh), reinterpret_cast<wchar_t*>(Command.data()), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                      nullptr, nullptr, &Startup, &Process)) {
    const DWORD Error = GetLastError();
    return Unknown(Why + "; netsh: " + Utf8Encode(SysErrorMessage(Error)) + " (" + std::to_string(Error) + ")");
  }
  const TUniqueHandle Thread(Process.hThread), Child(Process.hProcess);
  if (WaitForSingleObject(Child.Get(), AnswerMs) != WAIT_OBJECT_0) {
    TerminateProcess(Child.Get(), 1);
    return Unknown(Why + "; " +
                   Say({"netsh did not answer within %1 s", "netsh antwortete nicht binnen %1 s"},
                       {std::to_string(AnswerMs / 1000)}));
  }
  DWORD Code = 0;
  GetExitCodeProcess(Child.Get(), &Code);
  if (Code == 0) return {TFound::Yes, Why, {}, false};
  if (Code == 1) return {TFound::No, Why, {}, false};
  return Unknown(Why + "; " +
                 Say({"netsh ended with exit code %1", "netsh endete mit Exit-Code %1"}, {std::to_string(Code)}));
}

std::string HexResult(HRESULT Result) {
  char Text[16];
  std::snprintf(Text, sizeof Text, "0x%08lX", static_cast<unsigned long>(Result));
  return Text;
}

}  // namespace

TFirewallFinding FirewallRules(const std::u16string& Name) {
  try {
    return FromInterface(Name);
  } catch (const EComError& E) {
    return FromNetsh(Name, Say({"the firewall's interface cannot be read (%1: %2)",
                                "die Schnittstelle der Firewall l\303\244sst sich nicht lesen (%1: %2)"},
                               {E.Call, HexResult(E.Result)}));
  }
}
