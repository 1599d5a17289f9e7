// Virtual 7.1's RESET and start-up arrangement: the default profile's
// positions when the package uses it, the default circle otherwise.
#include <optional>

#include "panel/look/skin_folders.h"
#include "panel/profile/profile_number.h"
#include "panel/sound/profile_fields.h"
#include "panel/sound/virtual71.h"

namespace panel {
namespace {

// The profile's keys, by channel.
constexpr const wchar_t* kProfileKeys[kSpeakerChannels] = {L"L", L"R", L"C", L"SUB", L"LS", L"RS", L"LB", L"RB"};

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
        SpeakerPosition(ReadProfileText(profile, L"Virtual7ch1", kProfileKeys[k]));
    ui::TImage* icon = Icon(k);
    if (position && icon) MoveIcon(*icon, *position);
  }
}

}  // namespace panel
