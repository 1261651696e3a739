#pragma once
// Objects whose published properties can be saved and loaded. Each class lists its published
// properties in a fixed table, in declaration order: name, kind, accessors, declared default
// and stored flag. A collection also saves and loads its items.
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TPersistent;

enum class TPropKind { Boolean, String };

struct TPropInfo {
  std::string_view Name;  // ASCII
  TPropKind Kind;
  bool (*GetBoolean)(const TPersistent& Instance);
  void (*SetBoolean)(TPersistent& Instance, bool Value);
  std::u16string (*GetString)(const TPersistent& Instance);
  void (*SetString)(TPersistent& Instance, const std::u16string& Value);
  std::optional<bool> Default;  // a Boolean's declared default; a string declares none
  bool Stored;
};

class TPersistent {
public:
  virtual ~TPersistent() = default;
  // The name written into the forms, such as "TSettings".
  virtual std::string_view ClassName() const = 0;
  virtual std::span<const TPropInfo> Properties() const = 0;
};

// The published property of that name, letter case aside; null when there is none.
const TPropInfo* FindProperty(const TPersistent& Instance, std::string_view Name);

// A list of owned items, each itself persistent; saved and loaded as the entry "items".
class TCollection : public TPersistent {
public:
  std::size_t Count() const { return FItems.size(); }
  TPersistent& Items(std::size_t Index) const { return *FItems.at(Index); }
  // Appends a new item made by CreateItem and returns it.
  TPersistent& Add();
  void Clear() { FItems.clear(); }

protected:
  virtual std::unique_ptr<TPersistent> CreateItem() const = 0;

private:
  std::vector<std::unique_ptr<TPersistent>> FItems;
};

// Table entries from member functions, such as
//   BooleanProperty<&TSettings::Filter_Message, &TSettings::SetFilter_Message>("Filter_Message")
namespace PropertyDetail {
template <typename>
struct TGetterClass;
template <typename C, typename R>
struct TGetterClass<R (C::*)() const> { using Type = C; };
template <typename C, typename R>
struct TGetterClass<R (C::*)() const noexcept> { using Type = C; };
}  // namespace PropertyDetail

template <auto Getter, auto Setter>
constexpr TPropInfo BooleanProperty(std::string_view Name, std::optional<bool> Default = std::nullopt,
                                    bool Stored = true) {
  using C = typename PropertyDetail::TGetterClass<decltype(Getter)>::Type;
  return TPropInfo{
      Name,
      TPropKind::Boolean,
      [](const TPersistent& Instance) -> bool { return (static_cast<const C&>(Instance).*Getter)(); },
      [](TPersistent& Instance, bool Value) { (static_cast<C&>(Instance).*Setter)(Value); },
      nullptr,
      nullptr,
      Default,
      Stored};
}

template <auto Getter, auto Setter>
constexpr TPropInfo StringProperty(std::string_view Name, bool Stored = true) {
  using C = typename PropertyDetail::TGetterClass<decltype(Getter)>::Type;
  return TPropInfo{
      Name,
      TPropKind::String,
      nullptr,
      nullptr,
      [](const TPersistent& Instance) -> std::u16string { return (static_cast<const C&>(Instance).*Getter)(); },
      [](TPersistent& Instance, const std::u16string& Value) { (static_cast<C&>(Instance).*Setter)(Value); },
      std::nullopt,
      Stored};
}
