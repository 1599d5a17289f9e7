// The main window's form file checked against what the panel's features
// expect of it: tags, the controls that skin keys and language keys drive,
// hidden controls, timers, the tray and its menu, and the stacking order
// that decides which control a click reaches.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "forms_test_support.h"
#include "ui/dialogs.h"
#include "ui/form_loader.h"
#include "ui/graphic_controls.h"
#include "ui/image_list.h"
#include "ui/list_boxes.h"
#include "ui/media_player.h"
#include "ui/menus.h"
#include "ui/std_controls.h"
#include "ui/timer.h"
#include "ui/tray_icon.h"
#include "tests/ui/ui_test_support.h"

namespace {

using namespace ui;
using panelforms::TRecordingForm;

// Splits at whitespace, so runs of spaces do no harm and an empty text gives an empty list. Long
// lists below are adjacent literals that the compiler joins, so each piece but the last needs its
// trailing space: without it two names would melt into one.
std::vector<std::wstring> Words(const char* text) {
  std::istringstream in(text);
  std::vector<std::wstring> words;
  for (std::string word; in >> word;) words.push_back(base::Utf8ToWide(word));
  return words;
}

// The names are grouped by the kind of event: notifications that carry just the sender, then mouse
// presses and releases, then mouse moves. A handler added to the form file has to be added to its
// group here too, or the binding test fails. The lists are built once and shared by the forms of
// all tests.
const panelforms::HandlerNames& MainFormHandlers() {
  static const panelforms::HandlerNames handlers{
      Words("FormCreate FormActivate FormDestroy CloseImageClick MinimizeImageClick CloseMenuClick TimerTimer "
            "Timer1Timer BeeTimerTimer BeePlayTimerTimer CTrayIconRestore ListenToDeviceCheckBoxClick "
            "BeeCheckBoxClick EQResetImageClick D3ResetImageClick VirtualResetImageClick ENCFunctionImageClick "
            "VMFunctionImageClick VMEffectNoneImageClick VMEffect1ImageClick VMEffect2ImageClick "
            "VMEffect3ImageClick VMEffect4ImageClick ColorBreatheCheckImageClick ColorRainbowCheckImageClick "
            "ColorPulsatingCheckImageClick ColorLEDOffCheckImageClick ColorSingleCheckImageClick PageLEDClick "
            "PageLEDLabelClick"),
      Words("FormMouseDown OnImageMouseDown OnImageMouseUp OnLabelMouseDown OnLabelMouseUp OnLabelPageMouseDown "
            "OnShapeMouseDown ENCSliderImageMouseDown ENCSliderImageMouseUp ColorBreatheSliderImageMouseDown "
            "ColorBreatheSliderImageMouseUp ColorRainbowSliderImageMouseDown ColorRainbowSliderImageMouseUp "
            "ColorPulsatingSliderImageMouseDown ColorPulsatingSliderImageMouseUp"),
      Words("ENCSliderImageMouseMove ColorBreatheSliderImageMouseMove ColorRainbowSliderImageMouseMove "
            "ColorPulsatingSliderImageMouseMove"),
      {}};
  return handlers;
}

// AppFixture comes first among the bases because the form's initializer below already takes the
// address of app. That initializer runs before the constructor's body, so LoadForm fills a form
// that exists. Each test gets a freshly loaded form, and its calls list starts with nothing
// recorded by the test before.
struct MainFormTest : uitest::AppFixture, ::testing::Test {
  MainFormTest() { LoadForm(*form, panelforms::PanelFormFile("TAudioMainForm.json")); }
  template <class T>
  T* Find(const std::wstring& name) {
    // Null means either that no component has this name or that it is of another type, so a plain
    // null check on the result tests both at once.
    return dynamic_cast<T*>(form->FindComponent(name));
  }
  // Goes through all components, not just the visible controls, so an unexpected component that
  // carries the tag shows up as an extra name. The set makes the order in the form file
  // irrelevant.
  std::set<std::wstring> NamesWithTag(int tag) {
    std::set<std::wstring> names;
    for (int i = 0; i < form->ComponentCount(); ++i) {
      if (form->Components(i)->Tag() == tag) names.insert(form->Components(i)->Name());
    }
    return names;
  }
  // Records each handler run as the handler's name, a space and the sender's name, for example
  // "CloseImageClick CloseImage". The tests compare these texts instead of watching for effects.
  TRecordingForm* form = new TRecordingForm(&app, L"TAudioMainForm", MainFormHandlers());
};

TEST_F(MainFormTest, IsTheBorderlessKvpanelWindowWithItsLifecycleHandlers) {
  EXPECT_EQ(form->Name(), L"AudioMainForm");
  EXPECT_EQ(form->Caption(), L"kvpanel");
  EXPECT_EQ(form->BorderStyle(), TFormBorderStyle::bsNone);
  EXPECT_EQ(form->ClientWidth(), 819);
  EXPECT_EQ(form->ClientHeight(), 513);
  EXPECT_TRUE(form->DoubleBuffered());
  // The events are raised by hand. The list is compared whole and was not cleared before, so the
  // check also proves that loading the form ran no recorded handler by itself.
  form->OnCreate(form);
  form->OnActivate(form);
  form->OnDestroy(form);
  EXPECT_EQ(form->calls, (std::vector<std::wstring>{L"FormCreate AudioMainForm", L"FormActivate AudioMainForm",
                                                    L"FormDestroy AudioMainForm"}));
}

TEST_F(MainFormTest, BindsEveryHandlerTheWindowAndItsFeaturesName) {
  // Equality works in both directions: it fails on a handler the file names but the lists above
  // lack, and on one listed above that the file no longer uses.
  EXPECT_EQ(panelforms::HandlersNamedIn(panelforms::PanelFormFile("TAudioMainForm.json")),
            panelforms::AllNames(MainFormHandlers()));
  auto* background = Find<TImage>(L"MainFormImage");
  // The background image is bound to the form's own mouse handler, so the sender recorded is
  // MainFormImage and not the form. The event is called directly here, without hit testing; real
  // clicks by position are tried in the last test.
  background->OnMouseDown(background, TMouseButton::mbLeft, ssLeft, 5, 5);
  auto* close = Find<TImage>(L"CloseImage");
  close->Click();
  EXPECT_EQ(form->calls,
            (std::vector<std::wstring>{L"FormMouseDown MainFormImage", L"CloseImageClick CloseImage"}));
}

// A tag ties a picture to its label, so that a handler shared by many controls can tell from the
// number which function was meant. An extra control on a tag is as wrong as a missing one, since
// it would be taken for that function.
TEST_F(MainFormTest, EveryTagBelongsToExactlyTheControlsThatShareIt) {
  // The equalizer and microphone sliders add 100 for the bar and 200 for the lower bar: 29, 129
  // and 229 for 60 Hz, 38, 138 and 238 for the microphone. This is no general rule, since 226 to
  // 228 are page tabs and the 3D sliders share a single tag with their bars. Longer runs are
  // sampled at their ends, such as 9 and 12 or 151 and 157; the tags between are not compared.
  const std::map<int, const char*> tags = {
      {1, "MinimizeImage"},
      {2, "Menu1Image Menu1Label"},
      {3, "Menu2Image Menu2Label"},
      {4, "Menu3Image Menu3Label"},
      {5, "EQResetImage EQResetLabel"},
      {6, "D3ResetImage D3ResetLabel"},
      {7, "EQEQENImage EQEQENLabel"},
      {8, "EQ3DENImage EQ3DENLabel"},
      {9, "EQS1Image EQS1Label"},
      {12, "EQS4Image EQS4Label"},
      {13, "D3FBMImage D3FBMLabel"},
      {14, "D3AlphaImage D3AlphaLabel"},
      {15, "D3BetaImage D3BetaLabel"},
      {16, "EffectButtonNonImage EffectNonLabel"},
      {17, "EffectButtonTheaterImage EffectTheaterLabel"},
      // The two effect buttons whose names cross their tags; the labels
      // follow the tags (18 the bathroom, 20 the stone gallery).
      {18, "EffectButtonStoneGalleryImage EffectBathroomLabel"},
      {19, "EffectButtonLivingroomImage EffectLivingroomLabel"},
      {20, "EffectButtonBathroomImage EffectStoneGalleryLabel"},
      {21, "MicBoostImage MicBoostLabel"},
      {22, "MicMuteImage MicMuteLabel"},
      {89, "MicMonitorImage MicMonitorLabel"},
      {23, "PageEQImage PageEQLabel"},
      {24, "Page3DLabel"},
      {25, "PageEffectImage PageEffectLabel"},
      {26, "PageMicImage PageMicLabel"},
      {27, "PageVirtual7p1Image PageVirtual7p1Label"},
      {226, "PageVMEffectImage PageVMEffectLabel"},
      {227, "PageENCImage PageENCLabel"},
      {228, "PageLEDImage PageLEDLabel"},
      {28, "SyncImage SyncLabel"},
      {29, "EQ60HzSliderImage EQ60HzValueLabel"},
      {33, "EQ12000HzSliderImage EQ12000HzValueLabel"},
      {129, "EQ60HzBarImage"},
      {133, "EQ12000HzBarImage"},
      {229, "EQ60HzBarDownImage"},
      {233, "EQ12000HzBarDownImage"},
      {34, "D3LBetaSliderImage D3LBetaBarImage D3LBetaGraduationImage D3LBetaValueLabel"},
      {35, "D3LAlphaSliderImage D3LAlphaBarImage D3LAlphaGraduationImage D3LAlphaValueLabel"},
      {36, "D3RBetaSliderImage D3RBetaBarImage D3RBetaGraduationImage D3RBetaValueLabel"},
      {37, "D3RAlphaSliderImage D3RAlphaBarImage D3RAlphaGraduationImage D3RAlphaValueLabel"},
      {38, "MicSliderImage MicValueLabel"},
      {138, "MicBarImage"},
      {238, "MicBarDownImage"},
      {88, "ENCSliderImage"},
      {39, "VirtualLImage"},
      {40, "VirtualRImage"},
      {41, "VirtualCImage"},
      {42, "VirtualSUBImage"},
      {43, "VirtualLSImage"},
      {44, "VirtualRSImage"},
      {45, "VirtualLBImage"},
      {46, "VirtualRBImage"},
      {47, "VirtualEnableImage VirtualENLabel"},
      {48, "VirtualResetImage VirtualResetLabel"},
      {49, "VirtualClockwiseImage VirtualClockwiseLabel"},
      {50, "VirtualCounterclockwiseImage VirtualCounterclockwiseLabel"},
      {51, "LEDImage"},
      {52, "VirtualNarrowImage VirtualNarrowLabel"},
      {53, "VirtualEnlargeImage VirtualEnlargeLabel"},
      {54, "DeviceInImage DeviceInLabel"},
      {55, "DeviceOutImage DeviceOutLabel"},
      {151, "Color01Shape"},
      {157, "Color07Shape"},
      {183, "ColorBreatheShape"},
      {184, "ColorSingleShape"},
  };
  for (const auto& [tag, names] : tags) {
    // The expected names are turned into a set as well, so their order within a row of the table
    // has no meaning.
    const std::vector<std::wstring> expected = Words(names);
    EXPECT_EQ(NamesWithTag(tag), std::set<std::wstring>(expected.begin(), expected.end())) << "tag " << tag;
  }
  // The close button is told apart by its own click handler. Tag 0 is kept out of the table
  // because other components may carry it too.
  EXPECT_EQ(Find<TImage>(L"CloseImage")->Tag(), 0);
}

// The controls that a skin key drives: its name without Up or Down, except
// for the keys that name another control.
std::wstring ControlOfSkinKey(const std::wstring& key) {
  // Keys that drive a control of another name ($& keeps the key).
  static const std::pair<std::wregex, std::wstring> other[] = {
      {std::wregex(L"LedImage(Up|Down)"), L"LEDImage"},
      {std::wregex(L"DeviceActive(Up|Down)Image"), L"DeviceInImage"},
      {std::wregex(L"DeviceUnActive(Up|Down)Image"), L"DeviceOutImage"},
      {std::wregex(L"D3(Alpha|Beta)(Indep|Dep|Inv)Image"), L"D3$1Image"},
      {std::wregex(L"MainLeftImage[1-4]"), L"MainLeftImage"},
      {std::wregex(L"EffectPic\\w+Image"), L"EffectPicImage"},
      {std::wregex(L"\\w+BarDownImage"), L"$&"},
  };
  // The first pattern that matches the whole key decides. $1 keeps the captured part, so
  // D3AlphaIndepImage gives D3AlphaImage, and the three states of that button meet on one control.
  // The BarDown pattern returns the key unchanged: EQ60HzBarDownImage is a control of its own, and
  // the general rule below would turn it into EQ60HzBarImage.
  for (const auto& [pattern, control] : other) {
    if (std::regex_match(key, pattern)) return std::regex_replace(key, pattern, control);
  }
  // Removes the state at the end of the key and keeps a following Image through $2. CloseImageUp
  // becomes CloseImage, PageEQUpImage becomes PageEQImage, and Back_EQImage, which has no state,
  // passes through as it is. The anchor at the end protects an Up or Down in the middle of a name.
  static const std::wregex state(L"(Up|Down)(Image)?$");
  return std::regex_replace(key, state, L"$2");
}

// Works in both directions: first each key must lead to an image, then each image must be led to
// by a key or be one of the two named exceptions.
TEST_F(MainFormTest, EverySkinKeyDrivesAnImageOfTheWindow) {
  // One string per group of keys, with the comma ending a group. The grouping is for the reader
  // only, as the groups are all treated alike.
  const char* keys[] = {
      // Main
      "MainFormImage CloseImageUp CloseImageDown MinimizeImageUp MinimizeImageDown DeviceActiveImage Menu1ImageUp "
      "Menu1ImageDown Menu2ImageUp Menu2ImageDown Menu3ImageUp Menu3ImageDown LogoImage LedImageUp LedImageDown "
      "MainLeftImage1 MainLeftImage2 MainLeftImage3 MainLeftImage4 DeviceActiveUpImage DeviceActiveDownImage "
      "DeviceUnActiveUpImage DeviceUnActiveDownImage PageEQUpImage PageEffectUpImage PageMicUpImage "
      "PageVirtual7p1UpImage PageEQDownImage PageEffectDownImage PageMicDownImage PageVirtual7p1DownImage "
      "PageLEDUpImage PageLEDDownImage PageENCUpImage PageENCDownImage PageVMEffectUpImage PageVMEffectDownImage",
      // EQ
      "Back_EQImage EQEQENImageUp EQEQENImageDown EQ3DENImageUp EQ3DENImageDown EQResetImageUp EQResetImageDown "
      "EQS1ImageUp EQS1ImageDown EQS2ImageUp EQS2ImageDown EQS3ImageUp EQS3ImageDown EQS4ImageUp EQS4ImageDown "
      "EQButtonLineImage1 EQButtonLineImage2 EQButtonLineImage3 EQButtonLineImage4 EQButtonLineImage5 "
      "EQGraduationImage EQ60HzBarImage EQ300HzBarImage EQ1200HzBarImage EQ3600HzBarImage EQ12000HzBarImage "
      "EQ60HzSliderImage EQ300HzSliderImage EQ1200HzSliderImage EQ3600HzSliderImage EQ12000HzSliderImage "
      "EQ60HzBarDownImage EQ300HzBarDownImage EQ1200HzBarDownImage EQ3600HzBarDownImage EQ12000HzBarDownImage",
      // 3D
      "Back_3DImage D33DENImageUp D33DENImageDown D3FBMImageUp D3FBMImageDown D3ResetImageUp D3ResetImageDown "
      "D3LChannelImage D3RChannelImage D3ConnectionImage D3AlphaIndepImage D3AlphaDepImage D3AlphaInvImage "
      "D3BetaIndepImage D3BetaDepImage D3BetaInvImage D3ButtonLineImage1 D3ButtonLineImage2 "
      "D3LAlphaGraduationImage D3LBetaGraduationImage D3RAlphaGraduationImage D3RBetaGraduationImage "
      "D3LAlphaBarImage D3LBetaBarImage D3RAlphaBarImage D3RBetaBarImage D3LAlphaSliderImage D3LBetaSliderImage "
      "D3RAlphaSliderImage D3RBetaSliderImage",
      // Effect
      "Back_EffectImage EffectButtonNonImageUp EffectButtonNonImageDown EffectButtonTheaterImageUp "
      "EffectButtonTheaterImageDown EffectButtonBathroomImageUp EffectButtonBathroomImageDown "
      "EffectButtonLivingroomImageUp EffectButtonLivingroomImageDown EffectButtonStoneGalleryImageUp "
      "EffectButtonStoneGalleryImageDown EffectButtonLineImage1 EffectButtonLineImage2 EffectButtonLineImage3 "
      "EffectButtonLineImage4 EffectPicNonImage EffectPicTheaterImage EffectPicBathroomImage "
      "EffectPicLivingroomImage EffectPicStoneGalleryImage EffectNonUpImage EffectNonDownImage "
      "EffectTheaterUpImage EffectTheaterDownImage EffectStoneGalleryUpImage EffectStoneGalleryDownImage "
      "EffectLivingroomUpImage EffectLivingroomDownImage EffectBathroomUpImage EffectBathroomDownImage",
      // Mic
      "Back_MicImage MicBoostImageUp MicBoostImageDown MicMuteImageUp MicMuteImageDown MicMonitorImageUp "
      "MicMonitorImageDown MicButtonLineImage MicPicImage MicProgressImage MicGainImage MicGraduationImage "
      "MicBarImage MicSliderImage MicValueImage MicBarDownImage",
      // Virtual7ch1
      "Back_Virtual7p1Image VirtualEnableImageUp VirtualEnableImageDown VirtualClockwiseUpImage "
      "VirtualClockwiseDownImage VirtualCounterclockwiseUpImage VirtualCounterclockwiseDownImage "
      "VirtualEnlargeUpImage VirtualEnlargeDownImage VirtualNarrowUpImage VirtualNarrowDownImage "
      "VirtualResetUpImage VirtualResetDownImage VirtualPicImage VirtualCImage VirtualLImage VirtualLSImage "
      "VirtualLBImage VirtualRBImage VirtualRSImage VirtualRImage VirtualSUBImage VirtualButtonLineImage1 "
      "VirtualButtonLineImage2 VirtualButtonLineImage3",
      // LED
      "ColorBreatheBarImage ColorRainbowBarImage ColorPulsatingBarImage ColorBreatheSliderUpImage "
      "ColorBreatheSliderDownImage ColorRainbowSliderUpImage ColorRainbowSliderDownImage "
      "ColorPulsatingSliderUpImage ColorPulsatingSliderDownImage ColorBreatheCheckUpImage "
      "ColorBreatheCheckDownImage ColorRainbowCheckUpImage ColorRainbowCheckDownImage "
      "ColorPulsatingCheckUpImage ColorPulsatingCheckDownImage ColorLEDOffCheckUpImage ColorLEDOffCheckDownImage "
      "ColorSingleCheckUpImage ColorSingleCheckDownImage",
      // ENC, VoiceMagic
      "ENCFunctionUpImage ENCFunctionDownImage ENCBarImage ENCSliderImage ENCValueImage VMEffectNoneUpImage "
      "VMEffectNoneDownImage VMEffect1UpImage VMEffect1DownImage VMEffect2UpImage VMEffect2DownImage "
      "VMEffect3UpImage VMEffect3DownImage VMEffect4UpImage VMEffect4DownImage VMFunctionUpImage "
      "VMFunctionDownImage",
  };
  // Collects the controls reached. Keys for the states of one button fall together here:
  // MainLeftImage1 to MainLeftImage4 leave the single entry MainLeftImage.
  std::set<std::wstring> driven;
  for (const char* section : keys) {
    for (const std::wstring& key : Words(section)) {
      const std::wstring control = ControlOfSkinKey(key);
      // The control must be an image and not merely exist, because a label of the same name could
      // not show the picture.
      EXPECT_NE(Find<TImage>(control), nullptr) << base::WideToUtf8(key) << " drives " << base::WideToUtf8(control);
      driven.insert(control);
    }
  }
  // Each image either shows a skin entry or is named by a feature.
  for (int i = 0; i < form->ComponentCount(); ++i) {
    // Components that are not images give null from the cast and are passed over. A new image
    // without a skin key ends up here, and it needs either a key in the lists above or a place
    // among the exceptions.
    if (auto* image = dynamic_cast<TImage*>(form->Components(i)); image && !driven.count(image->Name())) {
      EXPECT_TRUE(image->Name() == L"SyncImage" || image->Name() == L"BeeImage") << base::WideToUtf8(image->Name());
    }
  }
}

TEST_F(MainFormTest, EveryLanguageKeyHasItsLabel) {
  // The map is ordered by the addresses of its keys, not by their text. That is enough for walking
  // through it, but a search by text would not work. The keys are written out because no single
  // rule leads from key to label: LabelSX shows on SXLabel, but LabelPageVirtual7ch1 on
  // PageVirtual7p1Label and Label3DConnection on D3ConnectLabel.
  const std::map<const char*, const char*> labels = {
      {"LabelMenu1", "Menu1Label"},
      {"LabelMenu2", "Menu2Label"},
      {"LabelMenu3", "Menu3Label"},
      {"LabelPageEQ", "PageEQLabel"},
      {"LabelPage3D", "Page3DLabel"},
      {"LabelPageEffect", "PageEffectLabel"},
      {"LabelPageMic", "PageMicLabel"},
      {"LabelPageVirtual7ch1", "PageVirtual7p1Label"},
      {"LabelPageLED", "PageLEDLabel"},
      {"LabelPageENC", "PageENCLabel"},
      {"LabelPageVMEffect", "PageVMEffectLabel"},
      {"LabelActive", "DeviceActiveLabel"},
      {"LabelSync", "SyncLabel"},
      {"LabelSetting", "SettingLabel"},
      {"LabelSX", "SXLabel"},
      {"LabelFeatures", "FeaturesLabel"},
      {"LabelCompanyName", "CompanyNameLabel"},
      {"DeviceInLabel", "DeviceInLabel"},
      {"DeviceOutLabel", "DeviceOutLabel"},
      {"LabelEQEnable", "EQEQENLabel"},
      {"LableEQ3DEnable", "EQ3DENLabel"},
      {"LabelEQReset", "EQResetLabel"},
      {"LabelEQS1", "EQS1Label"},
      {"LabelEQS2", "EQS2Label"},
      {"LabelEQS3", "EQS3Label"},
      {"LabelEQS4", "EQS4Label"},
      {"LabelEQ60Hz", "EQ60HzLabel"},
      {"LabelEQ300Hz", "EQ300HzLabel"},
      {"LabelEQ1200Hz", "EQ1200HzLabel"},
      {"LabelEQ3600Hz", "EQ3600HzLabel"},
      {"LabelEQ12000Hz", "EQ12000HzLabel"},
      {"Label3DEnable", "D33DENLabel"},
      {"Label3DFBM", "D3FBMLabel"},
      {"Label3DReset", "D3ResetLabel"},
      {"Label3DLeftChannel", "D3LChannelLabel"},
      {"Label3DRightChannel", "D3RChannelLabel"},
      {"Label3DConnection", "D3ConnectLabel"},
      {"LabelEffectNothing", "EffectNonLabel"},
      {"LabelEffectTheater", "EffectTheaterLabel"},
      {"LabelEffectBathroom", "EffectBathroomLabel"},
      {"LabelEffectLivingroom", "EffectLivingroomLabel"},
      {"LabelEffectStoneGallery", "EffectStoneGalleryLabel"},
      {"LabelMicBoost", "MicBoostLabel"},
      {"LabelMicMute", "MicMuteLabel"},
      {"LabelMicMonitor", "MicMonitorLabel"},
      {"LabelMicGain", "MicGainLabel"},
      {"LabelMicValue", "MicValueLabel"},
      {"Label7ch1Enable", "VirtualENLabel"},
      {"LabelVirtualClockwise", "VirtualClockwiseLabel"},
      {"LabelVirtualCounterclockwise", "VirtualCounterclockwiseLabel"},
      {"LabelVirtualEnlarge", "VirtualEnlargeLabel"},
      {"LabelVirtualNarrow", "VirtualNarrowLabel"},
      {"Label7ch1Reset", "VirtualResetLabel"},
      {"LabelENCValue", "ENCValueLabel"},
  };
  // The check is made on the label; the key appears in the message to tell which text would have
  // no place to be shown.
  for (const auto& [key, label] : labels)
    EXPECT_NE(Find<TLabel>(base::Utf8ToWide(label)), nullptr) << key << " shows on " << label;
  // Keys named after their labels.
  for (const std::wstring& label :
       Words("ColorBreatheLabel ColorRainbowLabel ColorPulsatingLabel ColorSelectLabel ColorEffectLabel "
             "ColorLEDOffLabel ColorSingleLabel ColorSlowLabel ColorFastLabel ENCFunctionLabel VMEffectNoneLabel "
             "VMEffect1Label VMEffect2Label VMEffect3Label VMEffect4Label VMFunctionLabel"))
    EXPECT_NE(Find<TLabel>(label), nullptr) << base::WideToUtf8(label);
}

TEST_F(MainFormTest, PageTabsAndTheirLabelsShareTagsAndRouteToThePageSwitch) {
  // The 3D page is left out because its tag, 24, belongs to a label alone, so there is no image to
  // compare with.
  for (const char* page : {"EQ", "Effect", "Mic", "Virtual7p1", "LED", "ENC", "VMEffect"}) {
    const std::wstring stem = L"Page" + base::Utf8ToWide(page);
    auto* image = Find<TImage>(stem + L"Image");
    auto* label = Find<TLabel>(stem + L"Label");
    // A fatal check, since both pointers are followed right after it; it ends the test at the
    // first page that lacks one of the two.
    ASSERT_TRUE(image && label) << page;
    EXPECT_EQ(image->Tag(), label->Tag()) << page;
    ASSERT_TRUE(label->OnMouseDown) << page;
    // The form is the same for all pages, so the entries of the previous page have to go before
    // the whole list is compared.
    form->calls.clear();
    label->OnMouseDown(label, TMouseButton::mbLeft, ssLeft, 1, 1);
    // Page labels have a handler of their own, OnLabelPageMouseDown, while ordinary labels use
    // OnLabelMouseDown. Binding the wrong one would still run a handler, which is why the name is
    // compared and not just the fact of a call.
    EXPECT_EQ(form->calls, std::vector<std::wstring>{L"OnLabelPageMouseDown " + stem + L"Label"});
  }
}

TEST_F(MainFormTest, ControlsTheFeaturesShowLaterStartHidden) {
  // The lookup asks for the common base type, so images, labels, check boxes and list boxes can
  // stand in one list.
  for (const std::wstring& name :
       Words("SyncImage SyncLabel BeeImage ListenToDeviceCheckBox BeeCheckBox DirectoryListBox LanguageMapListBox "
             "EQ60HzValueLabel EQ300HzValueLabel EQ1200HzValueLabel EQ3600HzValueLabel EQ12000HzValueLabel"))
    EXPECT_FALSE(Find<TControl>(name)->Visible()) << base::WideToUtf8(name);
  // Hidden and disabled are separate states: a feature that wants this box to be usable has to set
  // both.
  EXPECT_FALSE(Find<TCheckBox>(L"ListenToDeviceCheckBox")->Enabled());
  EXPECT_EQ(Find<TCheckBox>(L"BeeCheckBox")->Caption(), L"Bee");
  // A counterexample: it shows that Visible does tell the two states apart on a form that has not
  // been shown yet.
  EXPECT_TRUE(Find<TImage>(L"CloseImage")->Visible());
  // The loop above accepted any kind of control under these two names; here their actual types are
  // settled.
  EXPECT_NE(Find<TDirectoryListBox>(L"DirectoryListBox"), nullptr);
  EXPECT_NE(Find<TListBox>(L"LanguageMapListBox"), nullptr);
}

TEST_F(MainFormTest, TimersTickAtTheirIntervalsAndStartAsTheFeaturesNeed) {
  // The intervals are in milliseconds. The first two timers run from the start, while the two Bee
  // timers wait until something enables them.
  const struct {
    const wchar_t* name;
    unsigned interval;
    bool enabled;
  } timers[] = {{L"Timer", 20, true}, {L"Timer1", 2000, true}, {L"BeeTimer", 10, false}, {L"BeePlayTimer", 100, false}};
  for (const auto& t : timers) {
    auto* timer = Find<TTimer>(t.name);
    ASSERT_NE(timer, nullptr) << base::WideToUtf8(t.name);
    EXPECT_EQ(timer->Interval(), t.interval) << base::WideToUtf8(t.name);
    EXPECT_EQ(timer->Enabled(), t.enabled) << base::WideToUtf8(t.name);
    // Calling an unbound event is not an option, so the binding is checked first.
    ASSERT_TRUE(timer->OnTimer);
    form->calls.clear();
    // The event is raised directly, so the test need not wait for an interval and can try the
    // disabled timers as well.
    timer->OnTimer(timer);
    // The handler is named after the timer with Timer added, which doubles the word in some names:
    // BeeTimer gives "BeeTimerTimer BeeTimer" and Timer1 gives "Timer1Timer Timer1".
    EXPECT_EQ(form->calls, std::vector<std::wstring>{std::wstring(t.name) + L"Timer " + t.name});
  }
}

TEST_F(MainFormTest, TheTrayShowsTheSecondListPictureAndOpensTheMenu) {
  auto* tray = Find<TTrayIcon>(L"CTrayIcon");
  ASSERT_NE(tray, nullptr);
  EXPECT_TRUE(tray->Visible());
  // Compares the pointers, so the tray must refer to the form's own list and not to another with
  // the same content. A picture added to that list later is then within the tray's reach.
  EXPECT_EQ(tray->Icons(), Find<TImageList>(L"ImageList"));
  // With one picture loaded the only valid index is 0, so the tray points one past the end until
  // the second picture is added. Adding anything else to the list first would put the wrong
  // picture in the tray.
  EXPECT_EQ(tray->IconIndex(), 1);
  EXPECT_EQ(tray->Icons()->Count(), 1) << "index 0 is built in, index 1 comes at start";
  EXPECT_FALSE(tray->Icons()->Picture(0)->Empty());
  // The menu is followed in the lines below, so a mismatch ends the test here.
  ASSERT_EQ(tray->PopupMenu(), Find<TPopupMenu>(L"PopupMenu"));
  std::vector<std::wstring> items;
  for (int i = 0; i < tray->PopupMenu()->Items()->Count(); ++i) {
    TMenuItem* item = tray->PopupMenu()->Items()->Items(i);
    // Joining name and caption checks both together with the order of the items. They need not
    // resemble each other: ModeMenu is shown as Plugin.
    items.push_back(item->Name() + L"=" + item->Caption());
  }
  EXPECT_EQ(items, (std::vector<std::wstring>{L"LanguageMenu=Language", L"SkinMenu=Skin", L"ModeMenu=Plugin",
                                              L"CloseMenu=Close"}));
  // Only Close and the tray's restore event are tried; each must leave exactly one entry, in this
  // order.
  Find<TMenuItem>(L"CloseMenu")->Click();
  tray->OnRestore(tray);
  EXPECT_EQ(form->calls, (std::vector<std::wstring>{L"CloseMenuClick CloseMenu", L"CTrayIconRestore CTrayIcon"}));
  // These components have no place on the form to check, so being there with the right type is
  // what counts.
  EXPECT_NE(Find<TMediaPlayer>(L"MediaPlayer"), nullptr);
  EXPECT_NE(Find<TSaveDialog>(L"SaveDialog"), nullptr);
  EXPECT_NE(Find<TOpenDialog>(L"OpenDialog"), nullptr);
  EXPECT_NE(Find<TColorDialog>(L"ColorDialog"), nullptr);
}

TEST_F(MainFormTest, PicturesLieBehindTheControlsOnThem) {
  // Uses the position in the component list as the stacking order: a higher index lies further in
  // front. A missing name must be reported at once, because its -1 would be less than any real
  // index and let the comparison pass when it stands for the back control.
  auto index = [&](const wchar_t* name) {
    for (int i = 0; i < form->ComponentCount(); ++i) {
      if (form->Components(i)->Name() == name) return i;
    }
    ADD_FAILURE() << base::WideToUtf8(name) << " is missing";
    return -1;
  };
  // The pairs form chains where several layers meet: the 60 Hz bar lies behind its lower bar, and
  // that behind the slider. A bar in front would take the presses meant for the slider.
  const std::pair<const wchar_t*, const wchar_t*> behind[] = {
      {L"MainFormImage", L"Back_EQImage"},       {L"Back_EQImage", L"EQGraduationImage"},
      {L"EQ60HzBarImage", L"EQ60HzBarDownImage"}, {L"EQ60HzBarDownImage", L"EQ60HzSliderImage"},
      {L"D3LBetaBarImage", L"D3LBetaSliderImage"}, {L"MicBarImage", L"MicSliderImage"},
      {L"Back_Virtual7p1Image", L"VirtualPicImage"}, {L"VirtualPicImage", L"VirtualLImage"},
      {L"ColorBreatheBarImage", L"ColorBreatheSliderImage"}, {L"ENCBarImage", L"ENCSliderImage"},
      {L"Menu1Image", L"Menu1Label"},            {L"PageEQImage", L"PageEQLabel"},
  };
  for (const auto& [back, front] : behind)
    EXPECT_LT(index(back), index(front)) << base::WideToUtf8(back) << " behind " << base::WideToUtf8(front);

  // A click reaches the topmost control under the pointer.
  form->Show();
  // One control for each kind of press handler, chosen where layers overlap: Menu1Label lies over
  // Menu1Image, so getting OnLabelMouseDown proves that the label was hit and not the picture
  // below it.
  const struct {
    const wchar_t* control;
    const wchar_t* handler;
  } clicks[] = {{L"CloseImage", L"OnImageMouseDown"},
                {L"Menu1Label", L"OnLabelMouseDown"},
                {L"EQ60HzSliderImage", L"OnImageMouseDown"},
                {L"Color01Shape", L"OnShapeMouseDown"}};
  for (const auto& c : clicks) {
    // The middle of the control is used, as its edges may be shared with a neighbour. Halves are
    // cut: edges at 10 and 31 give 20.
    const TRect r = Find<TControl>(c.control)->BoundsRect();
    form->calls.clear();
    // Goes in through the form by position, so the form itself has to find the control, unlike the
    // direct event calls in the other tests.
    form->MouseInput(WM_LBUTTONDOWN, {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}, ssLeft);
    // The release completes the click before the next control is tried. Its shift state is 0
    // because the left button is no longer held.
    form->MouseInput(WM_LBUTTONUP, {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}, 0);
    ASSERT_FALSE(form->calls.empty()) << base::WideToUtf8(c.control);
    // Only the first entry is compared: the press comes first, and the release may add further
    // entries, such as a click, that do not matter here.
    EXPECT_EQ(form->calls[0], std::wstring(c.handler) + L" " + c.control);
  }
}

}  // namespace
