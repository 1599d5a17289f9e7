// The installation, run on the wizard's worker thread: close what runs of an
// earlier installation, refuse to go over an active filter driver, then the
// numbered steps, each of which may stop the sequence with a coded message.
// Nothing done before a failing step is undone.
#pragma once

#include <string>

#include "setup/install_context.h"

class InstallSequence {
 public:
  explicit InstallSequence(InstallWizard& wizard);

  void Install();

  // The steps; 0 success, else the step's own code.
  int Install_FilterDriver();           // STEP1
  int InstallService();                 // STEP2
  int InstallControlApplication();      // STEP3
  int InstallUninstaller();             // STEP4
  int CopySharedFiles();                // STEP5
  int CopyUserManual();                 // STEP6
  int CopyPluginFolder();               // STEP7
  int InstallEffectApplication();       // STEP8
  int InstallSoundEffectApplication();  // STEP8.1
  int Copy_KB3033929();                 // part of STEP5: 0, or 0x10000701 not written
  int Install_KB3033929();              // STEP10: 0, or 0x80000501 not started

 private:
  void Progress(int percent);
  // Shows LabelWarning2 with the step's code, e.g. "(Code = 0x80000003)".
  void Fail(unsigned shownCode);
  bool EarlierFilterDriverActive() const;
  // Writes an embedded program to `path` (creating the install folder
  // first when asked): 0, or `notFound` / `notWritten`.
  int WriteProgram(LPCWSTR type, int id, const std::wstring& path, int notFound, int notWritten,
                   bool intoInstallFolder = false);
  // STEP8 and STEP8.1: a plug-in program into its folder in the plug-in folder.
  int InstallPluginProgram(int id, const std::wstring& name);
  void WritePrivilegeExecutionValues();
  std::wstring ControlApplicationPath() const;
  std::wstring PluginProgramPath(const std::wstring& name) const;

  InstallWizard& wizard_;
  const InstallInputs& in_;
  const PackageConfig& config_;
};

// The worker thread's routine: Install, a 500 ms pause, then
// WM_INSTALL_FINISHED to the wizard, whatever the outcome.
unsigned long InstallThreadProc(void* wizard);
