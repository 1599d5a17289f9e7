// Virtual 7.1's RESET and start-up arrangement: the default profile's
// positions when the package uses it, the default circle otherwise.
#include <optional>

#include "panel/look/skin_folders.h"
#include "panel/look/split_items.h"
#include "panel/profile/profile_number.h"
#include "panel/sound/virtual71.h"

namespace panel {
namespace {

// The profile's keys, by channel.
constexpr const wchar_t* kProfileKeys[kSpeakerChannels] = {L"L", L"R", L"C", L"SUB", L"LS", L"RS", L"LB", L"RB"};

// "left,top"; anything else gives no position.
std::optional<IconPosition> ProfilePosition(const std::wstring& value) {
  const std::vector<std::wstring> items = SplitItems(value);
  if (items.size() != 2) return std::nullopt;
  const std::optional<int> left = ProfileNumber(items[0]);
  const std::optional<int> top = ProfileNumber(items[1]);
  if (!left || !top) return std::nullopt;
  return IconPosition{*left, *top};
}

}  // namespace

void Virtual71::LayoutVirtual71() {
  if (settings_.defaultIni == 1) {
    PlaceIconsFrom(PerUserFilePath(settings_.installFolderName, L"DefaultProfile.ini"));
  } else {
    const auto layout = DefaultSpeakerLayout(Circle());
    for (int k = 0; k < kSpeakerChannels; ++k)
      if (ui::TImage* icon = Icon(k)) MoveIcon(*icon, layout[k]);
  }
  ShowEnable();
  ComputeSpeakerPolar(true);
  SendVirtual71();
}

// An icon whose entry is missing or not two numbers stays where it is.
void Virtual71::PlaceIconsFrom(const std::wstring& profile) {
  for (int k = 0; k < kSpeakerChannels; ++k) {
    const std::optional<IconPosition> position =
        ProfilePosition(ReadProfileText(profile, L"Virtual7ch1", kProfileKeys[k]));
    ui::TImage* icon = Icon(k);
    if (position && icon) MoveIcon(*icon, *position);
  }
}

}  // namespace panel
