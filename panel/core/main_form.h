// TAudioMainForm: the control panel's window. It owns the panel's state (the
// package configuration, the skin and the language in use, the page, the
// active device) and routes every event: device notifications and Timer1 to
// the device activation, clicks by the controls' tags to the feature that
// owns them, the tray icon and its menus to the skin, language and plugin
// menus. The sound pages, the profiles and the lighting join at the steps of
// FeatureSteps.
#pragma once

#include <memory>
#include <string>

#include "common/package_config.h"
#include "panel/core/device_activation.h"
#include "panel/core/device_host.h"
#include "panel/core/feature_steps.h"
#include "panel/core/plugin_menu.h"
#include "panel/look/display_state.h"
#include "panel/look/languages.h"
#include "panel/look/skin_engine.h"
#include "panel/sound/sound_window.h"
#include "platform/devices.h"
#include "ui/forms.h"
#include "ui/graphic_controls.h"
#include "ui/menus.h"
#include "ui/timer.h"
#include "ui/tray_icon.h"

namespace panel {

// [Version], [Mic] and [DefaultSet] keys, read once at start.
struct StartupKeys {
  bool oldVersion = false;
  int defaultIni = 0;
  int micMonitor = 1;
  float v7ch1Scalar = 2.0f;
  int encButtonMode = 0;
  int encGpio = 0;
  int exclusive3DV71 = 0;
  int bee = 0;  // [Version] Bee: 1 offers the Bee test
};

class TAudioMainForm : public ui::TForm,
                       private DeviceHost,
                       private LanguageWindow,
                       private SkinWindowHooks,
                       private SoundWindow {
 public:
  // Builds the window from `formText` and starts the panel in its fixed
  // order. When the device library cannot be loaded the window posts itself
  // the quit message and does nothing more.
  TAudioMainForm(ui::TComponent* owner, const std::string& formText);
  ~TAudioMainForm() override;
  const wchar_t* ClassName() const override { return L"TAudioMainForm"; }

  // Event handlers the form file names.
  void FormCreate(ui::TObject* sender);
  void FormActivate(ui::TObject* sender);
  void FormDestroy(ui::TObject* sender);
  void FormMouseDown(ui::TObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x, int y);
  void OnImageMouseDown(ui::TObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x, int y);
  void OnImageMouseUp(ui::TObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x, int y);
  void OnLabelMouseDown(ui::TObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x, int y);
  void OnLabelMouseUp(ui::TObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x, int y);
  void OnLabelPageMouseDown(ui::TObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x,
                            int y);
  void CloseImageClick(ui::TObject* sender);
  void MinimizeImageClick(ui::TObject* sender);
  void CloseMenuClick(ui::TObject* sender);
  void TimerTimer(ui::TObject* sender);
  void Timer1Timer(ui::TObject* sender);
  void CTrayIconRestore(ui::TObject* sender);
  void PluginMenuClick(ui::TObject* sender);
  void SkinMenuClick(ui::TObject* sender);
  // The LED page's tab picture and its label.
  void PageLEDClick(ui::TObject* sender);
  void PageLEDLabelClick(ui::TObject* sender);

  // The page rule for `page` over every skinned control and language label.
  void ShowPage(int page) override;
  // The tab pictures for tab number `tab` (1, 3, 4, 5, 204, 205, 206; tab 2,
  // the 3D page's, is never drawn as selected).
  void SelectTab(int tab);
  // The last image, or label, of the component list with that tag.
  ui::TImage* FindImageByTag(int tag) const override;
  ui::TLabel* FindLabelByTag(int tag) const override;

  const DisplayState& State() const { return state_; }
  // 1: the LED settings are a page of this window (the skin's choice, or the last profile's).
  int LedPageMode() const { return features_.LedPageMode(); }
  // nullptr when the device library could not be loaded.
  const DeviceActivation* Device() const { return device_.get(); }

 protected:
  void WndProc(ui::TMessage& message) override;

 private:
  // Construction (main_form.cpp).
  void RegisterHandlers();
  void FindComponents();
  bool LoadDeviceLibrary();
  void RegisterMessages();
  void ReadStartupKeys();
  void PrepareDeviceAtStart();
  void SetUpIcons();  // main_form_tray.cpp
  void BuildMenus();

  // Mouse (main_form_mouse.cpp).
  bool NeedsActiveDevice(int tag) const;
  void WarnNoDevice() override;
  void WarnFeatureUnavailable() override;
  void ShowButtonPicture(int tag, bool down);
  void SwitchPage(int tag);
  void WriteLedButton(bool pressed);
  bool LedDialogOpen() const override;
  void ShowLedDialog();
  void ShowAboutWindow();

  // The skin and the language on the window (main_form_look.cpp).
  void ShowSkinEntry(const wchar_t* section, const std::wstring& key, const wchar_t* control);
  void ShowTabs(int page);
  void ColorLabel(ui::TLabel& label, bool down);
  void ApplyLanguageTexts() override;

  // DeviceHost.
  void ShowDeviceState(bool active) override;
  void ShowPageControls() override { ShowPage(state_.page); }
  bool LedSwitchOn() const override { return state_.ledOn; }
  // LanguageWindow.
  const DisplayState& Display() const override { return state_; }
  void SaveUserChoices(const std::wstring& languageName) override;
  void ReapplyEqualizer() override { features_.ReapplyEqualizer(); }
  void Reapply3D() override { features_.Reapply3D(); }
  void ShowFeatureSwitchesOff() override { features_.ShowSoundSwitchesOff(); }
  bool PrepareMicrophoneMonitor(WORD vendorId, WORD productId) override {
    return features_.PrepareMicrophoneMonitor(vendorId, productId);
  }
  void ResetMicrophoneSwitches() override { features_.ResetMicrophoneSwitches(); }
  void ReleaseCaptureEndpoint() override { features_.ReleaseCaptureEndpoint(); }
  void ForgetCaptureDevice() override { features_.ForgetCaptureDevice(); }
  void RefreshNoiseCancellation() override { features_.RefreshNoiseCancellation(); }
  bool NoiseCancellationAvailable() override { return features_.NoiseCancellationAvailable(); }
  void RefreshVoiceMagic() override { features_.RefreshVoiceMagic(); }
  // Reports reach the button's reaction only once the button is armed.
  int SendEncButton(const ButtonReport& report) override {
    return device_ && device_->EncButtonArmed() ? features_.SendEncButton(report) : 0;
  }
  void ChooseVirtual71Target() override { features_.ChooseVirtual71Target(); }
  void SendVirtual71Target() override { features_.SendVirtual71Target(); }
  void InitializeLighting() override { features_.InitializeLighting(); }
  void ForgetLightingThread() override { features_.ForgetLightingThread(); }
  // SkinWindowHooks.
  void RefreshFeatureDisplays() override { features_.RefreshDisplays(); }
  void RescaleSpeakers(double factor) override { features_.RescaleSpeakers(factor); }
  void SkinLoaded(const SkinNumbers& numbers) override { features_.TakeSkinLighting(numbers); }
  void RefreshLedPage() override { features_.RefreshLedPictures(); }
  std::array<ui::TColor, kSwatchKeys.size()> SwatchColours() override { return features_.SwatchColours(); }
  // SoundWindow.
  ui::TForm& Form() override { return *this; }
  DisplayState& Shown() override { return state_; }
  void ShowSwitch(std::wstring_view imageControl) override;
  void ShowPresetName() override;
  void ShowCurrentPage() override { ShowPage(state_.page); }
  void SetLedSwitch(bool on) override;
  const SkinSettings& Skin() const override { return skin_->Settings(); }
  const SkinFolders& SkinFolder() const override { return skin_->Folders(); }
  bool DeviceActive() const override { return device_ && device_->DeviceActive(); }
  bool DeviceSync() const override { return device_ && device_->DeviceSync(); }
  void StopDeviceSync() override {
    if (device_) device_->StopSync();
  }
  WORD VendorId() const override { return device_ ? device_->ActiveVendorId() : kDefaultVendorId; }
  WORD ProductId() const override { return device_ ? device_->ActiveProductId() : kDefaultProductId; }

  PackageConfig config_;
  std::wstring programFolder_;
  std::wstring configFile_;
  std::wstring perUserConfig_;
  UINT exitMessage_ = 0;
  UINT effectExitMessage_ = 0;
  UINT resumeMessage_ = 0;
  int osClass_ = 0;
  bool activated_ = false;
  bool destroyed_ = false;
  std::wstring installFolderName_;
  DisplayState state_;
  FeatureSteps features_{static_cast<SoundWindow&>(*this)};
  std::unique_ptr<SkinEngine> skin_;
  std::unique_ptr<Languages> languages_;
  std::unique_ptr<DeviceActivation> device_;
  HDEVNOTIFY deviceNotification_ = nullptr;
  PluginPlaces plugins_;
  int pluginCount_ = 0;

  ui::TTimer* timer_ = nullptr;
  ui::TTimer* timer1_ = nullptr;
  ui::TTrayIcon* trayIcon_ = nullptr;
  ui::TMenuItem* languageMenu_ = nullptr;
  ui::TMenuItem* skinMenu_ = nullptr;
  ui::TMenuItem* modeMenu_ = nullptr;

  StartupKeys keys_;
};

}  // namespace panel
