/*
 * Fills the page window's form with the icons, labels, check box, timers and media player of the
 * virtual 7.1 page, under fixed names and tags. Tests move the speaker icons with PlaceIcons, run
 * a step of the page, then read the result in two ways: IconPositions takes pixels from the
 * controls, and ChipSpeakers parses the dump line for what reached the chip. Both can differ from
 * the polar state the page holds, which has to be taken from the icons again after a move.
 */
#include "tests/panel/virtual71_fixture.h"

#include <sstream>

#include "ui/graphic_controls.h"
#include "ui/media_player.h"
#include "ui/std_controls.h"

namespace test {
namespace {

template <class Control>
Control* Add(ui::TForm& form, const wchar_t* name, int tag, int left, int top, int size) {
  auto* control = new Control(&form);
  control->SetParent(&form);
  control->SetName(name);
  control->SetTag(tag);
  control->SetBounds(left, top, size, size);
  return control;
}

}  // namespace

Virtual71Test::Virtual71Test() {
  ui::TForm& form = window.Form();
  const wchar_t* icons[] = {L"VirtualLImage",  L"VirtualRImage",  L"VirtualCImage",  L"VirtualSUBImage",
                            L"VirtualLSImage", L"VirtualRSImage", L"VirtualLBImage", L"VirtualRBImage"};
  // The array order is the channel order: k picks both the name and the tag, so entry 0 is L and
  // entry 7 is RB. Every icon starts with its top left corner on the centre, (470, 250).
  for (int k = 0; k < panel::kSpeakerChannels; ++k)
    Add<ui::TImage>(form, icons[k], panel::kFirstSpeakerIconTag + k, kCx, kCy, 40);
  Add<ui::TImage>(form, L"VirtualPicImage", 0, 330, 110, 320);
  Add<ui::TImage>(form, L"BeeImage", 0, kCx, kCy, 24)->Hide();
  Add<ui::TImage>(form, L"VirtualEnableImage", panel::kVirtual71EnableTag, 244, 66, 28);
  Add<ui::TLabel>(form, L"VirtualENLabel", panel::kVirtual71EnableTag, 275, 72, 16);
  Add<ui::TImage>(form, L"VirtualClockwiseImage", panel::kRotateCwTag, 204, 446, 32);
  Add<ui::TImage>(form, L"VirtualCounterclockwiseImage", panel::kRotateCcwTag, 348, 446, 32);
  Add<ui::TImage>(form, L"EQ3DENImage", 8, 600, 400, 28);
  Add<ui::TLabel>(form, L"EQ3DENLabel", 8, 600, 406, 16);
  Add<ui::TCheckBox>(form, L"BeeCheckBox", 0, 700, 440, 17);
  for (const wchar_t* name : {L"Timer", L"BeeTimer", L"BeePlayTimer"}) {
    auto* component = new ui::TTimer(&form);
    component->SetName(name);
    // Compares the text, where == on two wchar_t pointers would compare addresses.
    if (std::wstring_view(name) == L"Timer") timer = component;
  }
  (new ui::TMediaPlayer(&form))->SetName(L"MediaPlayer");
}

void Virtual71Test::PlaceIcons(const std::array<std::pair<int, int>, panel::kSpeakerChannels>& offsets) {
  for (int k = 0; k < panel::kSpeakerChannels; ++k)
    virtual71.Icon(k)->SetBounds(kCx + offsets[k].first, kCy + offsets[k].second, 40, 40);
  // Has to come after the moves, as it takes the icons where they now stand.
  virtual71.TakeIconPositions();
}

std::array<panel::IconPosition, panel::kSpeakerChannels> Virtual71Test::IconPositions() const {
  std::array<panel::IconPosition, panel::kSpeakerChannels> positions;
  for (int k = 0; k < panel::kSpeakerChannels; ++k)
    positions[k] = {virtual71.Icon(k)->Left(), virtual71.Icon(k)->Top()};
  return positions;
}

// "sdk speakers L 0.5/1.25 R ..."
std::map<std::string, std::pair<float, float>> Virtual71Test::ChipSpeakers() {
  std::istringstream line(DumpLine("sdk speakers").substr(std::string("sdk speakers").size()));
  std::map<std::string, std::pair<float, float>> speakers;
  std::string channel, pair;
  // Nothing after the prefix gives an empty map; "L 0.5/1.25" becomes L with {0.5, 1.25}.
  while (line >> channel >> pair) {
    const size_t slash = pair.find('/');
    speakers[channel] = {std::stof(pair.substr(0, slash)), std::stof(pair.substr(slash + 1))};
  }
  return speakers;
}

}  // namespace test
