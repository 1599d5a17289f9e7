// The demo form of the component library's tests (TDemoForm.json): a
// skinned window (pictures, labels, shapes, cut corners) with standard
// controls and a tray icon, with handlers that leave visible traces: Next
// renames the title, the circle can be dragged, the volume track bar counts
// its changes in the title, the tray icon's menu renames the title and hides
// the application to the tray.
#pragma once

#include <filesystem>
#include <vector>

#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/form_loader.h"
#include "ui/graphic_controls.h"
#include "ui/std_controls.h"
#include "ui/tray_icon.h"

namespace uitest {

class TDemoForm : public ui::TForm {
 public:
  explicit TDemoForm(ui::TComponent* owner, const std::filesystem::path& formFile) : TForm(owner) {
    RegisterHandler(L"FormCreate", &TDemoForm::FormCreate);
    RegisterHandler(L"BackMouseDown", &TDemoForm::BackMouseDown);
    RegisterHandler(L"LogoClick", &TDemoForm::LogoClick);
    RegisterHandler(L"NextBitBtnClick", &TDemoForm::NextBitBtnClick);
    RegisterHandler(L"ShapeMouseDown", &TDemoForm::ShapeMouseDown);
    RegisterHandler(L"ShapeMouseMove", &TDemoForm::ShapeMouseMove);
    RegisterHandler(L"VolumeTrackBarChange", &TDemoForm::VolumeTrackBarChange);
    RegisterHandler(L"TrayMenuPopup", &TDemoForm::TrayMenuPopup);
    RegisterHandler(L"HideMenuClick", &TDemoForm::HideMenuClick);
    ui::LoadForm(*this, formFile);
    // The skin's frame: the window without its four 4-pixel corners.
    SetRegion(ui::TRegion{{{4, 0, 396, 4}, {0, 4, 400, 296}, {4, 296, 396, 300}}, {0, 0, 400, 300}});
  }
  const wchar_t* ClassName() const override { return L"TDemoForm"; }

 protected:
  // Answers the registered message "KV_DEMO_PING" with 72 and shows it came.
  void WndProc(ui::TMessage& message) override {
    if (ui::Application().Session() && message.Msg == RegisterWindowMessageW(L"KV_DEMO_PING")) {
      static_cast<ui::TLabel*>(FindComponent(L"TitleLabel"))->SetCaption(L"Pinged");
      message.Result = 72;
      return;
    }
    TForm::WndProc(message);
  }

 public:
  void FormCreate(ui::TObject*) { ++created; }
  void BackMouseDown(ui::TObject*, ui::TMouseButton, ui::TShiftState, int x, int y) {
    backDowns.push_back({x, y});
  }
  // On a machine the logo asks a question; the title shows the answer.
  void LogoClick(ui::TObject*) {
    ++logoClicks;
    if (!ui::Application().Session()) return;
    const int answer = MessageBoxW(Handle(), L"Logo clicked", L"Demo", MB_OKCANCEL);
    static_cast<ui::TLabel*>(FindComponent(L"TitleLabel"))->SetCaption(L"Answer " + std::to_wstring(answer));
  }
  void NextBitBtnClick(ui::TObject*) {
    ++nextClicks;
    static_cast<ui::TLabel*>(FindComponent(L"TitleLabel"))->SetCaption(L"Next clicked");
  }
  // Drags the shape along with the pointer, the usual VCL way.
  void ShapeMouseDown(ui::TObject*, ui::TMouseButton, ui::TShiftState, int x, int y) { grab = {x, y}; }
  void ShapeMouseMove(ui::TObject* sender, ui::TShiftState shift, int x, int y) {
    if (!(shift & ui::ssLeft)) return;
    auto* shape = static_cast<ui::TControl*>(sender);
    shape->SetBounds(shape->Left() + x - grab.X, shape->Top() + y - grab.Y, shape->Width(), shape->Height());
  }

  void VolumeTrackBarChange(ui::TObject* sender) {
    ++volumeChanges;
    const int position = static_cast<ui::TTrackBar*>(sender)->Position();
    static_cast<ui::TLabel*>(FindComponent(L"TitleLabel"))
        ->SetCaption(L"Volume " + std::to_wstring(position) + L", change " + std::to_wstring(volumeChanges));
  }

  void TrayMenuPopup(ui::TObject*) {
    static_cast<ui::TLabel*>(FindComponent(L"TitleLabel"))->SetCaption(L"Tray menu");
  }
  void HideMenuClick(ui::TObject*) {
    static_cast<ui::TTrayIcon*>(FindComponent(L"TrayIcon"))->HideApplication();
  }

  int created = 0;
  int logoClicks = 0;
  int nextClicks = 0;
  int volumeChanges = 0;
  std::vector<ui::TPoint> backDowns;
  ui::TPoint grab;
};

}  // namespace uitest
