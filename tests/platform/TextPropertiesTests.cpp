/*
 * Tests of reading and setting texts of Windows objects: menu items found by command id, and the
 * captions of a form and of a control. TTextProperty offers both kinds through the same Get and
 * Set, so the same steps of writing and reading back apply to each.
 */
#include <gtest/gtest.h>

#include "platform/Menu.h"
#include "platform/TextProperties.h"
#include "support/Exception.h"

namespace {

// A menu with a pop-up, as the programs' tray menus are: items are found by command id.
struct TTrayMenu {
  // Bar and Popup exist already: their initializers below run before this body.
  TTrayMenu() {
    AppendMenuW(Popup, MF_STRING, 101, L"Einstellungen...");
    AppendMenuW(Popup, MF_STRING, 102, L"&Beenden");
    AppendMenuW(Bar, MF_POPUP, reinterpret_cast<UINT_PTR>(Popup), L"pmTray");
  }
  // Popup hangs in Bar as a submenu, and DestroyMenu takes submenus along, so it needs no call of
  // its own.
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
  // An unknown id raises an error for reading and for setting alike; it is not taken as an empty
  // caption.
  EXPECT_THROW(MenuItemCaption(Menu.Popup, 999), EOSError);
  EXPECT_THROW(SetMenuItemCaption(Menu.Popup, 999, u"x"), EOSError);
}

TEST(Menu, CaptionLongerThanTheOldOne) {
  TTrayMenu Menu;
  const TTextProperty Item = MenuItemText(Menu.Popup, 102);
  // Far longer than the eight characters of "&Beenden", so neither Set nor Get may rely on the old
  // length.
  const std::u16string Long(300, u'x');
  Item.Set(Long);
  EXPECT_EQ(Item.Get(), Long);
  Item.Set(u"Exit");
  EXPECT_EQ(Item.Get(), u"Exit");
}

TEST(WindowCaption, OfAFormAndOfAControlOnIt) {
  const HWND Form = CreateWindowExW(0, L"STATIC", L"Remote Sender Konfiguration", WS_POPUP, 0, 0, 100, 100, nullptr,
                                    nullptr, nullptr, nullptr);
  const HWND Check = CreateWindowExW(0, L"BUTTON", L"Foliennummer", WS_CHILD | BS_AUTOCHECKBOX, 0, 0, 50, 20, Form,
                                     nullptr, nullptr, nullptr);
  for (const HWND Window : {Form, Check}) {
    const TTextProperty Caption = WindowCaption(Window);
    Caption.Set(u"Diese Befehle \u00fcbertragen");
    EXPECT_EQ(Caption.Get(), u"Diese Befehle \u00fcbertragen");
    // An empty caption is a valid value and must read back as empty, not as a failure.
    Caption.Set(u"");
    EXPECT_EQ(Caption.Get(), u"");
  }
  DestroyWindow(Form);
}

}  // namespace
