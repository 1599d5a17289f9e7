#include "tests/panel/sound_page_fixture.h"

#include <sstream>

#include "panel/core/device_sdk.h"
#include "tests/panel/sdk_on_machine.h"
#include "ui/graphic_controls.h"

namespace test {
namespace {

template <class Control>
Control* AddControl(ui::TForm& form, int tag, int top, int height) {
  auto* control = new Control(&form);
  control->SetParent(&form);
  control->SetTag(tag);
  control->SetBounds(0, top, 40, height);
  return control;
}

}  // namespace

PageWindow::PageWindow(ui::TApplication& app) : form_(new ui::TForm(&app)) {
  skin_.numbers.eqSlider = {130, 120};
  for (int band = 0; band < panel::kEqBands; ++band) {
    AddControl<ui::TImage>(*form_, panel::kEqFirstBarDownTag + band, 130, 140);
    AddControl<ui::TImage>(*form_, panel::kEqFirstSliderTag + band, 190, 20);
    AddControl<ui::TLabel>(*form_, panel::kEqFirstSliderTag + band, 110, 16);
  }
}

ui::TImage* PageWindow::FindImageByTag(int tag) const { return ui::FindLastByTag<ui::TImage>(*form_, tag); }
ui::TLabel* PageWindow::FindLabelByTag(int tag) const { return ui::FindLastByTag<ui::TLabel>(*form_, tag); }

SoundPageTest::SoundPageTest() {
  EXPECT_EQ(LoadSdkOnMachine(machine_), 0);
  EXPECT_EQ(panel::DeviceSdk().fnDLLKV_SetActive_Device(0x7A3C, 0x721F), 0);
  equalizer.InitEqDefaults();
}

void SoundPageTest::Device(const std::vector<std::string>& args) {
  std::vector<std::string> command = {"device"};
  command.insert(command.end(), args.begin(), args.end());
  const ToolResult result = RunKvmachineOn(machine_.Root(), command);
  ASSERT_EQ(result.exitCode, 0) << result.err;
}

std::string SoundPageTest::DumpLine(const std::string& prefix) {
  std::istringstream dump(RunKvmachineOn(machine_.Root(), {"device", "dump"}).out);
  for (std::string line; std::getline(dump, line);) {
    const size_t start = line.find_first_not_of(' ');
    if (start != std::string::npos && line.compare(start, prefix.size(), prefix) == 0) return line.substr(start);
  }
  return "";
}

}  // namespace test
