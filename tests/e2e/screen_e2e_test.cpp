// The setup program on a real display (an Xvfb server of the test's own,
// with no window manager to stack its windows) and in kvmachine's picture
// of the machine's whole screen: the wizard opens above its full-screen
// background, framed and titled, and a background without a picture shows
// nothing while it stays shown for the session.
#include <chrono>
#include <thread>

#include "platform/profile.h"
#include "tests/e2e/packaged_machine.h"
#include "tests/support/xvfb.h"

namespace e2e {
namespace {

constexpr char kSetup[] = "C:\\Setup\\kvinstall.exe";
// The wizard's client area, centred on the 1920x1080 screen, and its window
// rectangle with the 3-pixel border and the 19-pixel caption.
constexpr int kWizardLeft = 745, kWizardTop = 463, kWizardWidth = 430, kWizardHeight = 153;
constexpr int kCaptionTop = kWizardTop - 19;
constexpr test::Rgb kDesktop{58, 110, 165};
constexpr test::Rgb kBlack{0, 0, 0};

class SetupOnDisplayTest : public testing::Test {
 protected:
  SetupOnDisplayTest() : display_(1920, 1080), pc_(FastSpec("win10-x64")) {
    // The programs the test starts draw on the display, not offscreen.
    setenv("DISPLAY", display_.Name().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    fs::create_directories(Shots());
  }

  fs::path Shots() const { return pc_.Machine().Root() / "shots"; }

  // Starts the setup program and waits for its first page; the pictures of
  // its two forms as they draw themselves land in wizard.png and background.png.
  void StartSetup() {
    ASSERT_FALSE(display_.Name().empty()) << "Xvfb did not start";
    pc_.Start(kSetup);
    ASSERT_TRUE(pc_.WaitForState("Notebook", "page=\"Language\"")) << pc_.ProgramOutput();
    for (const auto& [form, file] :
         {std::pair{"MainForm", "wizard.png"}, {"BackgroundForm", "background.png"}}) {
      const test::ToolResult shot =
          pc_.Kv({"screenshot", "kvinstall", (Shots() / file).string(), "--form", form});
      ASSERT_EQ(shot.exitCode, 0) << shot.err;
    }
  }

  // Pixels of the wizard's client area in `png` that differ from the
  // wizard's own picture.
  std::optional<long> WizardDifferences(const fs::path& png) const {
    return test::DifferingPixels(png, kWizardLeft, kWizardTop, kWizardWidth, kWizardHeight,
                                 Shots() / "wizard.png", 10);
  }

  // The display as it shows the wizard in front, once it does (the server
  // maps and paints while the test looks).
  fs::path DisplayShowingTheWizard() const {
    const fs::path grab = Shots() / "display.png";
    for (int i = 0; i < 100; ++i) {
      if (display_.Grab(grab) && WizardDifferences(grab).value_or(kWizardWidth * kWizardHeight) < kFewPixels)
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return grab;
  }

  fs::path ScreenPicture() const {
    const fs::path screen = Shots() / "screen.png";
    const test::ToolResult shot = pc_.Kv({"screenshot", "--screen", screen.string()});
    EXPECT_EQ(shot.exitCode, 0) << shot.err;
    EXPECT_EQ(shot.err, "") << "every shown window was drawn";
    return screen;
  }

  // The line of `kvmachine windows` for the window class.
  std::string WindowLine(const std::string& className) const {
    const std::string windows = pc_.Kv({"windows"}).out;
    const size_t at = windows.find("  " + className + "  ");
    if (at == std::string::npos) return "";
    const size_t start = windows.rfind('\n', at);
    const size_t from = start == std::string::npos ? 0 : start + 1;
    return windows.substr(from, windows.find('\n', at) - from);
  }

  // Fonts and native widgets draw alike; a few pixels of focus marks may not.
  static constexpr long kFewPixels = kWizardWidth * kWizardHeight / 20;

  test::XvfbDisplay display_;
  PackagedMachine pc_;
};

TEST_F(SetupOnDisplayTest, TheWizardOpensAboveItsBackgroundFramedAndTitledInThePictureOfTheScreen) {
  StartSetup();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_GT(WizardDifferences(Shots() / "background.png").value_or(0), kWizardWidth * kWizardHeight / 2)
      << "the background's picture looks unlike the wizard there";

  EXPECT_LT(WizardDifferences(DisplayShowingTheWizard()).value_or(-1), kFewPixels)
      << "the display shows the wizard in front of its background";

  // The session keeps the wizard owned by its background, above it.
  const std::string background = WindowLine("TBackgroundForm");
  const std::string wizard = WindowLine("TMainForm");
  ASSERT_FALSE(background.empty() || wizard.empty()) << pc_.Kv({"windows"}).out;
  EXPECT_NE(wizard.find("  owner " + background.substr(0, 10)), std::string::npos) << wizard;

  const fs::path screen = ScreenPicture();
  EXPECT_LT(WizardDifferences(screen).value_or(-1), kFewPixels) << "the wizard in front in the picture too";
  EXPECT_EQ(test::PixelOf(screen, 100, 100), test::PixelOf(Shots() / "background.png", 100, 100))
      << "the background elsewhere";
  // The caption bar above the client area, in the colours of its state, with the title.
  const bool active = wizard.find("foreground") != std::string::npos;
  const test::Rgb caption = active ? test::Rgb{10, 36, 106} : test::Rgb{128, 128, 128};
  EXPECT_EQ(test::PixelsOfColour(screen, kWizardLeft, kCaptionTop + 3, 1, 12, caption, 3), 12)
      << "the caption bar starts in its colour";
  const test::Rgb text = active ? test::Rgb{255, 255, 255} : test::Rgb{212, 208, 200};
  EXPECT_GT(test::PixelsOfColour(screen, kWizardLeft + 20, kCaptionTop, 200, 17, text, 3).value_or(0), 50)
      << "the title is written on it";
}

TEST_F(SetupOnDisplayTest, ABackgroundWithoutAPictureShowsNothingButStaysShown) {
  ASSERT_TRUE(WritePrivateProfileStringW(L"Install", L"InstallBackgroundFileName", L"",
                                         L"C:\\Setup\\AudioConfig.cfg"));
  StartSetup();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_NE(WindowLine("TBackgroundForm").find("\"  shown"), std::string::npos) << "visible to the session";

  const fs::path grab = DisplayShowingTheWizard();
  EXPECT_LT(WizardDifferences(grab).value_or(-1), kFewPixels);
  EXPECT_EQ(test::PixelOf(grab, 100, 100), kBlack) << "the display's own root shows through";

  const fs::path screen = ScreenPicture();
  EXPECT_LT(WizardDifferences(screen).value_or(-1), kFewPixels);
  EXPECT_EQ(test::PixelOf(screen, 100, 100), kDesktop) << "the desktop shows through";
  EXPECT_EQ(test::PixelOf(screen, 1900, 1060), kDesktop);
}

}  // namespace
}  // namespace e2e
