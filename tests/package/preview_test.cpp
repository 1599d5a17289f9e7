// The skin previews: skingen composes every page of every skin folder from
// SkinSetting.ini and the language texts; a few known places are checked.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>

#include "base/text.h"
#include "panel/look/split_items.h"
#include "tests/package/items.h"
#include "tests/package/package_machine.h"

namespace {

using test::PackageMachine;

class PreviewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    out_ = new std::filesystem::path(test::MakeTempFolder("kv-preview"));
    const std::string command = "QT_QPA_PLATFORM=offscreen '" + std::string(KV_BIN_DIR) +
                                "/skingen' preview '" + PackageMachine::BuiltPackage().string() + "' '" +
                                out_->string() + "' >/dev/null 2>&1";
    status_ = std::system(command.c_str());
    machine_ = new PackageMachine();
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*out_);
    delete out_;
    delete machine_;
  }
  static QImage Page(const std::string& name) {
    return QImage(QString::fromStdString((*out_ / name).string()));
  }
  // The centre of an image key's rectangle in the 1366x768 Graphite skin.
  static QPoint Centre(const wchar_t* section, const wchar_t* key) {
    const std::wstring file = PackageMachine::SetupPath(L"Skin\\1366x768\\Graphite\\SkinSetting.ini");
    const auto items = panel::SplitItems(test::ProfileValue(file, section, key).value_or(L""));
    if (items.size() < 5) return {};
    auto n = [&](size_t i) { return static_cast<int>(test::StrictInt(items[i]).value_or(0)); };
    return {n(1) + n(3) / 2, n(2) + n(4) / 2};
  }

  static std::filesystem::path* out_;
  static int status_;
  static PackageMachine* machine_;
};
std::filesystem::path* PreviewTest::out_ = nullptr;
int PreviewTest::status_ = -1;
PackageMachine* PreviewTest::machine_ = nullptr;

TEST_F(PreviewTest, EveryPageOfEverySkinFolderIsComposed) {
  ASSERT_EQ(status_, 0);
  size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(*out_))
    count += entry.path().extension() == ".png";
  EXPECT_EQ(count, 2 * (1 + test::kResolutionFolders.size()) * 8);
  EXPECT_EQ(Page("Graphite_1920x1080_page1.png").size(), QSize(1000, 650));
  EXPECT_EQ(Page("Graphite_960x540_page8.png").size(), QSize(680, 442));
  EXPECT_EQ(Page("Ember_top_page3.png").size(), QSize(800, 520));
  EXPECT_EQ(Page("Ember_1920x1080_page4.png").size(), QSize(1000, 650));
}

TEST_F(PreviewTest, PicturesLieWhereTheSkinPutsThem) {
  ASSERT_EQ(status_, 0);
  const QImage eq = Page("Graphite_1366x768_page1.png"), surround = Page("Graphite_1366x768_page4.png");
  const QImage led = Page("Graphite_1366x768_page6.png");
  // The equalizer knob is light; on the surround page the same spot is panel.
  const QColor knob = eq.pixelColor(Centre(L"EQ", L"EQ60HzSliderImage") + QPoint(-12, -4));
  EXPECT_GT(knob.lightness(), 170);
  EXPECT_LT(surround.pixelColor(Centre(L"EQ", L"EQ60HzSliderImage") + QPoint(-12, -4)).lightness(), 90);
  // The centre speaker shows on the surround page only.
  const QPoint speaker = Centre(L"Virtual7ch1", L"VirtualCImage") + QPoint(0, -15);
  EXPECT_NE(surround.pixelColor(speaker), eq.pixelColor(speaker));
  // The first palette swatch is pure red on the LED page.
  const std::wstring top = PackageMachine::SetupPath(L"Skin\\Graphite\\SkinSetting.ini");
  const auto swatch = panel::SplitItems(test::ProfileValue(top, L"LED", L"Color01Shape").value_or(L""));
  ASSERT_EQ(swatch.size(), 5u);
  const QPoint swatchCentre(static_cast<int>(*test::StrictInt(swatch[0]) + *test::StrictInt(swatch[2]) / 2),
                            static_cast<int>(*test::StrictInt(swatch[1]) + *test::StrictInt(swatch[3]) / 2));
  EXPECT_EQ(Page("Graphite_top_page6.png").pixelColor(swatchCentre), QColor(Qt::red));
  EXPECT_NE(led.pixelColor(swatchCentre), eq.pixelColor(swatchCentre));
  // The pressed tab follows the page.
  const QPoint tab = Centre(L"Main", L"PageEQDownImage") + QPoint(60, 0);
  EXPECT_NE(eq.pixelColor(tab), surround.pixelColor(tab));
}

}  // namespace
