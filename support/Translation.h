#pragma once
// Our translation dispatcher: every form is built in German; another language's texts are laid
// over the forms when the dispatcher's active language becomes that one. Each form has a table of
// rows (component, property, the text in each language) and binds every property its rows name;
// an empty cell leaves its property as it is. A form that registers later comes up in the active
// language. Main thread only.
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/UILanguage.h"

struct TTranslationRow {
  std::u16string_view Component;
  std::u16string_view Property;
  TUIText<char16_t> Text;
};

// How a form reads and writes one text property.
struct TTextProperty {
  std::function<std::u16string()> Get;
  std::function<void(const std::u16string&)> Set;
};

class TTranslationDispatcher;

// One form's table and the properties its rows name.
class TFormTranslation {
public:
  explicit TFormTranslation(std::span<const TTranslationRow> Table) : FTable(Table) {}
  TFormTranslation(const TFormTranslation&) = delete;
  TFormTranslation& operator=(const TFormTranslation&) = delete;
  ~TFormTranslation();  // leaves its dispatcher

  void Bind(std::u16string_view Component, std::u16string_view Property, TTextProperty Text);

  // Sets every property whose cell for Language is filled and differs from its value. Raises
  // std::logic_error for a row whose property is not bound.
  void Apply(TLanguage Language);

private:
  friend class TTranslationDispatcher;

  struct TBinding {
    std::u16string_view Component, Property;
    TTextProperty Text;
  };
  const TBinding& Binding(const TTranslationRow& Row) const;

  std::span<const TTranslationRow> FTable;
  std::vector<TBinding> FBindings;
  TTranslationDispatcher* FDispatcher = nullptr;
};

class TTranslationDispatcher {
public:
  TTranslationDispatcher() = default;
  TTranslationDispatcher(const TTranslationDispatcher&) = delete;
  TTranslationDispatcher& operator=(const TTranslationDispatcher&) = delete;
  ~TTranslationDispatcher();  // its forms leave it

  TLanguage ActiveLanguage() const { return FActiveLanguage; }
  // Applies Language to every registered form at once.
  void SetActiveLanguage(TLanguage Language);

  // Form takes the active language now and every later one, until it or the dispatcher goes.
  // Bind its properties first: an unbound row raises std::logic_error and Form stays out.
  void Register(TFormTranslation& Form);
  void Unregister(TFormTranslation& Form);

private:
  TLanguage FActiveLanguage = TLanguage::German;
  std::vector<TFormTranslation*> FForms;
};
