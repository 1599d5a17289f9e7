// A full repaint of the panel's main window as it comes up on a 1920x1080
// screen: the real form file with the installed package's default skin and
// English texts, applied by the panel's own skin and language code in the
// folder it picks for that screen, rendered by the Qt renderer, for each of
// the eight pages. Goal: a median under 4 ms. And what one tick of the
// turning virtual 7.1 speakers costs the window: the eight icons moved and
// the parts of the window they uncover and cover painted again.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "base/clock.h"
#include "base/text.h"
#include "common/package_config.h"
#include "panel/core/device_state_display.h"
#include "panel/core/os_class.h"
#include "panel/look/languages.h"
#include "panel/look/skin_apply.h"
#include "panel/look/skin_engine.h"
#include "tests/support/test_machine.h"
#include "ui/application.h"
#include "ui/form_loader.h"
#include "ui/graphic_controls.h"
#include "ui/qt/form_window.h"
#include "ui/qt/qt_backend.h"

namespace {

namespace fs = std::filesystem;

const char kInstallFolder[] = "Program Files (x86)/KVN 72xx Audio";
const wchar_t kProgram[] = L"C:\\Program Files (x86)\\KVN 72xx Audio\\kvpanel.exe";

// The main window's form file without its window class: every handler the
// file names is accepted and does nothing, since only painting is measured.
class TPaintedForm : public ui::TForm {
 public:
  TPaintedForm(ui::TComponent* owner, const fs::path& file) : TForm(owner) {
    AcceptHandlersOf(nlohmann::json::parse(std::ifstream(file)));
    ui::LoadForm(*this, file);
  }
  const wchar_t* ClassName() const override { return L"TAudioMainForm"; }

 private:
  void AcceptHandlersOf(const nlohmann::json& object) {
    if (object.contains("events")) {
      for (const auto& [event, handler] : object["events"].items()) {
        const std::wstring name = base::Utf8ToWide(handler.get<std::string>());
        if (event == "OnMouseDown" || event == "OnMouseUp")
          RegisterHandler(name,
                          ui::TMouseEvent([](ui::TObject*, ui::TMouseButton, ui::TShiftState, int, int) {}));
        else if (event == "OnMouseMove")
          RegisterHandler(name, ui::TMouseMoveEvent([](ui::TObject*, ui::TShiftState, int, int) {}));
        else
          RegisterHandler(name, ui::TNotifyEvent([](ui::TObject*) {}));
      }
    }
    for (const char* children : {"components", "items"}) {
      if (object.contains(children)) {
        for (const auto& child : object[children]) AcceptHandlersOf(child);
      }
    }
  }
};

// The window's side of the skin and the languages, in the order of the
// window's construction: the texts, the skin, the device shown as found,
// and the page switch.
class LookedWindow : public panel::SkinWindowHooks, public panel::LanguageWindow {
 public:
  LookedWindow(ui::TForm& form, const PackageConfig& config) : skin_(form, config, *this) {
    skin_.Begin();
    // The user's language as an English installation leaves it.
    languages_.emplace(form, config, *this, skin_.ResolutionFolder(), L"English", panel::GetOsClass());
    languages_->LoadLanguage(languages_->LanguageName());
    languages_->ApplyLanguageTexts(state_);
    skin_.ApplyStartRegion();
    skin_.LoadAndApply(state_);
    languages_->ApplyLanguageTexts(state_);
    ShowDeviceActive(form);
  }
  const panel::DisplayState& Display() const override { return state_; }
  void ShowPage(int page) override {
    state_.page = page;
    skin_.ShowPage(state_, skin_.Numbers().ledPageMode);
    languages_->ShowLabelsOnPage(state_, page, skin_.Numbers().ledPageMode == 1);
  }
  void SaveUserChoices(const std::wstring&) override {}
  const std::wstring& SkinName() const { return skin_.SkinName(); }

 private:
  // The headset's pictures and caption as the window shows a device found.
  void ShowDeviceActive(ui::TForm& form) {
    state_.deviceActive = true;
    const panel::DeviceStateDisplay shown = panel::DeviceStateShown(true);
    panel::ApplySkinImage(skin_.Settings().Entry(L"Main", shown.deviceInEntry),
                          ui::FormComponent<ui::TImage>(form, L"DeviceInImage"), skin_.Folders());
    panel::ApplySkinImage(skin_.Settings().Entry(L"Main", shown.deviceOutEntry),
                          ui::FormComponent<ui::TImage>(form, L"DeviceOutImage"), skin_.Folders());
    languages_->ApplyText(shown.labelText, ui::FormComponent<ui::TLabel>(form, L"DeviceActiveLabel"), false);
  }

  panel::DisplayState state_;
  panel::SkinEngine skin_;
  std::optional<panel::Languages> languages_;
};

// The package's skins, language files and configuration where the setup
// program puts them.
void InstallLook(const test::TestMachine& machine) {
  const fs::path package = KV_PACKAGE_DIR;
  const fs::path folder = machine.DriveC() / kInstallFolder;
  fs::create_directories(folder);
  fs::copy(package / "Skin", folder / "Skin", fs::copy_options::recursive);
  fs::copy(package / "Language", folder / "Language", fs::copy_options::recursive);
  fs::copy(package / "AudioConfig.cfg", folder / "AudioConfig.cfg");
}

void BM_MainFormFullRepaint(benchmark::State& state) {
  auto spec = *platform::OsPreset("win10-x64");
  spec.screenWidth = 1920;
  spec.screenHeight = 1080;
  test::TestMachine machine(spec);
  InstallLook(machine);
  PackageConfig config;
  ReadPackageConfig(L"AudioConfig.cfg", kProgram, config);

  base::ManualClock clock;
  ui::TApplication app(clock);
  ui::qt::QtBackend backend(app, false);
  auto* form = new TPaintedForm(&app, fs::path(KV_SOURCE_DIR) / "forms/panel/TAudioMainForm.json");
  LookedWindow window(*form, config);
  window.ShowPage(static_cast<int>(state.range(0)));
  form->Show();
  auto* peer = dynamic_cast<ui::qt::FormWindow*>(form->Peer());
  const QImage first = peer->Render();  // decodes the pictures once, as the first paint does
  for (auto _ : state) {
    QImage image = peer->Render();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.SetLabel(base::WideToUtf8(window.SkinName()) + " " + std::to_string(first.width()) + "x" +
                 std::to_string(first.height()));
  form->Hide();
}
// The main window on the screen, its page shown, as a person sees it.
struct ShownMainForm {
  explicit ShownMainForm(int page) : machine(Screen1920x1080()), app(clock), backend(app, false) {
    InstallLook(machine);
    ReadPackageConfig(L"AudioConfig.cfg", kProgram, config);
    form = new TPaintedForm(&app, fs::path(KV_SOURCE_DIR) / "forms/panel/TAudioMainForm.json");
    window.emplace(*form, config);
    window->ShowPage(page);
    form->Show();
    QCoreApplication::processEvents();  // the first paint decodes the pictures
  }
  ~ShownMainForm() { form->Hide(); }
  static platform::MachineSpec Screen1920x1080() {
    auto spec = *platform::OsPreset("win10-x64");
    spec.screenWidth = 1920;
    spec.screenHeight = 1080;
    return spec;
  }

  test::TestMachine machine;
  PackageConfig config;
  base::ManualClock clock;
  ui::TApplication app;
  ui::qt::QtBackend backend;
  TPaintedForm* form = nullptr;
  std::optional<LookedWindow> window;
};

constexpr const wchar_t* kSpeakerIcons[] = {L"VirtualLImage",   L"VirtualRImage",  L"VirtualCImage",
                                            L"VirtualSUBImage", L"VirtualLSImage", L"VirtualRSImage",
                                            L"VirtualLBImage",  L"VirtualRBImage"};

// Each tick moves every icon two pixels, as a degree of rotation does at
// the circle's edge, back and forth; the window paints what changed.
void BM_SpeakerTickRepaint(benchmark::State& state) {
  ShownMainForm shown(4);
  std::vector<ui::TImage*> icons;
  for (const wchar_t* name : kSpeakerIcons)
    icons.push_back(&ui::FormComponent<ui::TImage>(*shown.form, name));
  int step = 2;
  for (auto _ : state) {
    for (ui::TImage* icon : icons) icon->SetBounds(icon->Left() + step, icon->Top() - step, 40, 40);
    step = -step;
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_SpeakerTickRepaint)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

BENCHMARK(BM_MainFormFullRepaint)
    ->ArgName("page")
    ->DenseRange(1, 8)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
