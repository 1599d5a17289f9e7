// Shared by the language tests: a small form with the main window's labels,
// bevels and menus the texts go to, on an application with a manual clock,
// and a machine to read language files from.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/text.h"
#include "panel/look/language_texts.h"
#include "tests/support/host_files.h"
#include "tests/support/test_machine.h"
#include "ui/application.h"
#include "ui/form_loader.h"
#include "ui/graphic_controls.h"
#include "ui/menus.h"

namespace panel_test {

class LanguageFormTest : public ::testing::Test {
 protected:
  explicit LanguageFormTest(const platform::MachineSpec& machineKind = *platform::OsPreset("win10-x64"))
      : machine_(machineKind) {
    ui::LoadForm(*form_, std::filesystem::path(KV_SOURCE_DIR) / "tests/fixtures/language_form.json");
  }

  ui::TLabel& Label(const wchar_t* name) const {
    auto* label = dynamic_cast<ui::TLabel*>(form_->FindComponent(name));
    if (!label) throw std::runtime_error("the test form has no label " + base::WideToUtf8(name));
    return *label;
  }
  ui::TMenuItem& MenuItem(const wchar_t* name) const {
    auto* item = dynamic_cast<ui::TMenuItem*>(form_->FindComponent(name));
    if (!item) throw std::runtime_error("the test form has no menu item " + base::WideToUtf8(name));
    return *item;
  }
  // Writes `text` (Windows-1252 or with a byte-order mark) as C:\<relative>.
  void PutFile(const std::string& relative, const std::string& text) const {
    test::WriteMachineFile(machine_, relative, text);
  }

  test::TestMachine machine_;
  base::ManualClock clock_{1000};
  ui::TApplication app_{clock_};
  ui::TForm* form_ = new ui::TForm(&app_);
};

// The entry of `key` in `texts`, to arrange texts without a file.
inline panel::PanelTextEntry& EntryOf(panel::LanguageTexts& texts, std::wstring_view key) {
  const auto keys = panel::PanelTextKeys();
  for (size_t i = 0; i < keys.size(); ++i) {
    if (key == keys[i].key) return texts.entries[i];
  }
  throw std::runtime_error("no text key " + base::WideToUtf8(key));
}

}  // namespace panel_test
