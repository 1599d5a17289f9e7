// `kvmachine ini get|set`, run as a person would run it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "tests/support/run_tool.h"
#include "tests/support/test_machine.h"

namespace fs = std::filesystem;

namespace {

class KvmachineIni : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove_all(folder_); }

  // Host files need no machine: the one named here does not exist.
  test::ToolResult Ini(const std::vector<std::string>& args) {
    std::vector<std::string> full{"ini"};
    full.insert(full.end(), args.begin(), args.end());
    return test::RunKvmachine(full, {{"KV_MACHINE", (folder_ / "no-machine").string()}});
  }

  std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path folder_ = test::MakeTempFolder("kvtest-ini");
  std::string file_ = (folder_ / "Skin.ini").string();
};

TEST_F(KvmachineIni, SetThenGetAsAProgramWould) {
  ASSERT_EQ(Ini({"set", file_, "Skin", "Name", "  \"a b\"  "}).exitCode, 0);
  EXPECT_EQ(ReadFile(file_), "[Skin]\r\nName=  \"a b\"  \r\n");
  const auto result = Ini({"get", file_, "skin", "NAME"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "a b\n");
  EXPECT_EQ(Ini({"get", file_, "Skin", "Other", "--default", "none  ", "--ret"}).out, "none\n4\n");
}

TEST_F(KvmachineIni, ListFormsShowTheirNuls) {
  std::ofstream(file_, std::ios::binary) << "[a]\r\nk1=1\r\nk2=2\r\n[b]\r\n";
  EXPECT_EQ(Ini({"get", file_, "a", "--null-key", "--ret"}).out, "k1\\0k2\\0\\0\n6\n");
  EXPECT_EQ(Ini({"get", file_, "--null-section"}).out, "a\\0b\\0\\0\n");
  EXPECT_EQ(Ini({"get", file_, "a", "--null-key", "--size", "4", "--ret"}).out, "k1\\0\\0\n2\n");
}

TEST_F(KvmachineIni, SizeCutsTheValue) {
  std::ofstream(file_, std::ios::binary) << "[a]\r\nk=value\r\n";
  EXPECT_EQ(Ini({"get", file_, "a", "k", "--size", "3", "--ret"}).out, "va\n2\n");
  EXPECT_EQ(Ini({"get", file_, "a", "k", "--size", "0", "--ret"}).out, "\n0\n");
}

TEST_F(KvmachineIni, DeletesKeysAndSections) {
  std::ofstream(file_, std::ios::binary) << "; kept\r\n[a]\r\nk1=1\r\nk2=2\r\n[b]\r\nk=3\r\n";
  ASSERT_EQ(Ini({"set", file_, "a", "k1", "--delete"}).exitCode, 0);
  ASSERT_EQ(Ini({"set", file_, "B", "--delete-section"}).exitCode, 0);
  EXPECT_EQ(ReadFile(file_), "; kept\r\n\r\n[a]\r\nk2=2\r\n");
}

TEST_F(KvmachineIni, WindowsPathOnAMachine) {
  const fs::path machine = folder_ / "m";
  ASSERT_EQ(test::RunKvmachine({"new", machine.string()}).exitCode, 0);
  const std::string file = "C:\\Program Files\\KVN.ini";
  ASSERT_EQ(test::RunKvmachineOn(machine, {"ini", "set", file, "Language", "Name",
                                           "Fran\xC3\xA7"
                                           "ais"})
                .exitCode,
            0);
  EXPECT_EQ(ReadFile(machine / "drive_c/Program Files/KVN.ini"),
            "[Language]\r\nName=Fran\xE7"
            "ais\r\n");
  EXPECT_EQ(
      test::RunKvmachineOn(machine, {"ini", "get", "c:\\program files\\kvn.INI", "language", "name"}).out,
      "Fran\xC3\xA7"
      "ais\n");

  const std::string outside = "C:\\..\\..\\etc\\passwd";
  for (const auto& args : {std::vector<std::string>{"ini", "get", outside, "a", "b"},
                           std::vector<std::string>{"ini", "set", outside, "a", "b", "c"}}) {
    const auto escaped = test::RunKvmachineOn(machine, args);
    EXPECT_EQ(escaped.exitCode, 1);
    EXPECT_NE(escaped.err.find("leads out of drive C:"), std::string::npos) << escaped.err;
  }
}

TEST_F(KvmachineIni, FailuresSayWhyInOneLine) {
  std::ofstream(file_, std::ios::binary) << "[a]\r\nk=1\r\n";
  chmod(file_.c_str(), 0444);
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {"read-only file", {"set", file_, "a", "k", "2"}, "access denied"},
      {"missing folder", {"set", (folder_ / "no/x.ini").string(), "a", "k", "2"}, "folder does not exist"},
      {"missing machine", {"get", "C:\\x.ini", "a", "k"}, "no-machine"},
      {"missing argument", {"get", file_, "a"}, "usage"},
      {"option of the other verb", {"get", file_, "a", "k", "--delete"}, "does not apply"},
      {"bad size", {"get", file_, "a", "k", "--size", "-1"}, "bad --size"},
      {"unknown verb", {"frob"}, "usage"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const auto result = Ini(row.args);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find(row.message), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
  EXPECT_EQ(ReadFile(file_), "[a]\r\nk=1\r\n");
}

}  // namespace
