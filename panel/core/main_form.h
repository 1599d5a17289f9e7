// TAudioMainForm: the control panel's window. It owns the panel's state (the
// package configuration, the skin and the language in use, the page, the
// active device) and routes every event: device notifications and Timer1 to
// the device activation, clicks by the controls' tags to the feature that
// owns them, the tray icon and its menus to the skin, language and plugin
// menus. The feature pages join at the steps marked as hooks.
#pragma once

#include <memory>
#include <string>

#include "common/package_config.h"
#include "panel/core/device_activation.h"
#include "panel/core/device_host.h"
#include "panel/core/plugin_menu.h"
#include "panel/look/display_state.h"
#include "panel/look/panel_look.h"
#include "ui/forms.h"
#include "ui/menus.h"
#include "ui/tray_icon.h"

namespace panel {

class TAudioMainForm : public ui::TForm, private DeviceHost {
 public:
  // Builds the window from `formText` and starts the panel in its fixed
  // order. When the device library cannot be loaded the window posts itself
  // the quit message and does nothing more.
  TAudioMainForm(ui::TComponent* owner, const std::string& formText);
  ~TAudioMainForm() override;
  const wchar_t* ClassName() const override { return L"TAudioMainForm"; }
  std::wstring WindowClassName() const override { return L"TAudioMainForm"; }

  // Event handlers the form file names.
  void FormCreate(ui::TObject* sender);
  void FormActivate(ui::TObject* sender);
  void FormDestroy(ui::TObject* sender);
  void FormMouseDown(ui::TObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x, int y);
  void OnImageMouseDown(ui::TObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x, int y);
  void OnImageMouseUp(ui::TObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x, int y);
  void OnLabelMouseDown(ui::TObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x, int y);
  void OnLabelMouseUp(ui::TObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x, int y);
  void OnLabelPageMouseDown(ui::TObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x, int y);
  void CloseImageClick(ui::TObject* sender);
  void MinimizeImageClick(ui::TObject* sender);
  void CloseMenuClick(ui::TObject* sender);
  void TimerTimer(ui::TObject* sender);
  void Timer1Timer(ui::TObject* sender);
  void CTrayIconRestore(ui::TObject* sender);
  void PluginMenuClick(ui::TObject* sender);
  void SkinMenuClick(ui::TObject* sender);
  void LanguageMenuClick(ui::TObject* sender);

  // The controls of `page`: the page rule over every skinned control and
  // language label.
  void ShowPage(int page);
  // The tab pictures and tab label colours for tab `tab`.
  void SelectTab(int tab);
  // The last image, or label, of the component list with that tag.
  ui::TImage* FindImageByTag(int tag) const;
  ui::TLabel* FindLabelByTag(int tag) const;

  const DisplayState& State() const { return state_; }
  const PackageConfig& Config() const { return config_; }
  // nullptr when the device library could not be loaded.
  const DeviceActivation* Device() const { return device_.get(); }
  int PluginCount() const { return pluginCount_; }

 protected:
  void WndProc(ui::TMessage& message) override;

 private:
  // Construction, in its order (main_form.cpp).
  bool LoadDeviceLibrary();
  void RegisterMessages();
  void ReadStartupKeys();
  void SetUpIcons();
  void BuildMenus();

  // The feature pages' steps, in the window's construction and destruction.
  // Each is where a sound or lighting page joins; the ones whose page is not
  // built yet do nothing.
  void PrepareEqualizerAtStart();
  void LoadDefaultProfileAtStart();
  void ApplyVirtual71FromDefaultProfile();
  void LoadLastProfileAtStart();
  void ReadDeviceSettingsAtStart();
  void SaveLastProfile();
  void CloseTestSound();
  void ResetSoundOnDevice();
  void SwitchVirtual71Off();
  void StopLighting();
  void SendNeutralAudioCommands();

  // Mouse routing (main_form_mouse.cpp).
  bool NeedsActiveDevice(int tag) const;
  void WarnNoDevice();
  void PressButtonPicture(int tag);
  void ReleaseButtonPicture(int tag);
  void SwitchPage(int tag);
  void ToggleLedButton(bool pressed);

  // Skin and language on the window (main_form_look.cpp).
  void ApplyLook();
  void ApplyTexts();

  // DeviceHost.
  void ShowDeviceState(bool active) override;
  void ShowPageControls() override;
  bool LedSwitchOn() const override { return state_.ledOn; }

  PackageConfig config_;
  std::wstring programFolder_;
  std::wstring configFile_;
  UINT exitMessage_ = 0;
  UINT effectExitMessage_ = 0;
  UINT resumeMessage_ = 0;
  int osClass_ = 0;
  bool activated_ = false;
  bool destroyed_ = false;
  std::wstring installFolderName_;
  DisplayState state_;
  PanelLook look_;
  std::unique_ptr<DeviceActivation> device_;
  HDEVNOTIFY deviceNotification_ = nullptr;
  PluginPlaces plugins_;
  int pluginCount_ = 0;
  int hookId_ = 0;

  // [Version], [Mic] and [DefaultSet] keys read at start.
  bool oldVersion_ = false;
  int defaultIni_ = 0;
  int micMonitor_ = 0;
  float v7ch1Scalar_ = 2.0f;
  int encButtonMode_ = 0;
  int encGpio_ = 0;
  int exclusive3DV71_ = 0;
};

}  // namespace panel
