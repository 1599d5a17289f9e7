#include "panel/look/language_apply.h"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "panel/look/entry_rules.h"
#include "ui/graphic_controls.h"
#include "ui/menus.h"
#include "ui/std_controls.h"

namespace panel {
namespace {

constexpr int kVistaOsClass = 6;

template <class Control>
Control* Find(const ui::TForm& form, const wchar_t* name) {
  return dynamic_cast<Control*>(form.FindComponent(name));
}

bool NamesSomething(const std::wstring& text) { return !text.empty() && text != L"(null)"; }

std::optional<DWORD> ColorOf(const LanguageTextEntry& entry, const GlobalFont& global, bool down) {
  const bool own = down ? entry.hasDownColor : entry.hasUpColor;
  const DWORD color =
      down ? (own ? entry.downColor : global.colorDown) : (own ? entry.upColor : global.colorUp);
  if (own || color != 0) return color;
  return std::nullopt;
}

// Labels and standard controls both have a caption and a font.
template <class Control>
void ApplyTo(const LanguageTextEntry& entry, const GlobalFont& global, double screenFactor, Control& control,
             bool down) {
  const bool shown = NamesSomething(entry.text);
  control.SetVisible(shown);
  if (shown) control.SetCaption(entry.text);
  if (const auto color = ColorOf(entry, global, down))
    control.Font()->SetColor(static_cast<ui::TColor>(*color));
  if (entry.hasFont) {
    control.Font()->SetName(entry.fontName);
  } else if (!global.font.empty()) {
    control.Font()->SetName(global.font);
  }
  const int points = entry.hasFontSize ? entry.fontSize : global.fontSize;
  if (entry.hasFontSize || global.fontSize != -1)
    control.Font()->SetSize(ScaledFontSize(points, screenFactor));
  control.SetBounds(entry.hasLeft ? entry.left : control.Left(), entry.hasTop ? entry.top : control.Top(),
                    entry.hasWidth ? entry.width : control.Width(),
                    entry.hasHeight ? entry.height : control.Height());
}

// Calls `apply(entry, control, row)` for every row whose entry is on its
// control in `state`: the row names a control the form has, and no other
// row's entry is shown there now.
template <class Apply>
void ForEachShownText(ui::TForm& form, const LanguageTexts& texts, const DisplayState& state, Apply apply) {
  const auto keys = PanelTextKeys();
  for (size_t row = 0; row < keys.size(); ++row) {
    if (!keys[row].control || (keys[row].shownWhen && !keys[row].shownWhen(state))) continue;
    if (auto* control = Find<ui::TControl>(form, keys[row].control))
      apply(texts.entries[row], *control, keys[row]);
  }
}

void ShowNumber(ui::TForm& form, const wchar_t* name, int value) {
  if (auto* label = Find<ui::TLabel>(form, name)) label->SetCaption(std::to_wstring(value));
}

void ApplyMenuCaptions(ui::TForm& form, const LanguageTexts& texts) {
  const struct {
    const wchar_t* menu;
    const wchar_t* key;
    const wchar_t* builtIn;
  } kMenus[] = {
      {L"LanguageMenu", L"LabelLanguage", L"Language"},
      {L"SkinMenu", L"LabelSkin", L"Skin"},
      {L"CloseMenu", L"LabelClose", L"Close"},
      {L"ModeMenu", L"LabelPlugin", L"Plugin"},
  };
  for (const auto& m : kMenus) {
    auto* item = Find<ui::TMenuItem>(form, m.menu);
    if (!item) continue;
    const std::wstring& text = texts.Text(m.key).text;
    item->SetCaption(NamesSomething(text) ? text : m.builtIn);
  }
}

}  // namespace

void ShowPresetName(ui::TForm& form, const LanguageTexts& texts, int preset) {
  static const wchar_t* const kPresetKeys[] = {L"LabelEQS1", L"LabelEQS2", L"LabelEQS3", L"LabelEQS4"};
  auto* label = Find<ui::TLabel>(form, L"SXLabel");
  if (!label || preset < 1 || preset > 4) return;
  const std::wstring& name = texts.Text(kPresetKeys[preset - 1]).text;
  // A preset without a name of its own leaves LabelSX's text.
  if (NamesSomething(name)) label->SetCaption(name);
}

double ScreenFactor(int pixelsPerInch, int osClass) {
  const bool vistaOrLater = osClass == kVistaOsClass;
  switch (pixelsPerInch) {
    case 96:
      return vistaOrLater ? 1.0 : 0.9;
    case 120:
      return vistaOrLater ? 0.8 : 0.72;
    case 144:
      return 0.6664;
    default:
      if (pixelsPerInch <= 0) return ScreenFactor(96, osClass);
      return (vistaOrLater ? 96.0 : 86.4) / pixelsPerInch;
  }
}

int ScaledFontSize(int points, double screenFactor) {
  // nearbyint rounds in the default mode, to nearest with halves to even.
  return static_cast<int>(std::nearbyint(points * screenFactor));
}

void ApplyLanguageText(const LanguageTextEntry& entry, const GlobalFont& global, double screenFactor,
                       ui::TControl& control, bool down) {
  if (auto* label = dynamic_cast<ui::TLabel*>(&control)) {
    ApplyTo(entry, global, screenFactor, *label, down);
  } else if (auto* standard = dynamic_cast<ui::TStdControl*>(&control)) {
    ApplyTo(entry, global, screenFactor, *standard, down);
  }
}

void ApplyLanguageTexts(ui::TForm& form, const LanguageTexts& texts, const DisplayState& state,
                        double screenFactor) {
  ForEachShownText(form, texts, state,
                   [&](const PanelTextEntry& entry, ui::TControl& control, const PanelTextKey& key) {
                     const bool down = key.downWhen && key.downWhen(state);
                     ApplyLanguageText(entry, texts.global, screenFactor, control, down);
                   });
  if (auto* bevel2 = Find<ui::TBevel>(form, L"Bevel2"); bevel2 && bevel2->Visible()) LayOutPageLabelRow(form);
  ShowPresetName(form, texts, state.eqPreset);
  ShowNumber(form, L"MicValueLabel", state.micGain);
  ShowNumber(form, L"ENCValueLabel", state.encLevel);
  ApplyMenuCaptions(form, texts);
}

void LayOutPageLabelRow(ui::TForm& form) {
  static const wchar_t* const kRow[] = {
      L"PageEQLabel",         L"Bevel2", L"PageEffectLabel", L"Bevel3", L"PageMicLabel",      L"Bevel4",
      L"PageVirtual7p1Label", L"Bevel5", L"PageENCLabel",    L"Bevel6", L"PageVMEffectLabel", L"Bevel7",
      L"PageLEDLabel",
  };
  ui::TControl* controls[std::size(kRow)];
  for (size_t i = 0; i < std::size(kRow); ++i) {
    controls[i] = Find<ui::TControl>(form, kRow[i]);
    if (!controls[i]) return;
  }
  const int top = controls[1]->Top();
  for (size_t i = 1; i + 1 < std::size(kRow); i += 2) {
    const ui::TControl& before = *controls[i - 1];
    ui::TControl& line = *controls[i];
    ui::TControl& label = *controls[i + 1];
    line.SetBounds(before.Left() + before.Width(), top, line.Width(), line.Height());
    const int gap = std::wstring_view(kRow[i + 1]) == L"PageENCLabel" ? 10 : 5;
    label.SetLeft(line.Left() + line.Width() + gap);
  }
}

void ShowLanguageLabelsOnPage(ui::TForm& form, const LanguageTexts& texts, const DisplayState& state,
                              int page, bool ledSettingsArePage) {
  const int ledTestPage = page == kLedPage && ledSettingsArePage ? kLedPage : kEqualizerPage;
  ForEachShownText(form, texts, state,
                   [&](const PanelTextEntry& entry, ui::TControl& control, const PanelTextKey& key) {
                     const int testPage = key.defaultPage == kLedPage ? ledTestPage : page;
                     control.SetVisible(IsShownOnPage(entry.text, entry.page, testPage));
                   });
}

}  // namespace panel
