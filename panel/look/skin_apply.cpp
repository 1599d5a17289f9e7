/*
 * Turns the window's state and the loaded skin into what the main window shows. For a control, the
 * state selects a key name, the key's index in the key table selects the skin's entry, and that
 * entry is put on the image. An empty key or an entry without a file ends as a hidden control.
 * Window sizing reads the picture already loaded into MainFormImage, so pictures are applied
 * before the shape. Separator lines and swatches follow the skin's numbers through calls of their
 * own.
 */
#include "panel/look/skin_apply.h"

#include <functional>
#include <map>
#include <set>

#include "base/text.h"
#include "panel/look/skin_keys.h"
#include "platform/files.h"
#include "ui/region.h"
#include "ui/sysutils.h"

namespace panel {
namespace {

using Condition = std::function<bool(const DisplayState&)>;

// The push buttons that show their Down entry while a switch of the state
// is on, by control.
const std::map<std::wstring, Condition, std::less<>>& DownConditions() {
  // Built on the first call and kept. The std::less<> comparison lets ChosenKey look up a
  // string_view without making a string of it.
  static const std::map<std::wstring, Condition, std::less<>> conditions = [] {
    std::map<std::wstring, Condition, std::less<>> c = {
        {L"LEDImage", [](const DisplayState& s) { return s.ledOn; }},
        {L"EQEQENImage", [](const DisplayState& s) { return s.eqOn; }},
        {L"EQ3DENImage", [](const DisplayState& s) { return s.d3On; }},
        {L"D33DENImage", [](const DisplayState& s) { return s.d3On; }},
        {L"D3FBMImage", [](const DisplayState& s) { return s.fbmOn; }},
        {L"MicBoostImage", [](const DisplayState& s) { return s.micBoost; }},
        {L"MicMuteImage", [](const DisplayState& s) { return s.micMute; }},
        {L"MicMonitorImage", [](const DisplayState& s) { return s.micMonitor; }},
        {L"VirtualEnableImage", [](const DisplayState& s) { return s.virtualOn; }},
        {L"VirtualClockwiseImage", [](const DisplayState& s) { return s.clockwiseHeld; }},
        {L"VirtualCounterclockwiseImage", [](const DisplayState& s) { return s.counterclockwiseHeld; }},
        {L"VirtualEnlargeImage", [](const DisplayState& s) { return s.enlargeHeld; }},
        {L"VirtualNarrowImage", [](const DisplayState& s) { return s.narrowHeld; }},
        {L"ENCFunctionImage", [](const DisplayState& s) { return s.encOn; }},
        {L"VMFunctionImage", [](const DisplayState& s) { return s.vmOn; }},
    };
    for (int preset = 1; preset <= 4; ++preset) {
      // The number is captured by value because the function outlives the loop variable.
      c[L"EQS" + std::to_wstring(preset) + L"Image"] = [preset](const DisplayState& s) {
        return s.eqPreset == preset;
      };
    }
    // By tag (16 to 20); the buttons of tags 18 and 20 are named the other way round.
    const wchar_t* buttons[] = {L"Non", L"Theater", L"StoneGallery", L"Livingroom", L"Bathroom"};
    for (int effect = 1; effect <= 5; ++effect) {
      c[std::wstring(L"EffectButton") + buttons[effect - 1] + L"Image"] = [effect](const DisplayState& s) {
        return s.effect == effect;
      };
    }
    const wchar_t* voices[] = {L"None", L"1", L"2", L"3", L"4"};
    // Modes count from 0, so they index the names directly: mode 0 belongs to VMEffectNoneImage,
    // mode 3 to VMEffect3Image.
    for (int mode = 0; mode <= 4; ++mode) {
      c[std::wstring(L"VMEffect") + voices[mode] + L"Image"] = [mode](const DisplayState& s) {
        return s.vmMode == mode;
      };
    }
    const std::pair<const wchar_t*, int> pages[] = {{L"PageEQImage", kEqualizerPage},
                                                    {L"PageEffectImage", kEffectPage},
                                                    {L"PageMicImage", kMicrophonePage},
                                                    {L"PageVirtual7p1Image", kVirtual71Page},
                                                    {L"PageLEDImage", kLedPage},
                                                    {L"PageENCImage", kEncPage},
                                                    {L"PageVMEffectImage", kVoiceMagicPage}};
    for (const auto& [control, page] : pages) {
      // The page is copied into the function, since the loop's binding refers to the local array,
      // which is gone once the map is built.
      c[control] = [page = page](const DisplayState& s) { return s.page == page; };
    }
    return c;
  }();
  return conditions;
}

// The keys that drive `control`, in table order (the About window's logo
// is not the main window's).
std::vector<const SkinImageKey*> KeysOf(std::wstring_view control) {
  // The pointers lead into the key table itself, which must not change or move while they are in
  // use.
  std::vector<const SkinImageKey*> keys;
  for (const SkinImageKey& key : SkinImageKeys()) {
    if (!key.aboutWindow && key.control == control) keys.push_back(&key);
  }
  return keys;
}

bool IsDownKey(const std::wstring& key) { return key.ends_with(L"Down") || key.ends_with(L"DownImage"); }

// The key `control` shows in `state`; empty for none.
std::wstring ChosenKey(std::wstring_view control, const DisplayState& state) {
  // On page 5, for instance, the key is empty, ChooseSkinEntry then returns an empty entry, and
  // ApplySkinImage hides the control.
  if (control == L"MainLeftImage") {
    return state.page >= 1 && state.page <= 4 ? L"MainLeftImage" + std::to_wstring(state.page) : L"";
  }
  if (control == L"EffectPicImage") {
    // The order differs from the button table's: effect 3 picks EffectPicBathroomImage here, while
    // it puts EffectButtonStoneGalleryImage down there. Numbers outside 1 to 5 become 1, which
    // keeps the array index in range.
    const wchar_t* effects[] = {L"Non", L"Theater", L"Bathroom", L"Livingroom", L"StoneGallery"};
    const int effect = state.effect >= 1 && state.effect <= 5 ? state.effect : 1;
    return std::wstring(L"EffectPic") + effects[effect - 1] + L"Image";
  }
  if (control == L"D3AlphaImage" || control == L"D3BetaImage") {
    const int mode = control == L"D3AlphaImage" ? state.alphaMode : state.betaMode;
    const wchar_t* link = mode == 1 ? L"Dep" : mode == 2 ? L"Inv" : L"Indep";
    // Cuts the five letters of "Image" and puts the link before them again: D3AlphaImage in mode 1
    // gives D3AlphaDepImage. Modes other than 1 and 2 count as Indep.
    return std::wstring(control.substr(0, control.size() - 5)) + link + L"Image";
  }
  const std::vector<const SkinImageKey*> keys = KeysOf(control);
  if (keys.empty()) return L"";
  const auto condition = DownConditions().find(control);
  // A control without a condition is never down, so it looks for an Up key whatever the state is.
  const bool down = condition != DownConditions().end() && condition->second(state);
  for (const SkinImageKey* key : keys) {
    if (IsDownKey(key->key) == down) return key->key;
  }
  // No key of the wanted kind exists, such as a button with only an Up key while its switch is on.
  // The first key then stands in, so the lookup still yields an entry.
  return keys.front()->key;
}

// SkinnedControls leaves these out, so applying a skin does not overwrite what their owners have
// shown on them.
const std::set<std::wstring, std::less<>>& OwnerAppliedControls() {
  static const std::set<std::wstring, std::less<>> controls = {
      L"DeviceInImage",       L"DeviceOutImage",        L"EffectNonImage",         L"EffectTheaterImage",
      L"EffectBathroomImage", L"EffectLivingroomImage", L"EffectStoneGalleryImage"};
  return controls;
}

// Values outside 2 to 6 give a circle, so a number the skin file gets wrong still has a shape.
ui::TShapeType SwatchShape(int shape) {
  switch (shape) {
    case 2:
      return ui::TShapeType::stEllipse;
    case 3:
      return ui::TShapeType::stRectangle;
    case 4:
      return ui::TShapeType::stRoundRect;
    case 5:
      return ui::TShapeType::stRoundSquare;
    case 6:
      return ui::TShapeType::stSquare;
    default:
      return ui::TShapeType::stCircle;
  }
}

// Gives nullptr both for a missing name and for a component of another class, so one test lets
// callers skip either.
template <class T>
T* Find(const ui::TForm& form, std::wstring_view name) {
  return dynamic_cast<T*>(form.FindComponent(name));
}

// Takes the size of the loaded picture, not of the control, and sets the client area, so borders
// do not eat into it. Without a MainFormImage the window keeps its size.
void SizeToMainFormPicture(ui::TForm& form) {
  if (auto* main = Find<ui::TImage>(form, L"MainFormImage")) {
    form.SetClientWidth(main->Picture()->Width());
    form.SetClientHeight(main->Picture()->Height());
  }
}

}  // namespace

void ApplySkinImage(const SkinImageEntry& entry, ui::TImage& image, const SkinFolders& folders) {
  // Hiding leaves the old picture, place and size on the control; they count again only when an
  // entry with a file shows it.
  if (entry.fileName.empty()) {
    image.Hide();
    return;
  }
  image.Show();
  image.Picture()->LoadFromFile(folders.SkinFolder() + entry.fileName);
  if (entry.hasLeft) image.SetLeft(entry.left);
  if (entry.hasTop) image.SetTop(entry.top);
  // Automatic sizing is off before a size is set, so the picture cannot override it. With only a
  // width of 120 given, the width becomes 120 and the height stays as it is at this point.
  image.SetAutoSize(false);
  if (entry.hasWidth) image.SetWidth(entry.width);
  if (entry.hasHeight) image.SetHeight(entry.height);
  if (!entry.hasWidth && !entry.hasHeight) image.SetAutoSize(true);
}

const std::vector<std::wstring>& SkinnedControls() {
  // Collected once from the key table, so a control with an Up and a Down key is listed once, at
  // the place of its first key.
  static const std::vector<std::wstring> controls = [] {
    std::vector<std::wstring> list;
    std::set<std::wstring> seen;
    for (const SkinImageKey& key : SkinImageKeys()) {
      if (key.aboutWindow || key.section == L"LED" || OwnerAppliedControls().contains(key.control)) continue;
      if (seen.insert(key.control).second) list.push_back(key.control);
    }
    return list;
  }();
  return controls;
}

SkinImageEntry ChooseSkinEntry(const SkinSettings& skin, std::wstring_view control,
                               const DisplayState& state) {
  const std::wstring key = ChosenKey(control, state);
  if (key.empty()) return {};
  SkinImageEntry entry;
  const std::vector<SkinImageKey>& keys = SkinImageKeys();
  // keys[i] and skin.entries[i] belong together, so the table's order must match the loader's. The
  // second bound covers settings with fewer entries than keys. The search runs to the end, so the
  // last match wins.
  for (size_t i = 0; i < keys.size() && i < skin.entries.size(); ++i) {
    if (!keys[i].aboutWindow && keys[i].control == control && keys[i].key == key) entry = skin.entries[i];
  }
  if (control == L"MicProgressImage") {
    // The level bar starts empty; the microphone meter widens it.
    entry.width = 0;
    // Marking the width as given matters: without it, an entry with no height would switch
    // automatic sizing on and show the full bar.
    entry.hasWidth = true;
  }
  return entry;
}

// Controls the form lacks are skipped. A picture that fails to load ends the loop by its
// exception: controls before it have the new skin, those after it the old one, and the window's
// shape is untouched.
void ApplySkin(ui::TForm& form, const SkinSettings& skin, const DisplayState& state,
               const SkinFolders& folders, bool regionCut) {
  for (const std::wstring& control : SkinnedControls()) {
    if (auto* image = Find<ui::TImage>(form, control)) {
      ApplySkinImage(ChooseSkinEntry(skin, control, state), *image, folders);
    }
  }
  // Has to follow the loop, because both branches size the window by the MainFormImage picture
  // loaded there.
  if (regionCut) {
    ApplyWindowRegion(form, folders.RegionFile());
  } else {
    SizeToMainFormPicture(form);
  }
}

// The file is read and parsed before the form is touched, so either error leaves the window as it
// was.
void ApplyWindowRegion(ui::TForm& form, const std::wstring& path) {
  const std::optional<std::string> data = platform::ReadWholeFile(path);
  if (!data)
    throw ui::EFOpenError(L"Cannot open file \"" + path + L"\". The system cannot find the file specified");
  std::optional<ui::TRegion> region =
      ui::RegionFromData(reinterpret_cast<const uint8_t*>(data->data()), data->size());
  if (!region) throw ui::EFOpenError(L"Cannot open file \"" + path + L"\". It holds no window region");
  // The bounds are read before the region is moved into the form; afterwards they could no longer
  // be relied on.
  form.SetWidth(region->bounds.Right);
  form.SetHeight(region->bounds.Bottom);
  form.SetRegion(std::move(region));
  SizeToMainFormPicture(form);
}

void ApplyBevelLines(ui::TForm& form, const SkinNumbers& numbers) {
  for (int i = 2; i <= 7; ++i) {
    if (auto* bevel = Find<ui::TBevel>(form, L"Bevel" + std::to_wstring(i))) {
      bevel->SetVisible(i <= 4 ? numbers.bevelLine : numbers.bevelLine2);
    }
  }
}

// One index ties key, geometry and colour together, so the three must keep the same order. A
// swatch the skin gives no place keeps its earlier bounds, outline and colour.
void PlaceSwatches(ui::TForm& form, const SkinNumbers& numbers,
                   const std::array<ui::TColor, kSwatchKeys.size()>& slotColours) {
  for (size_t i = 0; i < kSwatchKeys.size(); ++i) {
    const SwatchGeometry& swatch = numbers.swatches[i];
    auto* shape = Find<ui::TShape>(form, kSwatchKeys[i]);
    if (!swatch.given || !shape) continue;
    shape->SetBounds(swatch.left, swatch.top, swatch.width, swatch.height);
    shape->SetShape(SwatchShape(swatch.shape));
    shape->Pen()->SetColor(ui::clBlack);
    shape->Brush()->SetColor(slotColours[i]);
  }
}

}  // namespace panel
