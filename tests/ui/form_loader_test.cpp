/*
 * Checks that JSON text is turned into a working form, with properties set, components created and
 * events bound to handlers by name. The form class registers its handlers in its constructor,
 * before LoadFormText looks them up. Results are then read through FindComponent, or provoked by
 * clicks and mouse input that must arrive in the bound handlers. Faulty text raises EFormError,
 * whose message starts with the file name passed to the loader and the line of the fault.
 */
#include "ui/form_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "ui/backend.h"
#include "ui/graphic_controls.h"
#include "ui/menus.h"
#include "ui/std_controls.h"
#include "ui/timer.h"
#include "ui/tray_icon.h"
#include "ui_test_support.h"

namespace {

using namespace ui;

// Its handlers differ in their parameters, so the tests can also bind one to an event it does not
// fit. The registered names are the ones the JSON uses, and a name that is not registered makes
// the load fail.
class TWizardForm : public TForm {
 public:
  explicit TWizardForm(TComponent* owner) : TForm(owner) {
    RegisterHandler(L"NextBitBtnClick", &TWizardForm::NextBitBtnClick);
    RegisterHandler(L"OnImageMouseDown", &TWizardForm::OnImageMouseDown);
    RegisterHandler(L"FormClose", &TWizardForm::FormClose);
  }
  // Has to equal the "class" value of the JSON, since the loader refuses text written for another
  // form class.
  const wchar_t* ClassName() const override { return L"TWizardForm"; }
  void NextBitBtnClick(TObject*) { ++nextClicks; }
  void OnImageMouseDown(TObject* sender, TMouseButton, TShiftState, int x, int) {
    // Packs the sender's tag and the x position into one number, so a single value shows which
    // control was pressed and where.
    downs.push_back(static_cast<TComponent*>(sender)->Tag() * 1000 + x);
  }
  void FormClose(TObject*, TCloseAction& action) { action = TCloseAction::caHide; }
  int nextClicks = 0;
  std::vector<int> downs;
};

struct LoaderTest : uitest::AppFixture, ::testing::Test {
  TWizardForm* form = new TWizardForm(&app);
  // Writes a 57x49 picture and keeps just its folder, against which the loader resolves picture
  // names such as "logo.png".
  std::string pictures = uitest::WriteTempFile("logo.png", uitest::PngHeader(57, 49)).parent_path().string();
  void Load(const std::string& text) { LoadFormText(*form, text, "forms/TWizardForm.json", pictures); }
  // Catches EFormError alone, so a fault that escaped as another exception type would fail the
  // test. Missing pictures and unreadable numbers have to arrive as EFormError too.
  std::string ErrorOf(const std::string& text) {
    try {
      Load(text);
    } catch (const EFormError& error) {
      return base::WideToUtf8(error.Message());
    }
    return "no error";
  }
};

// Two entries refer to things that come later in the text: the tray icon names PopupMenu before
// that menu is described, and the notebook names its active page before its pages. The loader
// therefore cannot settle such references at the moment it reads them.
constexpr const char* kWizard = R"({
  "class": "TWizardForm", "name": "MainForm",
  "properties": {"Caption": "Setup", "ClientWidth": 430, "ClientHeight": 153, "BorderStyle": "bsDialog",
                 "Position": "poScreenCenter", "Font": {"Name": "Tahoma", "Height": -11}},
  "events": {"OnClose": "FormClose"},
  "components": [
    {"class": "TBitBtn", "name": "NextBitBtn",
     "properties": {"Left": 120, "Top": 119, "Width": 75, "Height": 25, "Caption": "Next >", "Default": true},
     "events": {"OnClick": "NextBitBtnClick"}},
    {"class": "TNotebook", "name": "Notebook", "properties": {"Width": 430, "Height": 115, "ActivePage": "InstallPage"},
     "pages": [
       {"caption": "Language", "components": [
         {"class": "TComboBox", "name": "ComboBox", "properties": {"Items": ["English", "Deutsch"], "ItemIndex": 1}}]},
       {"caption": "InstallPage", "components": [
         {"class": "TProgressBar", "name": "ProgressBar", "properties": {"Max": 100, "Position": 30, "Smooth": true}}]}]},
    {"class": "TImage", "name": "LOGOKVImage",
     "properties": {"Left": 300, "Top": 120, "Tag": 4, "Picture": "logo.png", "AutoSize": true},
     "events": {"OnMouseDown": "OnImageMouseDown"}},
    {"class": "TLabel", "name": "WebLabel",
     "properties": {"Caption": "www", "Font": {"Color": "clBlue", "Style": ["fsUnderline"]}, "Transparent": true}},
    {"class": "TShape", "name": "Shape1",
     "properties": {"Shape": "stCircle", "Brush": {"Color": "$00FF00"}, "Pen": {"Width": 2}}},
    {"class": "TTimer", "name": "Timer1", "properties": {"Interval": 2000, "Enabled": false}},
    {"class": "TCTrayIcon", "name": "CTrayIcon", "properties": {"Hint": "Audio", "PopupMenu": "PopupMenu"}},
    {"class": "TPopupMenu", "name": "PopupMenu", "items": [
      {"name": "ModeMenu", "properties": {"Caption": "Plugin"}, "items": [
        {"name": "Plugin1", "properties": {"Caption": "A&&B", "RadioItem": true, "AutoCheck": true}}]},
      {"name": "CloseMenu", "properties": {"Caption": "Close"}}]}
  ]
})";

TEST_F(LoaderTest, BuildsTheFormInComponentOrderWithPropertiesAndHandlers) {
  Load(kWizard);
  EXPECT_EQ(form->Name(), L"MainForm");
  EXPECT_EQ(form->Caption(), L"Setup");
  EXPECT_EQ(form->ClientWidth(), 430);
  EXPECT_EQ(form->BorderStyle(), TFormBorderStyle::bsDialog);
  std::vector<std::wstring> names;
  for (int i = 0; i < form->ComponentCount(); ++i) names.push_back(form->Components(i)->Name());
  // A container comes before its contents: the notebook, then the controls of its pages, and each
  // menu item before its sub-items. The pages themselves do not appear among the form's
  // components.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"NextBitBtn", L"Notebook", L"ComboBox", L"ProgressBar",
                                              L"LOGOKVImage", L"WebLabel", L"Shape1", L"Timer1", L"CTrayIcon",
                                              L"PopupMenu", L"ModeMenu", L"Plugin1", L"CloseMenu"}));
  auto* next = static_cast<TBitBtn*>(form->FindComponent(L"NextBitBtn"));
  EXPECT_EQ(next->Font()->Name(), L"Tahoma") << "controls take the form's font";
  next->Click();
  EXPECT_EQ(form->nextClicks, 1);

  auto* book = static_cast<TNotebook*>(form->FindComponent(L"Notebook"));
  EXPECT_EQ(book->ActivePage(), L"InstallPage");
  auto* combo = static_cast<TComboBox*>(form->FindComponent(L"ComboBox"));
  // The form owns the combo box, which is why FindComponent finds it there, but its parent is the
  // first page.
  EXPECT_EQ(combo->Parent(), book->Pages(0));
  // Index 1 counts from zero and picks the second item.
  EXPECT_EQ(combo->Text(), L"Deutsch");
  EXPECT_EQ(static_cast<TProgressBar*>(form->FindComponent(L"ProgressBar"))->Position(), 30);

  auto* logo = static_cast<TImage*>(form->FindComponent(L"LOGOKVImage"));
  // The JSON gives no width or height; auto-size takes them from the picture: 300+57=357 and
  // 120+49=169.
  EXPECT_EQ(logo->BoundsRect(), (TRect{300, 120, 357, 169}));
  form->Show();
  form->MouseInput(WM_LBUTTONDOWN, {310, 125}, ssLeft);
  // The press at x=310 is 10 within the image, whose tag is 4, so the handler stores 4*1000+10.
  EXPECT_EQ(form->downs, (std::vector<int>{4010}));

  auto* web = static_cast<TLabel*>(form->FindComponent(L"WebLabel"));
  EXPECT_EQ(web->Font()->Color(), clBlue);
  EXPECT_EQ(web->Font()->Style(), fsUnderline);
  // The label's own font entry sets just colour and style, so the name still comes from the form.
  EXPECT_EQ(web->Font()->Name(), L"Tahoma");
  auto* shape = static_cast<TShape*>(form->FindComponent(L"Shape1"));
  EXPECT_EQ(shape->Shape(), TShapeType::stCircle);
  EXPECT_EQ(shape->Brush()->Color(), 0x00FF00u);
  EXPECT_EQ(shape->Pen()->Width(), 2);
  EXPECT_FALSE(static_cast<TTimer*>(form->FindComponent(L"Timer1"))->Enabled());

  auto* tray = static_cast<TTrayIcon*>(form->FindComponent(L"CTrayIcon"));
  // Stops the test here if the reference to the later menu was not resolved, as the next lines go
  // through this pointer.
  ASSERT_NE(tray->PopupMenu(), nullptr);
  TMenuItem* mode = tray->PopupMenu()->Items()->Items(0);
  EXPECT_EQ(mode->Caption(), L"Plugin");
  EXPECT_EQ(mode->Items(0)->Caption(), L"A&&B");
  EXPECT_TRUE(mode->Items(0)->RadioItem());
}

// An auto-sized label fits its text once the form is read, whatever order
// the file gives its properties in (a Width before or after the caption and
// font yields to the text, as in the VCL), and keeps fitting it afterwards.
TEST_F(LoaderTest, AutoSizedLabelsFitTheirTextOnceLoaded) {
  // Before and After differ in where Width stands among the properties; Fixed turns auto-size off
  // and serves as the contrast.
  Load(R"({"class": "TWizardForm", "components": [
    {"class": "TLabel", "name": "Before", "properties": {"Width": 3, "Caption": "www", "Font": {"Height": -20}}},
    {"class": "TLabel", "name": "After", "properties": {"Caption": "www", "Font": {"Height": -20}, "Width": 3}},
    {"class": "TLabel", "name": "Fixed", "properties": {"AutoSize": false, "Caption": "www", "Width": 3}}]})");
  TFont font;
  font.SetHeight(-20);
  // The expected size is measured with an equal font instead of being written as numbers, so the
  // test does not depend on how wide the text comes out.
  const TPoint extent = MeasureText(font, L"www", 0);
  for (const wchar_t* name : {L"Before", L"After"}) {
    auto* label = dynamic_cast<TLabel*>(form->FindComponent(name));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Width(), extent.X) << base::WideToUtf8(name);
    EXPECT_EQ(label->Height(), extent.Y) << base::WideToUtf8(name);
  }
  // With auto-size off, the width from the file stays although the text is wider.
  EXPECT_EQ(dynamic_cast<TLabel*>(form->FindComponent(L"Fixed"))->Width(), 3);
  auto* label = dynamic_cast<TLabel*>(form->FindComponent(L"After"));
  // The label's font has not changed, so the same font object still gives the expected width for
  // the longer caption.
  label->SetCaption(L"wwwwww");
  EXPECT_EQ(label->Width(), MeasureText(font, L"wwwwww", 0).X);
}

TEST_F(LoaderTest, FaultsNameTheFileAndLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"{\"class\": \"TWizardForm\",\n \"components\": [\n  {\"class\": \"TFancyGrid\"}]}",
       "forms/TWizardForm.json:3: unknown component class TFancyGrid"},
      {"{\"class\": \"TWizardForm\",\n \"components\": [{\"class\": \"TBitBtn\",\n"
       " \"events\": {\"OnClick\": \"BackBitBtnClick\"}}]}",
       "forms/TWizardForm.json:3: the form has no handler BackBitBtnClick"},
      {"{\"class\": \"TWizardForm\",\n \"components\": [{\"class\": \"TBitBtn\",\n"
       " \"events\": {\"OnClick\": \"OnImageMouseDown\"}}]}",
       "forms/TWizardForm.json:3: handler OnImageMouseDown does not fit this event"},
      {"{\"class\": \"TWizardForm\",\n\n \"properties\": {\"Caption\": 5}}",
       "forms/TWizardForm.json:3: expected a text"},
      {"{\"class\": \"TWizardForm\",\n \"components\": [{\"class\": \"TLabel\",\n \"properties\": "
       "{\"Stretch\": true}}]}",
       "forms/TWizardForm.json:3: TLabel has no property Stretch"},
      {"{\"class\": \"TWizardForm\",\n \"components\": [{\"class\": \"TImage\",\n \"properties\": "
       "{\"Picture\": "
       "\"none.bmp\"}}]}",
       "forms/TWizardForm.json:3: Cannot open file"},
      {"{\"class\": \"TMainForm\"}", "forms/TWizardForm.json:1: form class TMainForm is not TWizardForm"},
      {"{\"class\": \"TWizardForm\",\n \"components\": [\n  {\"class\": \"TLabel\",}]}",
       "forms/TWizardForm.json:3: syntax error"},
      {"{\"class\": \"TWizardForm\",\n \"components\": [{\"class\": \"TShape\",\n \"properties\": "
       "{\"Shape\": "
       "\"stStar\"}}]}",
       "forms/TWizardForm.json:3: expected one of stRectangle"},
      {"{\"class\": \"TWizardForm\",\n\n \"properties\": {\"Tag\": 1E999}}",
       "forms/TWizardForm.json:3: number overflow parsing '1E999'"},
  };
  for (const Case& c : cases) {
    // A new form for each case keeps components left by an earlier failed load out of the next
    // one. Load works on the form member, so that has to be switched as well.
    TWizardForm* fresh = new TWizardForm(&app);
    form = fresh;
    const std::string error = ErrorOf(c.text);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the message begins with the expected text.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

}  // namespace
