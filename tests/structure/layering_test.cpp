#include "tests/structure/layering.h"

#include <gtest/gtest.h>

#include "tests/support/host_files.h"
#include "tests/support/test_machine.h"

namespace fs = std::filesystem;

namespace structure {
namespace {

std::string Describe(const std::vector<Breach>& breaches) {
  std::string text;
  for (const Breach& breach : breaches)
    text +=
        breach.file + ":" + std::to_string(breach.line) + ": " + breach.text + "\n    (" + breach.why + ")\n";
  return text;
}

TEST(LayeringTest, TheTreeKeepsItsLayers) {
  const std::vector<Breach> breaches = FindBreaches(KV_SOURCE_DIR, TreeRules());
  EXPECT_TRUE(breaches.empty()) << Describe(breaches);
}

// A tree of one planted file shows whether the rules catch what they should
// and let through what they should.
class PlantedIncludeTest : public ::testing::Test {
 protected:
  ~PlantedIncludeTest() override { fs::remove_all(root_); }
  std::vector<Breach> Plant(const std::string& file, const std::string& content) {
    test::PutHostFile(root_ / file, content);
    return FindBreaches(root_, TreeRules());
  }
  const fs::path root_ = test::MakeTempFolder("kvtest-layers");
};

TEST_F(PlantedIncludeTest, BreachesAreFound) {
  const struct {
    const char* file;
    const char* content;
  } cases[] = {
      {"panel/core/x.cpp", "#include \"machine/chip/chip.h\"\n"},
      {"payloads/sdk/x.cpp", "#include \"panel/core/direct_device.h\"\n"},
      {"payloads/tunehost/x.h", "  #  include \"setup/install_sequence.h\"\n"},
      {"machine/chip/x.h", "#include \"payloads/sdk/dllkv_sdk.h\"\n"},
      {"ui/x.cpp", "#include <QWidget>\n"},
      {"common/x.cpp", "#include <QtCore/QString>\n"},
      {"platform/x.cpp", "#include \"ui/forms.h\"\n"},
      {"base/x.cpp", "#include \"platform/registry.h\"\n"},
      {"machine/CMakeLists.txt", "target_link_libraries(kvmachine PRIVATE Qt6::Gui)\n"},
  };
  for (const auto& planted : cases) {
    SCOPED_TRACE(planted.file);
    const std::vector<Breach> breaches = Plant(planted.file, planted.content);
    ASSERT_EQ(breaches.size(), 1u) << Describe(breaches);
    EXPECT_EQ(breaches[0].file, planted.file);
    EXPECT_EQ(breaches[0].line, 1);
    fs::remove(root_ / planted.file);
  }
}

TEST_F(PlantedIncludeTest, AllowedIncludesPass) {
  const struct {
    const char* file;
    const char* content;
  } cases[] = {
      {"panel/core/x.cpp", "#include \"platform/hid.h\"\n#include \"ui/forms.h\"\n#include <vector>\n"},
      {"ui/qt/x.cpp", "#include <QWidget>\n"},
      {"tools/skingen/x.cpp", "#include <QPainter>\n"},
      {"payloads/kveffects/x.cpp", "#include <QTimer>\n"},
      {"tests/daemon/x.cpp", "#include \"machine/daemon/state.h\"\n"},
      {"machine/daemon/x.cpp", "#include \"platform/daemon/protocol.h\"\n"},
      {"panel/core/y.cpp", "// #include \"machine/chip/chip.h\" was here\n"},
      {"build/panel/x.cpp", "#include \"machine/chip/chip.h\"\n"},
  };
  for (const auto& planted : cases) {
    SCOPED_TRACE(planted.file);
    const std::vector<Breach> breaches = Plant(planted.file, planted.content);
    EXPECT_TRUE(breaches.empty()) << Describe(breaches);
  }
}

}  // namespace
}  // namespace structure
