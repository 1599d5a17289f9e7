// The setup program's main window: a borderless window that shows the
// branded picture behind the wizard (over the whole screen or in a configured
// size), or stays invisible when no picture is configured. It owns the
// program's lifetime: the program ends when it closes.
#pragma once

#include <string>

#include "ui/forms.h"

class TMainForm;

class TBackgroundForm : public ui::TForm {
 public:
  TBackgroundForm(ui::TComponent* owner, const std::string& formText);
  const wchar_t* ClassName() const override { return L"TBackgroundForm"; }

  void SetWizard(TMainForm* wizard) { wizard_ = wizard; }
  // Where the wizard places this window when it is shown.
  int BackgroundWidth() const { return width_; }
  int BackgroundHeight() const { return height_; }
  bool FullScreen() const { return fullScreen_; }

  void FormShow(ui::TObject* sender);
  // The picture covers the whole window at every size.
  void SetBounds(int left, int top, int width, int height) override;

 private:
  std::wstring programFolder_;
  std::wstring resolutionFolder_;
  int width_ = 0;
  int height_ = 0;
  bool fullScreen_ = false;
  TMainForm* wizard_ = nullptr;
};
