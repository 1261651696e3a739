#include <gtest/gtest.h>

#include "platform/Menu.h"
#include "platform/TextProperties.h"
#include "support/Exception.h"

namespace {

// A menu with a pop-up, as the programs' tray menus are: items are found by command id.
struct TTrayMenu {
  TTrayMenu() {
    AppendMenuW(Popup, MF_STRING, 101, L"Einstellungen...");
    AppendMenuW(Popup, MF_STRING, 102, L"&Beenden");
    AppendMenuW(Bar, MF_POPUP, reinterpret_cast<UINT_PTR>(Popup), L"pmTray");
  }
  ~TTrayMenu() { DestroyMenu(Bar); }
  HMENU Bar = CreateMenu();
  HMENU Popup = CreatePopupMenu();
};

TEST(Menu, ItemCaptionsByCommandId) {
  TTrayMenu Menu;
  EXPECT_EQ(MenuItemCaption(Menu.Popup, 102), u"&Beenden");
  SetMenuItemCaption(Menu.Bar, 101, u"Options...");  // found in the pop-up
  EXPECT_EQ(MenuItemCaption(Menu.Popup, 101), u"Options...");
  EXPECT_EQ(MenuItemCaption(Menu.Popup, 102), u"&Beenden");
  EXPECT_THROW(MenuItemCaption(Menu.Popup, 999), EOSError);
  EXPECT_THROW(SetMenuItemCaption(Menu.Popup, 999, u"x"), EOSError);
}

TEST(Menu, CaptionLongerThanTheOldOne) {
  TTrayMenu Menu;
  const TTextProperty Item = MenuItemText(Menu.Popup, 102);
  const std::u16string Long(300, u'x');
  Item.Set(Long);
  EXPECT_EQ(Item.Get(), Long);
  Item.Set(u"Exit");
  EXPECT_EQ(Item.Get(), u"Exit");
}

}  // namespace
