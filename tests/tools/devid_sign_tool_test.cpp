// The devid-sign program, run as a person would run it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "common/device_id_mgr.h"
#include "platform/files.h"
#include "tests/support/host_files.h"
#include "tests/support/test_machine.h"
#include "tools/devid-sign/config_section.h"
#include "tools/devid-sign/device_id_signing.h"

namespace {

const std::string kUsbAudioId = "USB\\VID_7A3C&PID_72XX&REV_0100&MI_00";
const std::string kOtherId = "USB\\VID_7A3C&PID_7210&REV_0200&MI_00";

struct ToolRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

std::string Quote(const std::string& arg) {
  std::string quoted = "'";
  for (const char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

class DevidSignTool : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::remove_all(folder_); }

  ToolRun Sign(const std::vector<std::string>& args) {
    std::string command = Quote(std::string(KV_BIN_DIR) + "/devid-sign");
    for (const std::string& arg : args) command += " " + Quote(arg);
    command += " 2>" + Quote((folder_ / "stderr").string());
    ToolRun run;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      while (size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) run.out.append(buffer, got);
      const int status = pclose(pipe);
      run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    run.err = test::ReadHostFile(folder_ / "stderr");
    return run;
  }
  std::filesystem::path WriteFile(const std::string& name, const std::string& bytes) {
    return test::PutHostFile(folder_ / name, bytes);
  }

  std::filesystem::path folder_ = test::MakeTempFolder("devid-sign");
};

TEST_F(DevidSignTool, PrintsEntriesThatVerify) {
  const ToolRun run = Sign({kUsbAudioId, kOtherId});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::string error;
  EXPECT_EQ(run.out, *SignHardwareId(kUsbAudioId, &error) + "\n" + *SignHardwareId(kOtherId, &error) + "\n");

  CDeviceIdMgr group;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) group.AddRawEntry(base::Utf8ToWide(line));
  ASSERT_EQ(group.VerifyEntries(), 0);
  EXPECT_EQ(group.VerifiedEntries().size(), 2u);
}

TEST_F(DevidSignTool, RefusesIdsThatCannotBeEntries) {
  for (const std::string& id :
       {std::string(""), std::string("USB\\A,B"), std::string(" USB\\A"), std::string("USB\\A "),
        std::string("USB\\caf\xC3\xA9"), std::string("USB\\A\tB"), std::string(1016, 'A')}) {
    const ToolRun run = Sign({kUsbAudioId, id});
    EXPECT_EQ(run.exitCode, 1) << id;
    EXPECT_TRUE(run.out.empty());
    EXPECT_TRUE(run.err.starts_with("devid-sign: ")) << run.err;
  }
  EXPECT_EQ(Sign({std::string(1015, 'A')}).exitCode, 0);  // the longest ID whose code still decodes
}

TEST_F(DevidSignTool, UsageErrors) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{},
                                             {"--config", "x.cfg", kUsbAudioId},
                                             {"--section", "USB_VID_PID", kUsbAudioId},
                                             {"--key", kUsbAudioId},
                                             {"--config"},
                                             {"--config", "x.cfg", "--section", "A B", kUsbAudioId}}) {
    const ToolRun run = Sign(args);
    EXPECT_EQ(run.exitCode, 2) << args.size();
    EXPECT_NE(run.err.find("usage:"), std::string::npos);
  }
  EXPECT_EQ(Sign({"--help"}).exitCode, 0);
}

TEST_F(DevidSignTool, RewritesTheSectionOfACopyOfThePackageConfig) {
  const std::string original =
      test::ReadHostFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/AudioConfig.cfg");
  ASSERT_FALSE(original.empty());
  const std::filesystem::path config = WriteFile("AudioConfig.cfg", original);

  const ToolRun run = Sign({"--config", config.string(), "--section", "USB_VID_PID", kUsbAudioId, kOtherId});
  ASSERT_EQ(run.exitCode, 0) << run.err;

  std::string expected = original;
  std::string error;
  ASSERT_TRUE(ReplaceSectionEntries(&expected, L"USB_VID_PID",
                                    {*SignHardwareId(kUsbAudioId, &error), *SignHardwareId(kOtherId, &error)},
                                    &error));
  EXPECT_EQ(test::ReadHostFile(config), expected);

  CDeviceIdMgr usb;
  ASSERT_EQ(usb.ReadFromConfig(platform::WindowsPathOf(config), kUsbDeviceIdSection), 0);
  EXPECT_EQ(usb.VerifiedEntries().size(), 2u);
  CDeviceIdMgr hid;
  EXPECT_EQ(hid.ReadFromConfig(platform::WindowsPathOf(config), kHidDeviceIdSection), 0);  // untouched
}

TEST_F(DevidSignTool, LeavesFilesItCannotHandleAlone) {
  const std::string undecodable = "\xEF\xBB\xBF[USB_VID_PID]\r\n1=\xFF\r\n";
  const std::filesystem::path config = WriteFile("bad.cfg", undecodable);
  const ToolRun bad = Sign({"--config", config.string(), "--section", "USB_VID_PID", kUsbAudioId});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.err.find("bad.cfg"), std::string::npos) << bad.err;
  EXPECT_EQ(test::ReadHostFile(config), undecodable);

  const ToolRun missing =
      Sign({"--config", (folder_ / "missing.cfg").string(), "--section", "USB_VID_PID", kUsbAudioId});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "missing.cfg"));
}

}  // namespace
