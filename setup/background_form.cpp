#include "setup/background_form.h"

#include "common/resolution_folder.h"
#include "common/trace.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "setup/main_form.h"
#include "ui/form_loader.h"
#include "ui/graphic_controls.h"

namespace {

std::wstring ReadInstallString(const std::wstring& config, const wchar_t* section, const wchar_t* key) {
  WCHAR value[MAX_PATH] = L"";
  GetPrivateProfileStringW(section, key, L"", value, MAX_PATH, config.c_str());
  return value;
}

}  // namespace

TBackgroundForm::TBackgroundForm(ui::TComponent* owner, const std::string& formText) : TForm(owner) {
  RegisterHandler(L"FormShow", &TBackgroundForm::FormShow);
  ui::LoadFormText(*this, formText, "TBackgroundForm.json", {});
  TraceText(L"\n");
  TraceEntry(L"TBackgroundForm::TBackgroundForm");
  const std::wstring program = platform::ProcessImagePath();
  programFolder_ = program.substr(0, program.find_last_of(L'\\') + 1);
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  resolutionFolder_ = ResolutionFolder(screenWidth, screenHeight);
  const std::wstring config = programFolder_ + L"AudioConfig.cfg";
  const int width =
      static_cast<int>(GetPrivateProfileIntW(L"Install", L"BackgroundWidth", 0, config.c_str()));
  const int height =
      static_cast<int>(GetPrivateProfileIntW(L"Install", L"BackgroundHeight", 0, config.c_str()));
  fullScreen_ = width == 0 || height == 0;
  width_ = fullScreen_ ? screenWidth : width;
  height_ = fullScreen_ ? screenHeight : height;
}

void TBackgroundForm::SetBounds(int left, int top, int width, int height) {
  TForm::SetBounds(left, top, width, height);
  if (auto* image = static_cast<ui::TImage*>(FindComponent(L"Image"))) image->SetBounds(0, 0, width, height);
}

void TBackgroundForm::FormShow(ui::TObject*) {
  TraceEntry(L"TBackgroundForm::FormShow");
  const std::wstring config = programFolder_ + L"AudioConfig.cfg";
  const std::wstring picture = ReadInstallString(config, L"Install", L"InstallBackgroundFileName");
  auto* image = static_cast<ui::TImage*>(FindComponent(L"Image"));
  if (picture.empty()) {
    // Nothing of this window shows; it only owns the program's lifetime.
    image->SetVisible(false);
    image->SetTransparent(true);
    SetRegion(ui::TRegion{});
  } else {
    const std::wstring skin = programFolder_ + ReadInstallString(config, L"Skin", L"SkinFolderName") + L"\\";
    std::wstring path = skin + resolutionFolder_ + picture;
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
      path = skin + picture;
      resolutionFolder_.clear();
    }
    // A picture that cannot be read leaves the window plain rather than
    // stopping the setup.
    try {
      image->Picture()->LoadFromFile(path);
    } catch (const ui::Exception&) {
      TraceFailure(L"Load Background Picture FAIL!");
    }
  }
  if (wizard_) wizard_->Show();
}
