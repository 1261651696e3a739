/*
 * Checks how a dispatcher carries a language change to the forms registered with it. A form binds
 * a getter and a setter for every row of its table and then registers; from there on the
 * dispatcher writes the texts of the active language through those setters. The tests also cover
 * late registration, forms and dispatchers that are destroyed in either order, and a form with a
 * row left unbound.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "support/Translation.h"

namespace {

// The rows cover three cases: an empty English cell, two different texts, and two equal ones. Only
// the middle row should cause a write on a change to English.
constexpr TTranslationRow MenuTable[] = {
    {u"Form", u"Caption", {u"", u"Fenster"}},
    {u"Item1", u"Caption", {u"Exit", u"Beenden"}},
    {u"Tray", u"Hint", {u"Same", u"Same"}},
};
constexpr TTranslationRow DialogTable[] = {
    {u"Dialog", u"Caption", {u"Options", u"Konfiguration"}},
    {u"Check", u"Caption", {u"Page Number", u"Foliennummer"}},
};

// A form's properties as plain values, built with the German texts; counts every write.
struct TFakeForm {
  // The bound functions capture this, so a form must stay at its address once built. The values
  // are filled in directly, which keeps the write count at zero.
  explicit TFakeForm(std::span<const TTranslationRow> Table) : Translation(Table) {
    for (const TTranslationRow& Row : Table) {
      const std::u16string Key = std::u16string(Row.Component) + u"." + std::u16string(Row.Property);
      Values[Key] = std::u16string(Row.Text.In(TLanguage::German));
      Translation.Bind(Row.Component, Row.Property,
                       {[this, Key] { return Values[Key]; },
                        [this, Key](const std::u16string& Text) {
                          Values[Key] = Text;
                          ++Writes;
                        }});
    }
  }
  std::map<std::u16string, std::u16string> Values;
  int Writes = 0;
  // Declared last, so it is destroyed first, while the map and the counter that its bound
  // functions use still exist.
  TFormTranslation Translation;
};

TEST(Translation, EnglishReachesEveryRegisteredFormAtOnce) {
  TTranslationDispatcher Dispatcher;
  TFakeForm Main(MenuTable), Dialog(DialogTable);
  Dispatcher.Register(Main.Translation);
  Dispatcher.Register(Dialog.Translation);
  EXPECT_EQ(Dispatcher.ActiveLanguage(), TLanguage::German);
  EXPECT_EQ(Main.Writes + Dialog.Writes, 0) << "German is what the forms are built with";

  Dispatcher.SetActiveLanguage(TLanguage::English);
  // Form.Caption keeps its German text because its English cell is empty.
  EXPECT_EQ(Main.Values, (std::map<std::u16string, std::u16string>{
                             {u"Form.Caption", u"Fenster"}, {u"Item1.Caption", u"Exit"}, {u"Tray.Hint", u"Same"}}));
  EXPECT_EQ(Dialog.Values[u"Dialog.Caption"], u"Options");
  EXPECT_EQ(Dialog.Values[u"Check.Caption"], u"Page Number");
  EXPECT_EQ(Main.Writes, 1) << "an empty cell and an equal text write nothing";

  Dispatcher.SetActiveLanguage(TLanguage::German);
  EXPECT_EQ(Main.Values[u"Item1.Caption"], u"Beenden");
  EXPECT_EQ(Dialog.Values[u"Check.Caption"], u"Foliennummer");
}

TEST(Translation, AFormRegisteredLaterComesUpInTheActiveLanguage) {
  TTranslationDispatcher Dispatcher;
  TFakeForm Main(MenuTable);
  Dispatcher.Register(Main.Translation);
  Dispatcher.SetActiveLanguage(TLanguage::English);
  TFakeForm Dialog(DialogTable);
  // Registering alone must bring the form up to date, as no language change follows.
  Dispatcher.Register(Dialog.Translation);
  EXPECT_EQ(Dialog.Values[u"Dialog.Caption"], u"Options");
}

TEST(Translation, AFormThatWentIsNotReached) {
  TTranslationDispatcher Dispatcher;
  TFakeForm Main(MenuTable);
  Dispatcher.Register(Main.Translation);
  {
    TFakeForm Dialog(DialogTable);
    Dispatcher.Register(Dialog.Translation);
  }
  Dispatcher.SetActiveLanguage(TLanguage::English);  // ASan: no use of the dialog that went
  EXPECT_EQ(Main.Values[u"Item1.Caption"], u"Exit");

  // The opposite order of destruction: the form outlives its dispatcher, and its own end must not
  // reach back to it.
  auto Later = std::make_unique<TFakeForm>(DialogTable);
  {
    TTranslationDispatcher Short;
    Short.Register(Later->Translation);
  }
  Later.reset();  // leaves no dispatcher that went before it
}

TEST(Translation, AnUnboundRowKeepsTheFormOut) {
  TTranslationDispatcher Dispatcher;
  TFormTranslation Incomplete(MenuTable);
  // Binds one of the table's three rows, which leaves Item1 and Tray without access functions.
  Incomplete.Bind(u"Form", u"Caption", {[] { return std::u16string(); }, [](const std::u16string&) {}});
  EXPECT_THROW(Dispatcher.Register(Incomplete), std::logic_error);
  Dispatcher.SetActiveLanguage(TLanguage::English);  // must not reach the form that stayed out
}

}  // namespace
