// ShellExecuteExW: programs started through the machine, elevation by verb,
// web addresses in the default browser, and the failures for files it
// cannot open.
#include <filesystem>
#include <string>

#include "base/text.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/shell.h"
#include "tests/daemon/daemon_fixture.h"

namespace test {
namespace {

class ShellExecuteTest : public DaemonTest {
 protected:
  static SHELLEXECUTEINFOW Info(const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                                const wchar_t* directory, ULONG mask) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = mask;
    info.lpVerb = verb;
    info.lpFile = file;
    info.lpParameters = parameters;
    info.lpDirectory = directory;
    info.hProcess = reinterpret_cast<HANDLE>(1);  // must be overwritten
    return info;
  }

  static intptr_t InstanceCode(const SHELLEXECUTEINFOW& info) {
    return reinterpret_cast<intptr_t>(info.hInstApp);
  }
};

TEST_F(ShellExecuteTest, RunsAProgramFromItsFolderWithTheParameters) {
  SHELLEXECUTEINFOW info = Info(nullptr, L"print_args.exe", L"\"a b\" --exit 7", L"C:\\Tools",
                                SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI);
  DWORD code = 0;
  const std::string out = CaptureChildOutput([&] {
    ASSERT_TRUE(ShellExecuteExW(&info)) << GetLastError();
    ASSERT_NE(info.hProcess, nullptr);
    code = Finish({info.hProcess, nullptr, 0, 0});
  });
  EXPECT_GT(InstanceCode(info), 32);
  EXPECT_EQ(code, 7u);
  EXPECT_NE(out.find("command line: \"C:\\Tools\\print_args.exe\" \"a b\" --exit 7\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("current folder: C:\\Tools\n"), std::string::npos) << out;
  EXPECT_NE(out.find("elevated: no"), std::string::npos) << out;
}

TEST_F(ShellExecuteTest, RunasStartsElevatedAndOpenAsTheCallerRuns) {
  const struct {
    const wchar_t* verb;
    const char* elevated;
  } cases[] = {{L"runas", "elevated: yes"},
               {L"RunAs", "elevated: yes"},
               {L"OPEN", "elevated: no"},
               {L"", "elevated: no"}};
  for (const auto& c : cases) {
    SHELLEXECUTEINFOW info =
        Info(c.verb, L"C:\\Tools\\print_args.exe", nullptr, nullptr, SEE_MASK_NOCLOSEPROCESS);
    const std::string out = CaptureChildOutput([&] {
      ASSERT_TRUE(ShellExecuteExW(&info)) << GetLastError();
      Finish({info.hProcess, nullptr, 0, 0});
    });
    EXPECT_NE(out.find(c.elevated), std::string::npos) << base::WideToUtf8(c.verb) << "\n" << out;
  }
}

TEST_F(ShellExecuteTest, WithoutNoCloseProcessNoHandleIsGiven) {
  SHELLEXECUTEINFOW info = Info(L"open", L"C:\\Tools\\print_args.exe", nullptr, nullptr, 0);
  CaptureChildOutput([&] { ASSERT_TRUE(ShellExecuteExW(&info)); });
  EXPECT_EQ(info.hProcess, nullptr);
  EXPECT_GT(InstanceCode(info), 32);
}

TEST_F(ShellExecuteTest, FilesItCannotOpenGiveErrorAndInstanceCode) {
  PutHostFile(machine_.DriveC() / "Tools/readme.txt", "text");
  PutHostFile(machine_.DriveC() / "Tools/text.exe", "MZ not ours");
  const struct {
    const wchar_t* verb;
    const wchar_t* file;
    DWORD error;
    intptr_t instance;
  } cases[] = {
      {nullptr, L"C:\\Tools\\missing.exe", ERROR_FILE_NOT_FOUND, SE_ERR_FNF},
      {nullptr, L"C:\\No Folder\\print_args.exe", ERROR_PATH_NOT_FOUND, SE_ERR_PNF},
      {nullptr, L"C:\\Tools\\readme.txt", ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC},
      {nullptr, L"C:\\Tools", ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC},
      {L"edit", L"C:\\Tools\\print_args.exe", ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC},
      {nullptr, L"C:\\Tools\\text.exe", ERROR_BAD_EXE_FORMAT, 11},
      {nullptr, L"C:\\Tools\\bad|name.exe", ERROR_INVALID_NAME, 0},
      {nullptr, nullptr, ERROR_INVALID_PARAMETER, 0},
      {L"runas", L"https://example.com/", ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC},
      {L"print", L"http://example.com/", ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC},
      {nullptr, L"https://example.com/\nsecond line", ERROR_INVALID_PARAMETER, 0},
      {nullptr, L"ftp://example.com/file.txt", ERROR_INVALID_NAME, 0},
      {nullptr, L"https:example.com", ERROR_INVALID_NAME, 0},
  };
  for (const auto& c : cases) {
    SHELLEXECUTEINFOW info = Info(c.verb, c.file, nullptr, nullptr, SEE_MASK_NOCLOSEPROCESS);
    SetLastError(0);
    EXPECT_FALSE(ShellExecuteExW(&info));
    const std::string name = c.file ? base::WideToUtf8(c.file) : "(null)";
    EXPECT_EQ(GetLastError(), c.error) << name;
    EXPECT_EQ(InstanceCode(info), c.instance) << name;
    EXPECT_EQ(info.hProcess, nullptr) << name;
  }
  SHELLEXECUTEINFOW small = Info(nullptr, L"C:\\Tools\\print_args.exe", nullptr, nullptr, 0);
  small.cbSize = sizeof(small) - 8;
  EXPECT_FALSE(ShellExecuteExW(&small));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(std::filesystem::exists(platform::OpenedUrlsFile(*platform::CurrentMachine())))
      << "no failed address reached the browser";
}

// The browser takes the address as given; the parameters and folder a
// program passes along do not matter, and no process handle comes back.
TEST_F(ShellExecuteTest, WebAddressesOpenInTheDefaultBrowser) {
  const struct {
    const wchar_t* verb;
    const wchar_t* address;
  } cases[] = {
      {nullptr, L"https://www.example.com/support?lang=en&id=72"},
      {L"open", L"HTTP://example.com"},
      {L"Open", L"hTtPs://example.com/Über"},
      {L"", L"http://example.com/a b"},
  };
  std::string expected;
  for (const auto& c : cases) {
    SHELLEXECUTEINFOW info = Info(c.verb, c.address, L"--ignored", L"C:\\No Folder",
                                  SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI);
    SetLastError(5);
    EXPECT_TRUE(ShellExecuteExW(&info)) << base::WideToUtf8(c.address);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_GT(InstanceCode(info), 32);
    EXPECT_EQ(info.hProcess, nullptr);
    expected += base::WideToUtf8(c.address) + "\n";
  }
  EXPECT_EQ(test::ReadHostFile(platform::OpenedUrlsFile(*platform::CurrentMachine())), expected);
  EXPECT_NE(test::ReadHostFile(machine_.Root() / "debug.log")
                .find(" ShellExecuteEx: opened https://www.example.com/support?lang=en&id=72 in the default "
                      "browser\n"),
            std::string::npos);
}

}  // namespace
}  // namespace test
