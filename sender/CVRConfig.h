#pragma once
// echocaster's settings: one TSettings, Settings. Only the main thread touches them.
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "sender/persistence/Persistent.h"

class TSettings : public TPersistent {
public:
  // Both switches true, Host empty.
  TSettings() = default;

  bool Filter_Message() const { return FFilter_Message; }
  void SetFilter_Message(bool Value) { FFilter_Message = Value; }
  bool Filter_CVAction_Presenter_SetPage() const { return FFilter_CVAction_Presenter_SetPage; }
  void SetFilter_CVAction_Presenter_SetPage(bool Value) { FFilter_CVAction_Presenter_SetPage = Value; }
  const std::u16string& Host() const { return FHost; }
  void SetHost(const std::u16string& Value) { FHost = Value; }

  std::string_view ClassName() const override { return "TSettings"; }
  // Filter_Message, Filter_CVAction_Presenter_SetPage, Host: no declared defaults, all stored.
  std::span<const TPropInfo> Properties() const override;

private:
  bool FFilter_CVAction_Presenter_SetPage = true;
  bool FFilter_Message = true;
  std::u16string FHost;
};

// The one instance.
extern std::unique_ptr<TSettings> Settings;
