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
  EXPECT_EQ(GetModuleHandleW(L"nosuchmodule.dll"), nullptr);
}

}  // namespace
