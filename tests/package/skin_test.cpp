// Every shipped skin at every screen-size folder: SkinSetting.ini read with
// the profile functions and with the panel's own loader, every named picture
// decoded, the special numbers converted strictly and coherent with the
// pictures, and the window region.
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>

#include "base/text.h"
#include "panel/look/skin_keys.h"
#include "panel/look/skin_settings.h"
#include "panel/look/split_items.h"
#include "tests/package/items.h"
#include "tests/package/package_machine.h"
#include "tests/support/host_files.h"

namespace {

using test::PackageMachine;

struct Case {
  std::string skin;
  std::string resolution;  // empty: the skin's top folder
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.skin << " " << (c.resolution.empty() ? "top" : c.resolution);
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const char* skin : {"Graphite", "Ember"}) {
    cases.push_back({skin, ""});
    for (const std::string& res : test::kResolutionFolders) cases.push_back({skin, res});
  }
  return cases;
}

struct Rect {
  long long left, top, width, height;
};

class SkinTest : public ::testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() { machine_ = new PackageMachine(); }
  static void TearDownTestSuite() {
    delete machine_;
    machine_ = nullptr;
  }
  std::wstring Folder() const { return test::PackageFolder("Skin", GetParam().resolution, GetParam().skin); }
  std::wstring Setting() const { return PackageMachine::SetupPath(Folder() + L"SkinSetting.ini"); }
  std::vector<std::wstring> Items(const wchar_t* section, const wchar_t* key) const {
    return panel::SplitItems(test::ProfileValue(Setting(), section, key, 255).value_or(L""));
  }
  // Strict numbers of a special key; fails the test when one is missing.
  std::vector<long long> Numbers(const wchar_t* section, const wchar_t* key, size_t count) const {
    std::vector<long long> numbers;
    const std::vector<std::wstring> items = Items(section, key);
    EXPECT_GE(items.size(), count) << key;
    for (size_t i = 0; i < count && i < items.size(); ++i) {
      const auto n = test::StrictInt(items[i]);
      EXPECT_TRUE(n) << key << " item " << i + 1;
      numbers.push_back(n.value_or(0));
    }
    numbers.resize(count);
    return numbers;
  }
  Rect Place(const wchar_t* section, const wchar_t* key) const {
    const std::vector<std::wstring> items = Items(section, key);
    if (items.size() < 5) return {};
    return {test::StrictInt(items[1]).value_or(0), test::StrictInt(items[2]).value_or(0),
            test::StrictInt(items[3]).value_or(0), test::StrictInt(items[4]).value_or(0)};
  }

  static PackageMachine* machine_;
};
PackageMachine* SkinTest::machine_ = nullptr;

TEST_P(SkinTest, EveryImageKeyNamesAPictureOfItsSize) {
  for (const panel::SkinImageKey& skinKey : panel::SkinImageKeys()) {
    const std::wstring& key = skinKey.key;
    const std::vector<std::wstring> items = Items(skinKey.section.c_str(), key.c_str());
    ASSERT_EQ(items.size(), 6u) << "[" << skinKey.section << "] " << key;
    EXPECT_LE(items[0].size(), 63u) << key;
    for (size_t i = 1; i < 6; ++i) EXPECT_TRUE(test::StrictInt(items[i])) << key << " item " << i + 1;
    const QImage picture(QString::fromStdString(machine_->HostPath(Folder() + items[0]).string()));
    ASSERT_FALSE(picture.isNull()) << key << ": " << items[0];
    EXPECT_EQ(picture.width(), test::StrictInt(items[3]).value_or(-1)) << key;
    EXPECT_EQ(picture.height(), test::StrictInt(items[4]).value_or(-1)) << key;
    const long long page = test::StrictInt(items[5]).value_or(-1);
    EXPECT_TRUE(page >= 0 && page <= 8) << key;
    if (items[0].ends_with(L".bmp")) {
      const std::string bytes = test::ReadHostFile(machine_->HostPath(Folder() + items[0]));
      ASSERT_GT(bytes.size(), 30u);
      EXPECT_EQ(bytes[28], 24) << key << " is not a 24-bit bitmap";
    }
  }
}

TEST_P(SkinTest, ThePanelLoadsEveryKey) {
  const std::wstring resolution =
      base::Utf8ToWide(GetParam().resolution.empty() ? "" : GetParam().resolution + "\\");
  const panel::SkinFolders folders{PackageMachine::SetupPath(L"Skin\\"), resolution,
                                   base::Utf8ToWide(GetParam().skin)};
  ASSERT_EQ(folders.SkinFolder(), PackageMachine::SetupPath(Folder()));
  panel::SkinSettings skin;
  ASSERT_NO_THROW(panel::LoadSkinSettings(folders, /*oldVersion=*/false, skin));
  for (size_t i = 0; i < skin.entries.size(); ++i) {
    const panel::SkinImageEntry& entry = skin.entries[i];
    const panel::SkinImageKey& key = panel::SkinImageKeys()[i];
    EXPECT_FALSE(entry.fileName.empty()) << key.key;
    EXPECT_TRUE(entry.hasLeft && entry.hasTop && entry.hasWidth && entry.hasHeight) << key.key;
    EXPECT_TRUE(std::filesystem::is_regular_file(machine_->HostPath(Folder() + entry.fileName))) << key.key;
  }
  const panel::SkinNumbers& n = skin.numbers;
  EXPECT_EQ(n.eqSlider.top, Numbers(L"EQ", L"EQSlider", 2)[0]);
  EXPECT_EQ(n.virtualRadius, Numbers(L"Virtual7ch1", L"VirtualCenter", 3)[2]);
  EXPECT_EQ(n.ledPageMode, GetParam().skin == std::string("Ember") ? 1 : 2)
      << "Ember has the LED page, Graphite the LED dialog";
  for (const panel::SwatchGeometry& swatch : n.swatches) EXPECT_TRUE(swatch.given && swatch.width > 0);
}

TEST_P(SkinTest, SliderNumbersMatchThePictures) {
  const std::vector<long long> eqSlider = Numbers(L"EQ", L"EQSlider", 2);
  const Rect eqBar = Place(L"EQ", L"EQ60HzBarImage"), eqKnob = Place(L"EQ", L"EQ60HzSliderImage");
  EXPECT_EQ(eqBar.top, eqSlider[0]);
  EXPECT_EQ(eqBar.height, eqSlider[1] + eqKnob.height);  // the knob travels the whole bar
  EXPECT_TRUE(eqKnob.top >= eqSlider[0] && eqKnob.top <= eqSlider[0] + eqSlider[1]);
  // The 3D sliders share the equalizer's travel.
  const Rect d3Bar = Place(L"3D", L"D3LAlphaBarImage"), d3Knob = Place(L"3D", L"D3LAlphaSliderImage");
  EXPECT_EQ(d3Bar.height, eqSlider[1] + d3Knob.height);
  const std::vector<long long> mic = Numbers(L"Mic", L"MicSlider", 2);
  EXPECT_EQ(Place(L"Mic", L"MicBarImage").top, mic[0]);
  EXPECT_EQ(Place(L"Mic", L"MicBarImage").height, mic[1] + Place(L"Mic", L"MicSliderImage").height);
  EXPECT_EQ(Numbers(L"Mic", L"MicProgressLength", 1)[0], Place(L"Mic", L"MicProgressImage").width);
  const std::vector<long long> enc = Numbers(L"ENC", L"ENCSlider", 2);
  EXPECT_EQ(Place(L"ENC", L"ENCBarImage").top, enc[0]);
  EXPECT_EQ(Place(L"ENC", L"ENCBarImage").height, enc[1] + Place(L"ENC", L"ENCSliderImage").height);
  // The speakers' circle lies inside the listener picture, with room for the icons.
  const std::vector<long long> center = Numbers(L"Virtual7ch1", L"VirtualCenter", 3);
  const Rect pic = Place(L"Virtual7ch1", L"VirtualPicImage"), icon = Place(L"Virtual7ch1", L"VirtualCImage");
  EXPECT_GE(center[0] + icon.width / 2 - center[2], pic.left);
  EXPECT_LE(center[0] + icon.width / 2 + center[2], pic.left + pic.width);
  EXPECT_GE(center[1] + icon.height / 2 - center[2], pic.top);
  EXPECT_LE(center[1] + icon.height / 2 + center[2], pic.top + pic.height);
}

TEST_P(SkinTest, LedKeysOfTheTopFolder) {
  const std::wstring top =
      PackageMachine::SetupPath(base::Utf8ToWide("Skin\\" + GetParam().skin + "\\SkinSetting.ini"));
  for (const wchar_t* key : {L"LEDPageMode", L"LEDFastRightSide"}) {
    EXPECT_TRUE(test::StrictInt(test::ProfileValue(top, L"LED", key).value_or(L""))) << key;
  }
  for (const wchar_t* key :
       {L"Color01Shape", L"Color02Shape", L"Color03Shape", L"Color04Shape", L"Color05Shape", L"Color06Shape",
        L"Color07Shape", L"ColorSingleShape", L"ColorBreatheShape"}) {
    const auto items = panel::SplitItems(test::ProfileValue(top, L"LED", key).value_or(L""));
    ASSERT_EQ(items.size(), 5u) << key;
    for (const std::wstring& item : items) EXPECT_TRUE(test::StrictInt(item)) << key;
  }
  EXPECT_TRUE(test::StrictInt(test::ProfileValue(Setting(), L"Main", L"BevelLine").value_or(L"")));
}

TEST_P(SkinTest, RegionFileOutlinesTheWindow) {
  const std::string bytes = test::ReadHostFile(machine_->HostPath(Folder() + L"MainForm_Frame.rgn"));
  ASSERT_GE(bytes.size(), 32u);
  std::vector<int32_t> v((bytes.size() + 3) / 4);
  std::memcpy(v.data(), bytes.data(), bytes.size());
  const Rect window = Place(L"Main", L"MainFormImage");
  ASSERT_EQ(v[0], 32);
  ASSERT_EQ(v[1], 1);
  const int32_t count = v[2];
  ASSERT_EQ(v[3], count * 16);
  ASSERT_EQ(bytes.size(), 32u + static_cast<size_t>(count) * 16);
  EXPECT_EQ(
      std::vector<int32_t>(v.begin() + 4, v.begin() + 8),
      (std::vector<int32_t>{0, 0, static_cast<int32_t>(window.width), static_cast<int32_t>(window.height)}));
  long long area = 0;
  int32_t nextTop = 0;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t* r = &v[8 + 4 * i];
    EXPECT_EQ(r[1], nextTop) << "band " << i;  // bands follow each other top to bottom
    EXPECT_TRUE(r[0] >= 0 && r[0] < r[2] && r[2] <= window.width && r[1] < r[3]) << "band " << i;
    nextTop = r[3];
    area += static_cast<long long>(r[2] - r[0]) * (r[3] - r[1]);
  }
  EXPECT_EQ(nextTop, window.height);
  EXPECT_LT(area, window.width * window.height);  // the corners are cut
  EXPECT_GT(area, window.width * window.height * 99 / 100);
}

// The panel shows the background picture transparent: every pixel of the
// colour of its bottom-left pixel is left out, and the form (black) shows
// there. Inside the window outline that may only drop black pixels.
TEST_P(SkinTest, TheTransparentBackgroundDropsNothingInsideTheOutline) {
  QImage background(QString::fromStdString(
      machine_->HostPath(Folder() + Items(L"Main", L"MainFormImage").at(0)).string()));
  ASSERT_FALSE(background.isNull());
  background = background.convertToFormat(QImage::Format_RGB32);
  const QRgb key = background.pixel(0, background.height() - 1);
  const std::string bytes = test::ReadHostFile(machine_->HostPath(Folder() + L"MainForm_Frame.rgn"));
  ASSERT_GE(bytes.size(), 32u);
  std::vector<int32_t> v((bytes.size() + 3) / 4);
  std::memcpy(v.data(), bytes.data(), bytes.size());
  long long dropped = 0;
  for (int32_t band = 0; band < v[2]; ++band) {
    const int32_t* r = &v[8 + 4 * band];
    for (int y = r[1]; y < r[3] && y < background.height(); ++y)
      for (int x = r[0]; x < r[2] && x < background.width(); ++x)
        dropped += background.pixel(x, y) == key && qRgb(0, 0, 0) != key;
  }
  EXPECT_EQ(dropped, 0) << "pixels of the key colour " << std::hex << key << " inside the window";
}

INSTANTIATE_TEST_SUITE_P(Shipped, SkinTest, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return info.param.skin + "_" +
                                  (info.param.resolution.empty() ? "top" : "at" + info.param.resolution);
                         });

}  // namespace
