// Image lists with the tray icon that shows one of their pictures, list
// boxes, the directory list box on a machine's folders, and how form files
// declare them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "platform/crypto.h"
#include "tests/support/test_machine.h"
#include "ui/form_loader.h"
#include "ui/image_list.h"
#include "ui/list_boxes.h"
#include "ui/tray_icon.h"
#include "ui_test_support.h"

namespace {

using namespace ui;

TPicture PictureOf(int width, int height) {
  TPicture picture;
  picture.LoadFromBytes(uitest::PngHeader(width, height));
  return picture;
}

struct TrayPictureTest : uitest::AppFixture, ::testing::Test {
  TForm* form = new TForm(&app);
  TTrayIcon* tray = new TTrayIcon(form);
};

TEST_F(TrayPictureTest, ShowsThePictureAtItsIndexAndForgetsAListThatGoes) {
  tray->Icon()->Assign(PictureOf(16, 16));
  EXPECT_EQ(tray->ShownIcon().Width(), 16) << "without a list the tray shows its own icon";

  auto* list = new TImageList(form);
  tray->SetIcons(list);
  tray->SetIconIndex(1);
  EXPECT_TRUE(tray->ShownIcon().Empty()) << "index 1 of an empty list shows nothing";
  list->Add(PictureOf(20, 20));
  list->Add(PictureOf(32, 32));
  EXPECT_EQ(tray->ShownIcon().Width(), 32);
  tray->SetIconIndex(-1);
  EXPECT_TRUE(tray->ShownIcon().Empty());
  tray->SetIconIndex(0);
  EXPECT_EQ(tray->ShownIcon().Width(), 20);

  delete list;
  EXPECT_EQ(tray->Icons(), nullptr);
  EXPECT_EQ(tray->ShownIcon().Width(), 16);
}

TEST(ListBox, SelectsOnlyWhatItHoldsAndReportsTheUsersChoice) {
  uitest::AppFixture fixture;
  TForm* form = new TForm(&fixture.app);
  auto* list = new TListBox(form);
  int clicks = 0;
  list->OnClick = [&](TObject*) { ++clicks; };
  list->SetItems({L"English", L"Deutsch"});
  const struct {
    int index, selected;
  } cases[] = {{1, 1}, {2, -1}, {0, 0}, {-5, -1}};
  for (const auto& c : cases) {
    list->SetItemIndex(c.index);
    EXPECT_EQ(list->ItemIndex(), c.selected) << c.index;
  }
  list->SetItemIndex(1);
  list->SetItems({L"Français"});
  EXPECT_EQ(list->ItemIndex(), -1) << "new items clear the selection";
  EXPECT_EQ(clicks, 0);
  list->UserSelect(0);
  EXPECT_EQ(list->ItemIndex(), 0);
  EXPECT_EQ(clicks, 1);
}

TEST(DirectoryListBox, ListsTheWayDownAndTheSubfoldersSorted) {
  test::TestMachine machine;
  const std::filesystem::path skins = machine.DriveC() / "KV" / "Skin";
  for (const char* name : {"graphite", "Aqua", "Zinc"}) std::filesystem::create_directories(skins / name);
  std::filesystem::create_directories(skins / "1366x768");
  std::ofstream(skins / "SkinSetting.ini") << "[Main]\n";  // a file, not listed

  uitest::AppFixture fixture;
  TForm* form = new TForm(&fixture.app);
  auto* folders = new TDirectoryListBox(form);
  ASSERT_TRUE(folders->SetDirectory(L"C:\\KV\\Skin\\"));
  EXPECT_EQ(folders->Directory(), L"C:\\KV\\Skin");
  EXPECT_EQ(folders->Items(),
            (std::vector<std::wstring>{L"C:\\", L"KV", L"Skin", L"1366x768", L"Aqua", L"graphite", L"Zinc"}));
  EXPECT_EQ(folders->ItemIndex(), 2);
  const struct {
    int index;
    const wchar_t* path;
  } paths[] = {{0, L"C:\\"}, {1, L"C:\\KV"}, {2, L"C:\\KV\\Skin"}, {5, L"C:\\KV\\Skin\\graphite"},
               {7, L""},     {-1, L""}};
  for (const auto& p : paths) EXPECT_EQ(folders->GetItemPath(p.index), p.path) << p.index;

  ASSERT_TRUE(folders->SetDirectory(L"C:\\"));
  EXPECT_EQ(folders->GetItemPath(1), L"C:\\KV") << "a root's subfolders sit right below it";

  for (const wchar_t* bad : {L"C:\\KV\\Missing", L"C:\\KV\\Skin\\SkinSetting.ini", L""}) {
    EXPECT_FALSE(folders->SetDirectory(bad)) << base::WideToUtf8(bad);
    EXPECT_EQ(folders->Count(), 0);
    EXPECT_EQ(folders->Directory(), L"");
  }
}

class TTrayForm : public TForm {
 public:
  using TForm::TForm;
  const wchar_t* ClassName() const override { return L"TTrayForm"; }
};

struct ListFormTest : uitest::AppFixture, ::testing::Test {
  std::string Load(const std::string& components) {
    form = new TTrayForm(&app);
    try {
      LoadFormText(*form, R"({"class": "TTrayForm", "components": [)" + components + "]}", "t.json",
                   uitest::WriteTempFile("icon.png", uitest::PngHeader(24, 24)).parent_path());
    } catch (const EFormError& error) {
      return base::WideToUtf8(error.Message());
    }
    return "";
  }
  TTrayForm* form = nullptr;
};

TEST_F(ListFormTest, DeclaresImageListsListBoxesAndInlinePictures) {
  const std::vector<uint8_t> png = uitest::PngHeader(40, 30);
  const std::string inline_png = platform::Base64Encode(png.data(), png.size());
  ASSERT_EQ(Load(R"({"class": "TCTrayIcon", "name": "CTrayIcon", "properties": {"Icons": "ImageList", "IconIndex": 1}},
                    {"class": "TImageList", "name": "ImageList",
                     "properties": {"Images": [{"Data": ")" + inline_png + R"("}, "icon.png"]}},
                    {"class": "TListBox", "name": "LanguageMapListBox",
                     "properties": {"Visible": false, "Items": ["A", "B"], "ItemIndex": 1}},
                    {"class": "TDirectoryListBox", "name": "DirectoryListBox", "properties": {"Visible": false}})"),
            "");
  auto* tray = static_cast<TTrayIcon*>(form->FindComponent(L"CTrayIcon"));
  auto* images = static_cast<TImageList*>(form->FindComponent(L"ImageList"));
  ASSERT_EQ(tray->Icons(), images) << "a tray may name a list that comes later in the file";
  ASSERT_EQ(images->Count(), 2);
  EXPECT_EQ(images->Picture(0)->Width(), 40);
  EXPECT_EQ(base::WideToUtf8(images->Picture(0)->Source()), "t.json#/components/1/properties/Images/0");
  EXPECT_EQ(tray->ShownIcon().Width(), 24);
  auto* map = static_cast<TListBox*>(form->FindComponent(L"LanguageMapListBox"));
  EXPECT_FALSE(map->Visible());
  EXPECT_EQ(map->ItemIndex(), 1);
  EXPECT_EQ(form->FindComponent(L"DirectoryListBox")->ClassName(), std::wstring(L"TDirectoryListBox"));
}

TEST_F(ListFormTest, RefusesWrongReferencesAndBrokenPictures) {
  const struct {
    const char* components;
    const char* error;
  } cases[] = {
      {R"({"class": "TCTrayIcon", "properties": {"Icons": "Menu"}}, {"class": "TPopupMenu", "name": "Menu"})",
       "Icons must name a TImageList"},
      {R"({"class": "TCTrayIcon", "properties": {"Icons": "Nowhere"}})", "Icons must name a TImageList"},
      {R"({"class": "TImageList", "name": "L"}, {"class": "TTimer", "properties": {"Icons": "L"}})",
       "Icons must name a TImageList of the form, on a tray icon"},
      {R"({"class": "TImageList", "properties": {"Images": "icon.png"}})", "Images must be a list"},
      {R"({"class": "TImageList", "properties": {"Images": [{"Data": "!!!!"}]}})", "Data must be Base64"},
      {R"({"class": "TImageList", "properties": {"Images": [{"Data": "", "Name": "x"}]}})",
       "an inline picture is an object holding only Data"},
      {R"({"class": "TImageList", "properties": {"Images": [{"Data": "AAAA"}]}})", ""},
      {R"({"class": "TListBox", "properties": {"Items": "A"}})", "expected a list of texts"},
  };
  for (const auto& c : cases) {
    const std::string error = Load(c.components);
    if (*c.error == '\0') {
      EXPECT_NE(error, "") << "bytes that are no picture: " << c.components;
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
}

}  // namespace
