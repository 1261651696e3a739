#pragma once
// Persistent classes (a stand-in for the sender's settings among them), an ANSI decoder and stream
// helpers shared by the persistence tests and the fuzz targets (no test framework in here).
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "sender/persistence/ObjectStream.h"
#include "sender/persistence/Persistent.h"
#include "support/Exception.h"
#include "support/Stream.h"

// Windows-1252, the ANSI code page of the machines the tests stand for.
inline std::u16string Cp1252ToUnicode(const std::string& Bytes) {
  static const char16_t High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::u16string Text;
  for (unsigned char B : Bytes) Text += B >= 0x80 && B < 0xA0 ? High[B - 0x80] : static_cast<char16_t>(B);
  return Text;
}

// The settings file's object as the forms see it: the class name and properties of echocaster's
// TSettings (sender/CVRConfig.h: two switches, true at first and without declared defaults, and
// the host), so that these tests read and write that file's texts without the sender's code.
class TSettingsStandIn : public TPersistent {
  bool FFilter_Message = true;
  bool FFilter_CVAction_Presenter_SetPage = true;
  std::u16string FHost;

public:
  std::string_view ClassName() const override { return "TSettings"; }
  std::span<const TPropInfo> Properties() const override;

  bool Filter_Message() const { return FFilter_Message; }
  bool Filter_CVAction_Presenter_SetPage() const { return FFilter_CVAction_Presenter_SetPage; }
  const std::u16string& Host() const { return FHost; }
  void SetFilter_Message(bool Value) { FFilter_Message = Value; }
  void SetFilter_CVAction_Presenter_SetPage(bool Value) { FFilter_CVAction_Presenter_SetPage = Value; }
  void SetHost(const std::u16string& Value) { FHost = Value; }
};

inline constexpr TPropInfo SettingsStandInProperties[] = {
    BooleanProperty<&TSettingsStandIn::Filter_Message, &TSettingsStandIn::SetFilter_Message>("Filter_Message"),
    BooleanProperty<&TSettingsStandIn::Filter_CVAction_Presenter_SetPage,
                    &TSettingsStandIn::SetFilter_CVAction_Presenter_SetPage>("Filter_CVAction_Presenter_SetPage"),
    StringProperty<&TSettingsStandIn::Host, &TSettingsStandIn::SetHost>("Host"),
};
inline std::span<const TPropInfo> TSettingsStandIn::Properties() const { return SettingsStandInProperties; }

// Compared value by value.
inline bool operator==(const TSettingsStandIn& A, const TSettingsStandIn& B) {
  return A.Filter_Message() == B.Filter_Message() &&
         A.Filter_CVAction_Presenter_SetPage() == B.Filter_CVAction_Presenter_SetPage() && A.Host() == B.Host();
}

// One property of each writing rule: declared default, no default, not stored; a stored and a
// not stored string.
class TRules : public TPersistent {
public:
  bool WithDefault() const { return FWithDefault; }
  void SetWithDefault(bool Value) { FWithDefault = Value; }
  bool NoDefault() const { return FNoDefault; }
  void SetNoDefault(bool Value) { FNoDefault = Value; }
  bool NotStored() const { return FNotStored; }
  void SetNotStored(bool Value) { FNotStored = Value; }
  const std::u16string& Text() const { return FText; }
  void SetText(const std::u16string& Value) { FText = Value; }
  const std::u16string& Hidden() const { return FHidden; }
  void SetHidden(const std::u16string& Value) { FHidden = Value; }

  std::string_view ClassName() const override { return "TRules"; }
  std::span<const TPropInfo> Properties() const override;

private:
  bool FWithDefault = true;
  bool FNoDefault = true;
  bool FNotStored = true;
  std::u16string FText;
  std::u16string FHidden;
};

inline constexpr TPropInfo RulesProperties[] = {
    BooleanProperty<&TRules::WithDefault, &TRules::SetWithDefault>("WithDefault", true),
    BooleanProperty<&TRules::NoDefault, &TRules::SetNoDefault>("NoDefault"),
    BooleanProperty<&TRules::NotStored, &TRules::SetNotStored>("NotStored", std::nullopt, false),
    StringProperty<&TRules::Text, &TRules::SetText>("Text"),
    StringProperty<&TRules::Hidden, &TRules::SetHidden>("Hidden", false),
};
inline std::span<const TPropInfo> TRules::Properties() const { return RulesProperties; }

// An item of TTestList.
class TTestItem : public TPersistent {
public:
  const std::u16string& Name() const { return FName; }
  void SetName(const std::u16string& Value) { FName = Value; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }

  std::string_view ClassName() const override { return "TTestItem"; }
  std::span<const TPropInfo> Properties() const override;

private:
  std::u16string FName;
  bool FEnabled = true;
};

inline constexpr TPropInfo TestItemProperties[] = {
    StringProperty<&TTestItem::Name, &TTestItem::SetName>("Name"),
    BooleanProperty<&TTestItem::Enabled, &TTestItem::SetEnabled>("Enabled", true),
};
inline std::span<const TPropInfo> TTestItem::Properties() const { return TestItemProperties; }

// A collection with properties of its own.
class TTestList : public TCollection {
public:
  const std::u16string& Caption() const { return FCaption; }
  void SetCaption(const std::u16string& Value) { FCaption = Value; }
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value) { FSorted = Value; }
  TTestItem& Item(std::size_t Index) const { return static_cast<TTestItem&>(Items(Index)); }

  std::string_view ClassName() const override { return "TList"; }
  std::span<const TPropInfo> Properties() const override;

protected:
  std::unique_ptr<TPersistent> CreateItem() const override { return std::make_unique<TTestItem>(); }

private:
  std::u16string FCaption;
  bool FSorted = false;
};

inline constexpr TPropInfo TestListProperties[] = {
    StringProperty<&TTestList::Caption, &TTestList::SetCaption>("Caption"),
    BooleanProperty<&TTestList::Sorted, &TTestList::SetSorted>("Sorted", false),
};
inline std::span<const TPropInfo> TTestList::Properties() const { return TestListProperties; }

inline std::string Bytes(const TMemoryStream& Stream) { return {Stream.Bytes().begin(), Stream.Bytes().end()}; }

inline std::string SaveToString(const TPersistent& Instance, bool AsText) {
  TMemoryStream Stream;
  WriteObjectToStream(Instance, Stream, AsText);
  return Bytes(Stream);
}

// ReadObjectFromStream over the bytes, with Windows-1252 as the ANSI code page.
inline bool LoadFromString(TPersistent& Instance, std::string_view Data) {
  TMemoryStream Stream(TBytes(Data.begin(), Data.end()));
  return ReadObjectFromStream(Instance, Stream, &Cp1252ToUnicode);
}
