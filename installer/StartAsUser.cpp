#include "installer/StartAsUser.h"

#include <windows.h>
#include <exdisp.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shobjidl.h>

#include <utility>

#include "platform/ComPtr.h"
#include "platform/Handle.h"
#include "platform/SystemError.h"

namespace {

class TVariant {
public:
  TVariant() { VariantInit(&FValue); }
  explicit TVariant(const std::wstring& Text) : TVariant() {
    FValue.vt = VT_BSTR;
    FValue.bstrVal = SysAllocString(Text.c_str());
  }
  TVariant(const TVariant&) = delete;
  TVariant& operator=(const TVariant&) = delete;
  ~TVariant() { VariantClear(&FValue); }
  VARIANT* Get() { return &FValue; }

private:
  VARIANT FValue;
};

// The shell's automation object of the desktop window: ShellWindows -> desktop -> its view.
bool DesktopShell(TComPtr<IShellDispatch2>& Shell) {
  TComPtr<IShellWindows> Windows;
  if (FAILED(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows, Windows.Put())))
    return false;
  TVariant Empty;
  long Window = 0;
  TComPtr<IDispatch> Desktop;
  if (Windows->FindWindowSW(Empty.Get(), Empty.Get(), SWC_DESKTOP, &Window, SWFO_NEEDDISPATCH,
                            reinterpret_cast<IDispatch**>(Desktop.Put())) != S_OK)
    return false;
  TComPtr<IServiceProvider> Services;
  TComPtr<IShellBrowser> Browser;
  TComPtr<IShellView> View;
  TComPtr<IDispatch> Background, Application;
  TComPtr<IShellFolderViewDual> FolderView;
  return Desktop.As(IID_IServiceProvider, Services) &&
         SUCCEEDED(Services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, Browser.Put())) &&
         SUCCEEDED(Browser->QueryActiveShellView(reinterpret_cast<IShellView**>(View.Put()))) &&
         SUCCEEDED(View->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, Background.Put())) &&
         Background.As(IID_IShellFolderViewDual, FolderView) &&
         SUCCEEDED(FolderView->get_Application(reinterpret_cast<IDispatch**>(Application.Put()))) &&
         Application.As(IID_IShellDispatch2, Shell);
}

std::wstring FolderOf(const std::wstring& Path) { return Path.substr(0, Path.find_last_of(L"\\/")); }

bool StartThroughShell(const std::wstring& Path) {
  const TComScope Com;
  TComPtr<IShellDispatch2> Shell;
  if (!DesktopShell(Shell)) return false;
  TVariant File(Path), Arguments, Folder(FolderOf(Path)), Operation, Show;
  Show.Get()->vt = VT_I4;
  Show.Get()->lVal = SW_SHOWNORMAL;
  return SUCCEEDED(
      Shell->ShellExecute(File.Get()->bstrVal, *Arguments.Get(), *Folder.Get(), *Operation.Get(), *Show.Get()));
}

void StartDirectly(const std::wstring& Path) {
  std::wstring CommandLine = L"\"" + Path + L"\"";
  STARTUPINFOW Startup = {};
  Startup.cb = sizeof Startup;
  PROCESS_INFORMATION Process = {};
  const std::wstring Folder = FolderOf(Path);
  if (!CreateProcessW(Path.c_str(), CommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, Folder.c_str(), &Startup,
                      &Process))
    RaiseLastOSError();
  TUniqueHandle Thread(Process.hThread), Handle(Process.hProcess);
}

}  // namespace

void StartAsUser(const std::wstring& Path) {
  if (!StartThroughShell(Path)) StartDirectly(Path);
}
