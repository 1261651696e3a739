#include "sender/CVRConfig.h"

std::unique_ptr<TSettings> Settings;

namespace {
constexpr TPropInfo SettingsProperties[] = {
    BooleanProperty<&TSettings::Filter_Message, &TSettings::SetFilter_Message>("Filter_Message"),
    BooleanProperty<&TSettings::Filter_CVAction_Presenter_SetPage, &TSettings::SetFilter_CVAction_Presenter_SetPage>(
        "Filter_CVAction_Presenter_SetPage"),
    StringProperty<&TSettings::Host, &TSettings::SetHost>("Host"),
};
}  // namespace

std::span<const TPropInfo> TSettings::Properties() const { return SettingsProperties; }
