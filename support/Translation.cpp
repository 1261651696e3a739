#include "support/Translation.h"

#include <algorithm>
#include <stdexcept>

#include "support/Utf8.h"

TFormTranslation::~TFormTranslation() {
  if (FDispatcher) FDispatcher->Unregister(*this);
}

void TFormTranslation::Bind(std::u16string_view Component, std::u16string_view Property, TTextProperty Text) {
  FBindings.push_back({Component, Property, std::move(Text)});
}

const TFormTranslation::TBinding& TFormTranslation::Binding(const TTranslationRow& Row) const {
  for (const TBinding& B : FBindings)
    if (B.Component == Row.Component && B.Property == Row.Property) return B;
  throw std::logic_error("no property bound for " + Utf8Encode(Row.Component) + "." + Utf8Encode(Row.Property));
}

void TFormTranslation::Apply(TLanguage Language) {
  for (const TTranslationRow& Row : FTable) {
    const TBinding& B = Binding(Row);
    const std::u16string_view Text = Row.Text.In(Language);
    if (!Text.empty() && B.Text.Get() != Text) B.Text.Set(std::u16string(Text));
  }
}

TTranslationDispatcher::~TTranslationDispatcher() {
  for (TFormTranslation* Form : FForms) Form->FDispatcher = nullptr;
}

void TTranslationDispatcher::SetActiveLanguage(TLanguage Language) {
  FActiveLanguage = Language;
  for (TFormTranslation* Form : FForms) Form->Apply(Language);
}

void TTranslationDispatcher::Register(TFormTranslation& Form) {
  for (const TTranslationRow& Row : Form.FTable) Form.Binding(Row);
  if (Form.FDispatcher) Form.FDispatcher->Unregister(Form);
  FForms.push_back(&Form);
  Form.FDispatcher = this;
  Form.Apply(FActiveLanguage);
}

void TTranslationDispatcher::Unregister(TFormTranslation& Form) {
  std::erase(FForms, &Form);
  if (Form.FDispatcher == this) Form.FDispatcher = nullptr;
}
