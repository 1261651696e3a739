#include "installer/DesktopShell.h"

#include <windows.h>
#include <exdisp.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shobjidl.h>

#include <cstdio>

#include "installer/StartForUser.h"
#include "platform/ComPtr.h"
#include "support/Exception.h"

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
// On failure Why names the step that failed and its result.
bool DesktopShell(TComPtr<IShellDispatch2>& Shell, std::string& Why) {
  const auto Step = [&](const char* Name, HRESULT Result) {
    if (Result == S_OK) return true;  // FindWindowSW's S_FALSE: no desktop window
    char Text[64];
    std::snprintf(Text, sizeof Text, "%s: 0x%08lx", Name, static_cast<unsigned long>(Result));
    Why = Text;
    return false;
  };
  TComPtr<IShellWindows> Windows;
  TVariant Empty;
  long Window = 0;
  TComPtr<IDispatch> Desktop, Background, Application;
  TComPtr<IServiceProvider> Services;
  TComPtr<IShellBrowser> Browser;
  TComPtr<IShellView> View;
  TComPtr<IShellFolderViewDual> FolderView;
  return Step("ShellWindows",
              CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows, Windows.Put())) &&
         Step("FindWindowSW", Windows->FindWindowSW(Empty.Get(), Empty.Get(), SWC_DESKTOP, &Window, SWFO_NEEDDISPATCH,
                                                    reinterpret_cast<IDispatch**>(Desktop.Put()))) &&
         Step("IServiceProvider", Desktop.As(IID_IServiceProvider, Services)) &&
         Step("QueryService", Services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, Browser.Put())) &&
         Step("QueryActiveShellView", Browser->QueryActiveShellView(reinterpret_cast<IShellView**>(View.Put()))) &&
         Step("GetItemObject", View->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, Background.Put())) &&
         Step("IShellFolderViewDual", Background.As(IID_IShellFolderViewDual, FolderView)) &&
         Step("get_Application", FolderView->get_Application(reinterpret_cast<IDispatch**>(Application.Put()))) &&
         Step("IShellDispatch2", Application.As(IID_IShellDispatch2, Shell));
}

constexpr ULONGLONG ShellWaitMs = 5000;

}  // namespace

bool StartThroughDesktopShell(const std::wstring& Path, std::string& Why) {
  // Under Wine the desktop's process, which serves the shell's objects, ends while no program
  // uses the desktop, and asking for the desktop's window starts it again.
  GetDesktopWindow();
  const TComScope Com;
  TComPtr<IShellDispatch2> Shell;
  // A shell that is starting, or starting again after it ended, has not yet registered its
  // objects, or still has those of the ended one: asked again for a while.
  for (const ULONGLONG Deadline = GetTickCount64() + ShellWaitMs; !DesktopShell(Shell, Why); Sleep(200))
    if (GetTickCount64() >= Deadline) return false;
  TVariant File(Path), Arguments, Folder(FolderOf(Path)), Operation, Show;
  Show.Get()->vt = VT_I4;
  Show.Get()->lVal = SW_SHOWNORMAL;
  if (FAILED(Shell->ShellExecute(File.Get()->bstrVal, *Arguments.Get(), *Folder.Get(), *Operation.Get(), *Show.Get())))
    throw Exception(u"the desktop's shell could not start the program");
  return true;
}
