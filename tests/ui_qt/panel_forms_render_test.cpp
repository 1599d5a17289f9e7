// The panel's form files on the Qt renderer: each window comes up at its
// designed size without its real class, and a list box shows the model's
// texts and hands the user's choice back to it.
#include <gtest/gtest.h>

#include <QListWidget>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "base/clock.h"
#include "base/text.h"
#include "ui/application.h"
#include "ui/form_loader.h"
#include "ui/list_boxes.h"
#include "ui/qt/form_window.h"
#include "ui/qt/qt_backend.h"

namespace {

using namespace ui;

// Accepts every handler its file names, doing nothing.
class TAnyHandlerForm : public TForm {
 public:
  // The class name is the file's stem, so TAboutForm.json gives TAboutForm. Handlers are
  // registered before LoadForm(), so that the names in the file are known when the form is loaded.
  TAnyHandlerForm(TComponent* owner, const std::filesystem::path& file) : TForm(owner) {
    className_ = base::Utf8ToWide(file.stem().string());
    RegisterHandlersOf(nlohmann::json::parse(std::ifstream(file)));
    LoadForm(*this, file);
  }
  const wchar_t* ClassName() const override { return className_.c_str(); }

 private:
  // Walks the form and, through "components" and "items", everything nested in it.
  void RegisterHandlersOf(const nlohmann::json& object) {
    if (object.contains("events")) {
      for (const auto& [event, handler] : object["events"].items()) {
        const std::wstring name = base::Utf8ToWide(handler.get<std::string>());
        // The event's name decides the handler's signature. Whatever is not listed here is taken
        // for a TNotifyEvent, so a form file that uses an event with other parameters needs a
        // branch of its own.
        if (event == "OnMouseDown" || event == "OnMouseUp")
          RegisterHandler(name, TMouseEvent([](TObject*, TMouseButton, TShiftState, int, int) {}));
        else if (event == "OnMouseMove")
          RegisterHandler(name, TMouseMoveEvent([](TObject*, TShiftState, int, int) {}));
        else if (event == "OnClose")
          RegisterHandler(name, TCloseEvent([](TObject*, TCloseAction&) {}));
        else
          RegisterHandler(name, TNotifyEvent([](TObject*) {}));
      }
    }
    for (const char* children : {"components", "items"}) {
      if (object.contains(children)) {
        for (const auto& child : object[children]) RegisterHandlersOf(child);
      }
    }
  }
  std::wstring className_;
};

// The members depend on each other in this order: the application takes the clock, the backend the
// application. They are destroyed in reverse.
struct PanelFormsRender : ::testing::Test {
  base::ManualClock clock;
  TApplication app{clock};
  qt::QtBackend backend{app, false};
};

TEST_F(PanelFormsRender, EveryPanelWindowComesUpAtItsDesignedSize) {
  const struct {
    const char* file;
    int width, height;
  } forms[] = {{"TAudioMainForm.json", 819, 513}, {"TAboutForm.json", 479, 89}, {"TLEDForm.json", 517, 548},
               {"TLEDColorForm.json", 376, 176},  {"TSimpleForm.json", 320, 120}};
  for (const auto& f : forms) {
    const std::filesystem::path file = std::filesystem::path(KV_SOURCE_DIR) / "forms" / "panel" / f.file;
    auto* form = new TAnyHandlerForm(&app, file);
    form->Show();
    const QImage image = dynamic_cast<qt::FormWindow*>(form->Peer())->Render();
    EXPECT_EQ(image.size(), QSize(f.width, f.height)) << f.file;
    // Kept for a look by eye; the test does not depend on whether saving works.
    image.save(QString::fromStdString(
        (std::filesystem::temp_directory_path() / ("kv_panel_" + file.stem().string() + ".png")).string()));
    form->Hide();
  }
}

TEST_F(PanelFormsRender, AListBoxShowsItsItemsAndReportsTheUsersChoice) {
  auto* form = new TForm(&app);
  form->SetClientWidth(200);
  form->SetClientHeight(120);
  auto* list = new TListBox(form);
  list->SetParent(form);
  list->SetBounds(10, 10, 150, 90);
  list->SetItems({L"English", L"Deutsch", L"Français"});
  list->SetItemIndex(1);
  int clicks = 0;
  list->OnClick = [&](TObject*) { ++clicks; };
  form->Show();
  auto* window = dynamic_cast<qt::FormWindow*>(form->Peer());
  auto* box = window->findChild<QListWidget*>();
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->count(), 3);
  EXPECT_EQ(box->item(2)->text(), QString::fromUtf8("Français"));
  // The index was set before Show(), so the widget has to take it over when it is made.
  EXPECT_EQ(box->currentRow(), 1);

  // Changing the native widget's row stands for the user's choice: it must reach the model's index
  // and raise OnClick once.
  box->setCurrentRow(2);
  EXPECT_EQ(list->ItemIndex(), 2);
  EXPECT_EQ(clicks, 1);
  list->SetItems({L"Русский"});
  // Brings the widget up to date before it is read. Refilling it changes its current row from 2 to
  // none, and that change must not come back to the model as a click.
  window->Render();
  EXPECT_EQ(box->count(), 1) << "new model items replace the shown ones";
  EXPECT_EQ(box->currentRow(), -1);
  EXPECT_EQ(clicks, 1) << "a change by the program is no user's choice";
}

}  // namespace
