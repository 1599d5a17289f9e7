// The setup wizard: three notebook pages (language, progress, finish) over
// the background window. It prepares the installation (device-ID groups,
// per-user files, default settings, texts of the chosen language), runs the
// installation sequence on a worker thread and ends with a restart or the
// start of the control application.
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "common/device_id_mgr.h"
#include "common/wizard_text.h"
#include "setup/install_context.h"
#include "ui/forms.h"

class TBackgroundForm;

class TMainForm : public ui::TForm, public InstallWizard {
 public:
  TMainForm(ui::TComponent* owner, const std::string& formText, TBackgroundForm* background);
  ~TMainForm() override;
  const wchar_t* ClassName() const override { return L"TMainForm"; }

  // InstallWizard, for the installation thread.
  const InstallInputs& Inputs() const override { return inputs_; }
  HWND WizardWindow() const override { return window_; }
  void ShowInstallMessage(const std::wstring& text) override;
  void SetRebootSuggested() override { rebootSuggested_ = true; }
  CInstallMgr& InstallManager() override { return *installMgr_; }

  bool Installing() const { return installing_; }
  const std::wstring& CurrentLanguage() const { return currentLanguage_; }

  void FormShow(ui::TObject* sender);
  void FormClose(ui::TObject* sender, ui::TCloseAction& action);
  void NextBitBtnClick(ui::TObject* sender);
  void BackBitBtnClick(ui::TObject* sender);
  void FinishBitBtnClick(ui::TObject* sender);
  void CancelBitBtnClick(ui::TObject* sender);
  void ComboBoxChange(ui::TObject* sender);

 protected:
  void WndProc(ui::TMessage& message) override;

 private:
  // The keys of the language file's [Setup] section, in reading order.
  enum TextKey {
    LabelBackBtn,
    LabelNextBtn,
    LabelFinishBtn,
    LabelCancelBtn,
    LabelSelectLang,
    LabelVersion,
    LabelAudioExt,
    LabelInstall,
    LabelReboot,
    LabelRebootRadioBtn,
    LabelNoRebootRadioBtn,
    LabelTitle,
    LabelWarning1,
    LabelWarning2,
    LabelWarning3,
    LabelWarning4,
    AntivirusTip,
    KB3033929Tip,
    kTextKeyCount
  };

  bool StoreDeviceIdGroups();
  void CopyPerUserFiles();
  void ReadSwitches();
  std::wstring LanguageFile(const std::wstring& language) const;
  void FillLanguageLists();
  void LoadTexts(const std::wstring& language);
  void ApplyTexts();
  void SetTitleCaption();
  void InstallFinished();
  std::wstring SetupConfig() const;
  std::wstring PerUserConfig() const;

  template <class Control>
  Control* Find(const wchar_t* name) {
    return static_cast<Control*>(FindComponent(name));
  }

  TBackgroundForm* background_;
  InstallInputs inputs_;
  std::unique_ptr<CInstallMgr> installMgr_;
  CDeviceIdMgr usbGroup_;
  CDeviceIdMgr hidGroup_;
  std::wstring setupVersion_;
  std::wstring perUserFolder_;
  std::wstring currentLanguage_;
  std::wstring resolutionFolder_;
  int showRebootScreen_ = 0;
  int multiDisplaySetting_ = 0;
  bool rebootSuggested_ = false;
  bool antivirusTipShown_ = false;
  bool installing_ = false;
  LanguageTextEntry texts_[kTextKeyCount];
  HWND window_ = nullptr;
  std::thread installThread_;
};
