// kveffects: the effect programs the panel's Plugin menu starts (installed
// twice, as the effect and the sound-effect application, under the names the
// configuration gives). A small window titled after its program file; it
// closes when asked, and when the panel broadcasts "WM_AUDIO_EFFECT_EXIT".
// Closed by its user, it reports its end with "WM_APP_EXIT_RESUME", so that
// the panel clears its Plugin menu and can be shown again.
#include "common/app_messages.h"
#include "common/trace.h"
#include "platform/session.h"
#include "ui/application.h"
#include "ui/form_resource.h"
#include "ui/qt/qt_program.h"

namespace {

class TEffectForm : public ui::TForm {
 public:
  explicit TEffectForm(ui::TComponent* owner) : TForm(owner) {
    RegisterHandler(L"CloseBitBtnClick", &TEffectForm::CloseBitBtnClick);
    ui::LoadFormResource(*this, 1, "TEffectForm.json");
    SetCaption(ui::Application().Title());
    exitMessage_ = RegisterWindowMessageW(kEffectExitMessage);
    OnClose = [this](ui::TObject*, ui::TCloseAction&) {
      if (!askedToExit_) ReportEnd();
    };
  }
  const wchar_t* ClassName() const override { return L"TEffectForm"; }
  void CloseBitBtnClick(ui::TObject*) { Close(); }

 protected:
  void WndProc(ui::TMessage& message) override {
    if (exitMessage_ != 0 && message.Msg == exitMessage_) {
      TraceInfo(L"kveffects: WM_AUDIO_EFFECT_EXIT");
      askedToExit_ = true;
      Close();
      return;
    }
    TForm::WndProc(message);
  }

 private:
  static void ReportEnd() {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(HWND_BROADCAST, RegisterWindowMessageW(kAppExitResumeMessage), 0, 0, SMTO_NORMAL, 1000,
                        &ignored);
  }

  UINT exitMessage_ = 0;
  bool askedToExit_ = false;
};

}  // namespace

int main() {
  return ui::qt::RunQtProgram([](ui::TApplication& application) {
    TraceProgramEntry(application.Title().c_str(), L"main");
    application.CreateForm<TEffectForm>();
  });
}
