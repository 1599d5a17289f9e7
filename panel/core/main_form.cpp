// The main window's life: its construction in a fixed order, its first
// activation, its messages, and the device's return to neutral when it ends.
#include "panel/core/main_form.h"

#include <cwchar>

#include "common/app_messages.h"
#include "common/config_reads.h"
#include "common/trace.h"
#include "devicewire/sound_registers.h"
#include "panel/core/device_audio_command.h"
#include "panel/core/device_notifications.h"
#include "panel/core/device_sdk.h"
#include "panel/core/direct_device.h"
#include "panel/core/os_class.h"
#include "platform/audio.h"
#include "platform/devices.h"
#include "platform/process.h"
#include "platform/session.h"
#include "platform/sync.h"
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/form_loader.h"

namespace panel {
namespace {

constexpr wchar_t kConfigFile[] = L"AudioConfig.cfg";
constexpr wchar_t kDeviceLibrary[] = L"DLLKV_UsbAudio72xx_x32.dll";
constexpr size_t kInstallFolderNameChars = 127;
constexpr WPARAM kSysCommandMinimize = 0xF020;

// The trailing separator stays, so file names can be appended directly: "C:\App\panel.exe" gives
// "C:\App\". A path without a separator gives an empty string, which leaves the appended names
// relative.
std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

}  // namespace

TAudioMainForm::TAudioMainForm(ui::TComponent* owner, const std::string& formText) : TForm(owner) {
  // The form text refers to handlers by name, so they are registered before it is loaded. The
  // component pointers can be looked up only afterwards.
  RegisterHandlers();
  ui::LoadFormText(*this, formText, "TAudioMainForm.json", {});
  FindComponents();
  // On this early return skin_, languages_ and device_ stay null. Timer1Timer, WndProc and
  // FormDestroy test device_ for that reason.
  if (!LoadDeviceLibrary()) return;

  // Timer1 stays off while the objects its tick depends on are still being built; DeviceActivation
  // receives it below.
  timer1_->SetEnabled(false);
  const std::wstring program = platform::ProcessImagePath();
  programFolder_ = FolderOf(program);
  RegisterMessages();
  osClass_ = GetOsClass();
  ReadPackageConfig(kConfigFile, program, config_);
  // ReadStartupKeys and the feature, plugin and device settings all take this path, so it has to
  // be set before them.
  configFile_ = programFolder_ + kConfigFile;
  plugins_ = {programFolder_, config_.PluginFolderName, configFile_};

  // A name of 130 characters keeps its first 127; a shorter one passes whole.
  installFolderName_ = config_.InstallFolderName.substr(0, kInstallFolderNameChars);
  skin_ = std::make_unique<SkinEngine>(*this, config_, static_cast<SkinWindowHooks&>(*this));
  // Begin comes before Languages is built, which needs the language choice returned here and the
  // skin's resolution folder.
  const UserChoices choices = skin_->Begin();
  SetUpIcons();
  ReadStartupKeys();
  features_.Configure({keys_.oldVersion, keys_.defaultIni, installFolderName_, keys_.exclusive3DV71,
                       keys_.micMonitor, osClass_, keys_.v7ch1Scalar, config_.SourceFolderFullPath,
                       keys_.encGpio, configFile_});

  languages_ = std::make_unique<Languages>(*this, config_, static_cast<LanguageWindow&>(*this),
                                           skin_->ResolutionFolder(), choices.languageName, osClass_);
  BuildMenus();
  languages_->LoadLanguage(languages_->LanguageName());
  ApplyLanguageTexts();
  skin_->ApplyStartRegion();
  skin_->LoadAndApply(state_);
  // The LED page mode can come from the skin, and the label page rule depends on it, so the texts
  // are applied again once the skin is loaded.
  ApplyLanguageTexts();

  // Built after the skin and the languages because ShowDeviceState, which the host interface
  // exposes, uses both without a null test.
  device_ =
      std::make_unique<DeviceActivation>(static_cast<DeviceHost&>(*this), *timer1_,
                                         DeviceSettings{configFile_, keys_.encButtonMode, keys_.encGpio});
  // A separate call, made once device_ is assigned: host methods such as VendorId and DeviceActive
  // read device_ and would answer with defaults during its construction.
  device_->StartupActivation();
  features_.PrepareEqualizer();
  if (keys_.defaultIni == 1) features_.LoadDefaultProfile();
  features_.SetSoundDefaults();
  if (device_->DeviceActive()) PrepareDeviceAtStart();
  features_.ApplyVirtual71Defaults();
  SetFilterEffectEnable(1);
  deviceNotification_ = RegisterForDeviceNotifications(Handle());

  ReleaseCaptureEndpoint();
  features_.HideTestSoundPicture();
  // ShowPage draws from a copy of the state, so this call leaves state_.page as it was.
  ShowPage(kEqualizerPage);
  // The device's voice settings are read only when no last profile could be loaded.
  if (!features_.LoadLastProfile()) features_.ReadVoiceSettingsFromDevice();
  if (device_->DeviceActive()) {
    features_.ReadSoundFromDeviceMemory();
    // Until this point SendEncButton answers 0, so button reports arriving during the start cause
    // no reaction.
    device_->ArmEncButton();
    InitializeLighting();
  }
}

// The device is returned to neutral in FormDestroy, not here. Should device_ still exist, reverse
// declaration order destroys it before languages_, skin_ and features_.
TAudioMainForm::~TAudioMainForm() = default;

void TAudioMainForm::RegisterHandlers() {
  RegisterHandler(L"FormCreate", &TAudioMainForm::FormCreate);
  RegisterHandler(L"FormActivate", &TAudioMainForm::FormActivate);
  RegisterHandler(L"FormDestroy", &TAudioMainForm::FormDestroy);
  RegisterHandler(L"FormMouseDown", &TAudioMainForm::FormMouseDown);
  RegisterHandler(L"OnImageMouseDown", &TAudioMainForm::OnImageMouseDown);
  RegisterHandler(L"OnImageMouseUp", &TAudioMainForm::OnImageMouseUp);
  RegisterHandler(L"OnLabelMouseDown", &TAudioMainForm::OnLabelMouseDown);
  RegisterHandler(L"OnLabelMouseUp", &TAudioMainForm::OnLabelMouseUp);
  RegisterHandler(L"OnLabelPageMouseDown", &TAudioMainForm::OnLabelPageMouseDown);
  RegisterHandler(L"CloseImageClick", &TAudioMainForm::CloseImageClick);
  RegisterHandler(L"MinimizeImageClick", &TAudioMainForm::MinimizeImageClick);
  RegisterHandler(L"CloseMenuClick", &TAudioMainForm::CloseMenuClick);
  RegisterHandler(L"TimerTimer", &TAudioMainForm::TimerTimer);
  RegisterHandler(L"Timer1Timer", &TAudioMainForm::Timer1Timer);
  RegisterHandler(L"CTrayIconRestore", &TAudioMainForm::CTrayIconRestore);
  RegisterHandler(L"PageLEDClick", &TAudioMainForm::PageLEDClick);
  RegisterHandler(L"PageLEDLabelClick", &TAudioMainForm::PageLEDLabelClick);
  features_.RegisterHandlers(*this);
}

void TAudioMainForm::FindComponents() {
  // These pointers are used elsewhere without null tests, so the form text must contain all six
  // components under these names and types.
  timer_ = &ui::FormComponent<ui::TTimer>(*this, L"Timer");
  timer1_ = &ui::FormComponent<ui::TTimer>(*this, L"Timer1");
  trayIcon_ = &ui::FormComponent<ui::TTrayIcon>(*this, L"CTrayIcon");
  languageMenu_ = &ui::FormComponent<ui::TMenuItem>(*this, L"LanguageMenu");
  skinMenu_ = &ui::FormComponent<ui::TMenuItem>(*this, L"SkinMenu");
  modeMenu_ = &ui::FormComponent<ui::TMenuItem>(*this, L"ModeMenu");
}

// A library that cannot be loaded ends the panel before it shows anything.
bool TAudioMainForm::LoadDeviceLibrary() {
  const int result = LoadDeviceSdk(kDeviceLibrary);
  if (result == 0) return true;
  // The longest text fits: 37 characters before the number, up to 11 for an int with its sign and
  // 6 after it make 54, plus the terminator.
  wchar_t text[64];
  std::swprintf(text, std::size(text), L"***** Open_DLLKV_UsbAudio72xx, ret = %d *****", result);
  ui::Application().MessageBox(text, ui::Application().Title(), MB_OK);
  TraceText(text);
  // Posting leaves the message in the queue, so the constructor returns before the message loop
  // ends.
  PostMessageW(Handle(), WM_QUIT, 0, 0);
  return false;
}

void TAudioMainForm::RegisterMessages() {
  // Windows gives every program that registers the same string the same number, or 0 on failure.
  // WndProc tests for 0 because WM_NULL has that value too.
  exitMessage_ = RegisterWindowMessageW(kControlAppExitMessage);
  effectExitMessage_ = RegisterWindowMessageW(kEffectExitMessage);
  resumeMessage_ = RegisterWindowMessageW(kAppExitResumeMessage);
}

// [Simple] Enable is not read: its value changes nothing, and a strict read
// of it would only keep a configuration without it from starting the panel.
void TAudioMainForm::ReadStartupKeys() {
  keys_.oldVersion = ReadConfigInt(configFile_, L"Version", L"OldVersion") != 0;
  keys_.defaultIni = ReadConfigInt(configFile_, L"Version", L"DefaultIni");
  keys_.micMonitor = ReadConfigInt(configFile_, L"Mic", L"Monitor", kMonitorRegistersAndListen);
  keys_.v7ch1Scalar = ReadV7ch1Scalar(configFile_);
  keys_.encButtonMode = ReadConfigInt(configFile_, L"DefaultSet", L"EncButtonMode");
  keys_.encGpio = ReadConfigInt(configFile_, L"DefaultSet", L"EncGpio");
  keys_.exclusive3DV71 = ReadConfigInt(configFile_, L"DefaultSet", L"3DV7ch1MutuallyExclusive");
  keys_.bee = ReadConfigInt(configFile_, L"Version", L"Bee");
}

// A device active at start begins with virtual 7.1 off, the microphone's
// switches off and its monitor prepared, and the speakers' scale factor.
void TAudioMainForm::PrepareDeviceAtStart() {
  features_.SwitchVirtual71OffAtStart();
  ResetMicrophoneSwitches();
  device_->PrepareMicrophone();
  // The entry is null when the library does not offer this function; the scale factor is then not
  // sent.
  if (auto setScalar = DeviceSdk().fnDLLKV_SetVirtual7ch1_Scalar) setScalar(keys_.v7ch1Scalar);
}

void TAudioMainForm::FormCreate(ui::TObject*) {
  ui::Application().OnMessage = [this](MSG& message, bool& handled) {
    if (message.message == WM_LBUTTONDOWN || message.message == WM_MOUSEMOVE ||
        message.message == WM_LBUTTONUP)
      handled = features_.SliderMouse(message);
  };
  TraceText(L"FormCreate");
}

// The logon start opens the panel minimised, once.
void TAudioMainForm::FormActivate(ui::TObject*) {
  TraceText(L"FormActivate");
  if (activated_) return;
  // Set before the command line is examined, so a window restored later is not minimised again.
  activated_ = true;
  if (std::wstring_view(GetCommandLineW()).find(L"-serviceboot") == std::wstring_view::npos) return;
  TraceText(L"-serviceboot");
  // Posted rather than performed, so the current activation finishes first.
  PostMessageW(Handle(), ui::WM_SYSCOMMAND, kSysCommandMinimize, 0);
}

void TAudioMainForm::WndProc(ui::TMessage& message) {
  // Perform re-enters WndProc with WM_CLOSE before this message goes on. Every message, including
  // those handled here, still reaches TForm::WndProc.
  if (exitMessage_ != 0 && message.Msg == exitMessage_) Perform(WM_CLOSE, 0, 0);
  if (resumeMessage_ != 0 && message.Msg == resumeMessage_) UncheckPlugins(*modeMenu_);
  if (message.Msg == WM_DEVICECHANGE && device_)
    DispatchDeviceChange(*device_, message.WParam, message.LParam);
  if (message.Msg == MM_WIM_DATA) features_.MicrophoneData(message.LParam);
  TForm::WndProc(message);
}

void TAudioMainForm::Timer1Timer(ui::TObject*) {
  // A tick can arrive before device_ is built or after FormDestroy has released it.
  if (device_) device_->Timer1Timer();
}

// The device goes back to neutral while a handle can still be opened: what
// the panel changed is not left behind in the headset.
void TAudioMainForm::FormDestroy(ui::TObject*) {
  // Cleared ahead of the early return, because the handler holds this window's pointer and must go
  // even when no device object was made.
  ui::Application().OnMessage = nullptr;
  if (destroyed_ || !device_) return;
  destroyed_ = true;
  // The profile is saved before the reset below starts changing the sound.
  features_.SaveLastProfile();
  features_.CloseTestSound();
  features_.StopMicrophoneCapture();
  features_.ResetSoundOnDevice();
  // The ids come from device_, which must therefore still exist. Without a handle the whole
  // neutral sequence is skipped, but the notification and device_ are still released.
  const HANDLE device = OpenHidDevice(device_->ActiveVendorId(), device_->ActiveProductId());
  if (device) {
    WriteDeviceRegister(device, devicewire::kSoundSwitchRegister, 0);
    SetFilterEffectMode(0);
    SetFilterEffectEnable(1);
    features_.SwitchVirtual71Off();
    KVN_AudioSetOnOff(kAudioGroupEnc, kAudioOperationOnOff, 0);
    KVN_AudioSetOnOff(kAudioGroupVoiceMagic, kAudioOperationOnOff, 0);
    features_.StopLighting();
    ClearCommandReport(device);
    CloseHandle(device);
  }
  if (deviceNotification_) UnregisterDeviceNotification(deviceNotification_);
  // Released last: the features reach the device's ids and state through this window, which falls
  // back to the default ids and "not active" once device_ is null.
  device_.reset();
}

}  // namespace panel
