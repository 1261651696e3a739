#include <gtest/gtest.h>

#include "support/win/DImports.h"

namespace {

TEST(DImports, BoundFromTheLoadedKernel32) {
  EXPECT_EQ(DImports::GetUserDefaultUILanguage(), ::GetUserDefaultUILanguage());
  EXPECT_EQ(DImports::BindUILanguageFunction(L"kernel32.dll", "GetUserDefaultUILanguage")(),
            ::GetUserDefaultUILanguage());
}

TEST(DImports, AMissingModuleOrFunctionAnswersZero) {
  EXPECT_EQ(DImports::BindUILanguageFunction(L"kernel32.dll", "NoSuchFunction")(), 0);
  EXPECT_EQ(DImports::BindUILanguageFunction(L"nosuchmodule.dll", "GetUserDefaultUILanguage")(), 0);
  // Confirms that the module is not loaded even after the attempt to bind from it.
  EXPECT_EQ(GetModuleHandleW(L"nosuchmodule.dll"), nullptr);
}

using TMetric = int(WINAPI*)(int);
// Returns -1 so that its answer cannot be mistaken for a real screen width.
int WINAPI FallbackMetric(int) { return -1; }

TEST(DImports, BindsAFunctionOfItsOwnTypeOrGivesTheFallback) {
  const struct {
    const wchar_t* Module;
    const char* Function;
    TMetric Fallback;
    TMetric Expected;
  } Cases[] = {
      {L"user32.dll", "GetSystemMetrics", nullptr, &::GetSystemMetrics},
      {L"user32.dll", "GetSystemMetrics", &FallbackMetric, &::GetSystemMetrics},
      {L"user32.dll", "NoSuchFunction", nullptr, nullptr},
      {L"user32.dll", "NoSuchFunction", &FallbackMetric, &FallbackMetric},
      {L"nosuchmodule.dll", "GetSystemMetrics", nullptr, nullptr},
      {L"nosuchmodule.dll", "GetSystemMetrics", &FallbackMetric, &FallbackMetric},
  };
  for (const auto& Case : Cases) {
    const TMetric Bound = DImports::BindFunction<TMetric>(Case.Module, Case.Function, Case.Fallback);
    SCOPED_TRACE(Case.Function);
    if (!Case.Expected) {
      EXPECT_EQ(Bound, nullptr);
    } else {
      // Must be an ASSERT: it leaves the test before the next line would call through a null
      // pointer.
      ASSERT_NE(Bound, nullptr);
      EXPECT_EQ(Bound(SM_CXSCREEN), Case.Expected(SM_CXSCREEN));
    }
  }
}

}  // namespace
