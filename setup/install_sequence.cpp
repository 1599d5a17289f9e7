#include "setup/install_sequence.h"

#include <cwchar>

#include "base/wide_format.h"
#include "common/app_messages.h"
#include "common/device_passes.h"
#include "common/filter_device.h"
#include "common/service_control.h"
#include "common/trace.h"
#include "platform/audio.h"
#include "platform/sync.h"

namespace {

constexpr size_t kMessageBuffer = 256;
constexpr DWORD kBeepFrequency = 500;
constexpr DWORD kBeepMilliseconds = 100;

}  // namespace

InstallSequence::InstallSequence(InstallWizard& wizard)
    : wizard_(wizard), in_(wizard.Inputs()), config_(wizard.Inputs().config) {}

void InstallSequence::Progress(int percent) {
  PostMessageW(wizard_.WizardWindow(), WM_INSTALL_PROGRESS, static_cast<WPARAM>(percent), 0);
}

void InstallSequence::Fail(unsigned shownCode) {
  std::wstring text = in_.labelWarning2.substr(0, kMessageBuffer - 1);
  text += base::FormatWide(32, L"(Code = 0x%08X)", shownCode);
  wizard_.ShowInstallMessage(text.substr(0, kMessageBuffer - 1));
}

// The filter driver of an earlier installation is still loaded on a headset.
bool InstallSequence::EarlierFilterDriverActive() const {
  return in_.usbGroup && AnyFilterDeviceActive(*in_.usbGroup);
}

void InstallSequence::Install() {
  TraceEntry(L"TMainForm::Install");
  CloseControlApplication();
  ControlTheService(kBackgroundServiceName, 0, ServiceCaller::SetupProgram);
  ControlTheService(kBackgroundServiceName, kSetupNoticeCode, ServiceCaller::SetupProgram);
  ControlTheService(kBackgroundServiceName, 1, ServiceCaller::SetupProgram);
  // The filter of an earlier installation comes off the devices first.
  if (in_.usbGroup) {
    FilterCleanupAndRestart(kAudioDeviceClass, std::wcslen(kDeviceHardwareIdPattern), *in_.usbGroup,
                            kFilterDriverName, DevicePassVariant::Setup);
  }
  if (EarlierFilterDriverActive()) {
    wizard_.ShowInstallMessage(in_.labelWarning1);
    return;
  }
  Sleep(100);
  Progress(1);

  struct Step {
    const wchar_t* name;
    int (InstallSequence::*run)();
    unsigned shownCode;  // 0: the result is not tested
    bool plugin;         // runs only with the plug-in switch
  };
  static constexpr Step kSteps[] = {
      {L"Install STEP1", &InstallSequence::Install_FilterDriver, 0x80000001, false},
      {L"Install STEP2", &InstallSequence::InstallService, 0x80000002, false},
      {L"Install STEP3", &InstallSequence::InstallControlApplication, 0x80000003, false},
      {L"Install STEP4", &InstallSequence::InstallUninstaller, 0x80000004, false},
      {L"Install STEP5", &InstallSequence::CopySharedFiles, 0x80000005, false},
      {L"Install STEP6", &InstallSequence::CopyUserManual, 0, false},
      {L"Install STEP7", &InstallSequence::CopyPluginFolder, 0x80000007, true},
      {L"Install STEP8", &InstallSequence::InstallEffectApplication, 0x80000008, true},
      {L"Install STEP8.1", &InstallSequence::InstallSoundEffectApplication, 0x80000008, true},
  };
  for (const Step& step : kSteps) {
    if (step.plugin && !in_.pluginSwitch) continue;
    TraceStep(step.name);
    const int result = (this->*step.run)();
    if (step.shownCode != 0 && result != 0) {
      Fail(step.shownCode);
      return;
    }
  }

  TraceStep(L"Install STEP9");
  Sleep(1000);
  if (in_.updateSwitch != 1) {
    Beep(kBeepFrequency, kBeepMilliseconds);
    return;
  }
  TraceStep(L"Install STEP10");
  if (Install_KB3033929() != 0) {
    Fail(0x80000006);
    return;
  }
  wizard_.SetRebootSuggested();
  Progress(100);
  Beep(kBeepFrequency, kBeepMilliseconds);
}

unsigned long InstallThreadProc(void* wizard) {
  auto& installWizard = *static_cast<InstallWizard*>(wizard);
  InstallSequence(installWizard).Install();
  Sleep(500);
  PostMessageW(installWizard.WizardWindow(), WM_INSTALL_FINISHED, 0, 0);
  return 0;
}
