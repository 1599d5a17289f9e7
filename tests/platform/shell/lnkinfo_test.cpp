// Our links as another reader sees them: Debian's lnkinfo (liblnk-utils).
#include <stdio.h>

#include "platform/shell.h"
#include "tests/platform/shell/shell_link_fixture.h"

namespace shell_test {
namespace {

bool LnkinfoInstalled() { return std::filesystem::exists("/usr/bin/lnkinfo"); }

// lnkinfo's report on a host file, with its exit status.
std::string Lnkinfo(const std::filesystem::path& file, int* status) {
  const std::string command = "/usr/bin/lnkinfo '" + file.string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  if (!pipe) return out;
  char chunk[4096];
  for (size_t got; (got = fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, got);
  *status = pclose(pipe);
  return out;
}

struct LnkinfoCase {
  const wchar_t* target;
  const char* targetUtf8;  // as lnkinfo prints it
  const wchar_t* arguments;
  const char* argumentsUtf8;
};

void PrintTo(const LnkinfoCase& c, std::ostream* out) { *out << c.targetUtf8; }

class LnkinfoTest : public ShellLinkTest, public ::testing::WithParamInterface<LnkinfoCase> {};

TEST_P(LnkinfoTest, ReadsTheLocalPathAndStrings) {
  if (!LnkinfoInstalled())
    GTEST_SKIP() << "lnkinfo is missing: apt-get install liblnk-utils (./kv installs it)";
  const LnkinfoCase& c = GetParam();
  platform::ShellLink link;
  ASSERT_EQ(link.SetPath(c.target), S_OK);
  ASSERT_EQ(link.SetArguments(c.arguments), S_OK);
  ASSERT_EQ(link.SetWorkingDirectory(L"C:\\Program Files (x86)\\KVN"), S_OK);
  ASSERT_EQ(link.SetDescription(L"KVN Audio"), S_OK);
  ASSERT_EQ(link.SetIconLocation(L"C:\\Program Files (x86)\\KVN\\kv.ico", 2), S_OK);
  ASSERT_EQ(link.Save(L"C:\\panel.lnk"), S_OK);

  int status = -1;
  const std::string report = Lnkinfo(DriveC() / "panel.lnk", &status);
  EXPECT_EQ(status, 0) << report;
  EXPECT_NE(report.find(std::string("Local path\t\t\t: ") + c.targetUtf8 + "\n"), std::string::npos)
      << report;
  EXPECT_NE(report.find(std::string("Command line arguments\t\t: ") + c.argumentsUtf8 + "\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("Description\t\t\t: KVN Audio\n"), std::string::npos) << report;
  EXPECT_NE(report.find("Working directory\t\t: C:\\Program Files (x86)\\KVN\n"), std::string::npos)
      << report;
  EXPECT_NE(report.find("Icon location\t\t\t: C:\\Program Files (x86)\\KVN\\kv.ico\n"), std::string::npos)
      << report;
  EXPECT_NE(report.find("Icon index\t\t\t: 2\n"), std::string::npos) << report;
}

INSTANTIATE_TEST_SUITE_P(
    Targets, LnkinfoTest,
    ::testing::Values(LnkinfoCase{L"C:\\Program Files (x86)\\KVN\\kvpanel.exe",
                                  "C:\\Program Files (x86)\\KVN\\kvpanel.exe", L"-boot", "-boot"},
                      // Outside the ANSI code page: readers must take the Unicode path.
                      LnkinfoCase{L"C:\\Программы\\Звук 7.1.exe", "C:\\Программы\\Звук 7.1.exe",
                                  L"-профиль \"Мой\"", "-профиль \"Мой\""}));

TEST_F(ShellLinkTest, LnkinfoSeesTheTargetFileRecord) {
  if (!LnkinfoInstalled())
    GTEST_SKIP() << "lnkinfo is missing: apt-get install liblnk-utils (./kv installs it)";
  PutFile("KVN/kvpanel.exe", std::string(1234, 'x'));
  platform::ShellLink link;
  ASSERT_EQ(link.SetPath(L"C:\\KVN\\kvpanel.exe"), S_OK);
  ASSERT_EQ(link.Save(L"C:\\KVN\\panel.lnk"), S_OK);

  int status = -1;
  const std::string report = Lnkinfo(DriveC() / "KVN" / "panel.lnk", &status);
  EXPECT_EQ(status, 0) << report;
  EXPECT_NE(report.find("File size\t\t\t: 1234 bytes\n"), std::string::npos) << report;
  EXPECT_NE(report.find("FILE_ATTRIBUTE_ARCHIVE"), std::string::npos) << report;
  EXPECT_NE(report.find("Drive type\t\t\t: Fixed (3)\n"), std::string::npos) << report;
  // Only the path: none of the optional strings.
  EXPECT_EQ(report.find("Contains a"), std::string::npos) << report;
}

}  // namespace
}  // namespace shell_test
