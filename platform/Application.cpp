#include "platform/Application.h"

#include <windows.h>

#include "platform/DebugTrail.h"
#include "platform/ErrorReport.h"
#include "support/Exception.h"
#include "support/Utf8.h"
#include "support/win/CodePage.h"

TApplication* Application = nullptr;

namespace {

std::u16string ExePath() {
  std::wstring Buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD Length = GetModuleFileNameW(nullptr, Buffer.data(), static_cast<DWORD>(Buffer.size()));
    if (Length < Buffer.size()) return FromWide(Buffer.data(), Length);
    Buffer.resize(Buffer.size() * 2);
  }
}

std::u16string MessageOf(const std::exception& E) {
  if (const auto* Own = dynamic_cast<const Exception*>(&E)) return Own->Message();
  const std::string Text = E.what();
  const auto Decoded = Utf8DecodeStrict(reinterpret_cast<const std::uint8_t*>(Text.data()), Text.size());
  return Decoded ? *Decoded : AsciiToUnicode(Text);
}

}  // namespace

std::u16string ExceptionBoxText(const std::exception& E) {
  std::u16string Text = MessageOf(E);
  if (!Text.empty() && Text.back() > u'.') Text += u'.';
  return Text;
}

std::u16string ApplicationTitle(const std::u16string& Path) {
  const auto Slash = Path.find_last_of(u"\\/");
  std::u16string Name = Path.substr(Slash == std::u16string::npos ? 0 : Slash + 1);
  Name = Name.substr(0, Name.find(u'.'));
  if (Name.size() > 1) CharLowerBuffW(reinterpret_cast<wchar_t*>(Name.data() + 1), static_cast<DWORD>(Name.size() - 1));
  return Name;
}

TApplication::TApplication() : FTitle(ApplicationTitle(ExePath())) {
  Application = this;
  SetErrorReport([this](const std::exception& E) { ShowException(E); });
}

TApplication::~TApplication() {
  SetErrorReport(nullptr);
  Application = nullptr;
}

void TApplication::Run() {
  MSG Msg;
  while (!FTerminated && GetMessageW(&Msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&Msg);
    DispatchMessageW(&Msg);
  }
  FTerminated = true;
  // Terminate's WM_QUIT may still wait: it would close a message box of the program's end at once.
  PeekMessageW(&Msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

void TApplication::Terminate() {
  if (FTerminated) return;
  FTerminated = true;
  PostQuitMessage(0);
}

void TApplication::Finish() {
  ReleaseForms();
  while (!FForms.empty()) FForms.pop_back();
  RunOnEnd();
}

void TApplication::EndSession() {
  if (FEndingSession) return;
  FEndingSession = true;
  DebugTrail(u"TApplication: the session ends");
  // While the forms are made, none is released under its constructor: Finish releases them.
  if (!FCreatingForms) {
    for (auto Form = FForms.rbegin(); Form != FForms.rend(); ++Form) (*Form)->EndModal();
    for (auto Form = FForms.rbegin(); Form != FForms.rend(); ++Form) (*Form)->Release();
  }
  RunOnEnd();
  Terminate();
}

void TApplication::ReleaseForms() {
  for (auto Form = FForms.rbegin(); Form != FForms.rend(); ++Form) (*Form)->ReleaseComponents();
}

HWND TApplication::ModalWindow() const {
  for (auto Form = FForms.rbegin(); Form != FForms.rend(); ++Form)
    if (HWND Window = (*Form)->ModalWindow()) return Window;
  return nullptr;
}

void TApplication::RunOnEnd() {
  const std::function<void()> End = std::exchange(OnEnd, nullptr);
  if (End) RunReported(End);
}

int RunProgram(const std::function<void()>& CreateForms, std::function<void()> AtEnd) {
  TApplication App;
  App.OnEnd = std::move(AtEnd);
  int Result = 0;
  try {
    App.FCreatingForms = true;
    CreateForms();
    App.FCreatingForms = false;
    App.Run();
  } catch (const std::exception& E) {
    App.ShowException(E);
    Result = 1;
  }
  App.Finish();
  return Result;
}

void TApplication::ShowException(const std::exception& E) {
  const std::u16string Text = ExceptionBoxText(E);
  // The box's modal loop goes on dispatching, so a failure inside it would open the next box
  // inside this one, without end during a network outage.
  if (FShowingException) {
    DebugTrail(u"Not shown while another error box is open: " + Text);
    return;
  }
  // A box would hold the session's end until someone closes it.
  if (FEndingSession) {
    DebugTrail(u"Not shown at the session's end: " + Text);
    return;
  }
  FShowingException = true;
  MessageBoxW(ModalWindow(), Wide(Text), Wide(FTitle), MB_OK | MB_ICONERROR);
  FShowingException = false;
}
