// The shell-link object: what the setters accept, what Save and Load do with
// files, and that a saved link reads back as it was made.
#include <algorithm>

#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/shell.h"
#include "tests/platform/shell/shell_link_fixture.h"

namespace platform {
// Readable failure messages for whole-link comparisons.
void PrintTo(const ShellLinkData& data, std::ostream* out) {
  *out << testing::PrintToString(data.path) << " args " << testing::PrintToString(data.arguments) << " dir "
       << testing::PrintToString(data.workingDirectory) << " desc "
       << testing::PrintToString(data.description) << " icon " << testing::PrintToString(data.iconLocation)
       << "," << data.iconIndex << " attributes " << data.fileAttributes << " size " << data.fileSize
       << " times " << data.creationTime << "/" << data.accessTime << "/" << data.writeTime;
}
}  // namespace platform

namespace shell_test {
namespace {

using platform::ShellLink;
using platform::ShellLinkData;

struct RoundTripCase {
  const char* name;
  std::wstring path;
  std::wstring arguments;
  std::wstring workingDirectory;
  std::wstring description;
  std::wstring iconLocation;
  int iconIndex;
};

void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.name; }

class RoundTripTest : public ShellLinkTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTripTest, LoadGivesBackWhatWasSaved) {
  const RoundTripCase& c = GetParam();
  ShellLink made;
  ASSERT_EQ(made.SetPath(c.path), S_OK);
  ASSERT_EQ(made.SetArguments(c.arguments), S_OK);
  ASSERT_EQ(made.SetWorkingDirectory(c.workingDirectory), S_OK);
  ASSERT_EQ(made.SetDescription(c.description), S_OK);
  ASSERT_EQ(made.SetIconLocation(c.iconLocation, c.iconIndex), S_OK);
  ASSERT_EQ(made.Save(L"C:\\link.lnk"), S_OK);

  ShellLink read;
  ASSERT_EQ(read.Load(L"C:\\LINK.LNK"), S_OK);
  EXPECT_EQ(read.Data(), made.Data());
  EXPECT_EQ(read.GetPath(), c.path);
  EXPECT_EQ(read.GetArguments(), c.arguments);
  int iconIndex = 0;
  EXPECT_EQ(read.GetIconLocation(&iconIndex), c.iconLocation);
  EXPECT_EQ(iconIndex, c.iconIndex);
}

INSTANTIATE_TEST_SUITE_P(
    Links, RoundTripTest,
    ::testing::Values(
        RoundTripCase{"PathOnly", L"C:\\Program Files (x86)\\KVN\\kvpanel.exe", L"", L"", L"", L"", 0},
        RoundTripCase{"Everything", L"C:\\KVN\\kvpanel.exe", L"-boot \"two words\"", L"C:\\KVN",
                      L"Control panel", L"C:\\KVN\\kvpanel.exe", -3},
        RoundTripCase{"NonLatinAndBeyondBmp", L"C:\\Программы\\音声\\kv.exe", L"-名前 \U0001F3A7",
                      L"C:\\Программы", L"Гарнитура \U0001F3A7", L"C:\\图标.ico", 7},
        RoundTripCase{"NoTarget", L"", L"", L"", L"Only a description", L"", 0},
        RoundTripCase{"LongestTexts", L"C:\\KVN\\kvpanel.exe", std::wstring(INFOTIPSIZE - 1, L'a'), L"",
                      std::wstring(INFOTIPSIZE - 1, L'd'), L"", 0}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

TEST_F(ShellLinkTest, APathOnlyLinkCarriesNothingElse) {
  ShellLink link;
  ASSERT_EQ(link.SetPath(L"C:\\KVN\\kvpanel.exe"), S_OK);
  ASSERT_EQ(link.Save(L"C:\\panel.lnk"), S_OK);
  const std::string bytes = HostRead(DriveC() / "panel.lnk");
  ASSERT_GE(bytes.size(), 0x4Cu);
  EXPECT_EQ(bytes.substr(0, 20), std::string("\x4C\0\0\0\x01\x14\x02\0\0\0\0\0\xC0\0\0\0\0\0\0\x46", 20));
  EXPECT_EQ(bytes.substr(0x14, 4), std::string("\x82\0\0\0", 4));   // HasLinkInfo | IsUnicode
  EXPECT_EQ(bytes.substr(0x3C, 4), std::string("\1\0\0\0", 4));     // SW_SHOWNORMAL
  EXPECT_EQ(bytes.substr(0x40, 2), std::string("\0\0", 2));         // no hot key
  EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string(4, '\0'));  // terminal block
}

struct PathCase {
  const char* what;
  std::wstring given;
  HRESULT result;
  std::wstring stored;  // the path afterwards
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.what; }

class SetPathTest : public ShellLinkTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(SetPathTest, MakesTheTargetFullOrRefusesIt) {
  const PathCase& c = GetParam();
  platform::SetCurrentFolder(L"C:\\Tools\\");
  ShellLink link;
  ASSERT_EQ(link.SetPath(L"C:\\Before.exe"), S_OK);
  SetLastError(0);
  EXPECT_EQ(link.SetPath(c.given), c.result);
  if (c.result != S_OK) {
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  EXPECT_EQ(link.GetPath(), c.stored);
}

const std::wstring kLongestPath = L"C:\\" + std::wstring(MAX_PATH - 4, L'p');  // MAX_PATH - 1 characters

INSTANTIATE_TEST_SUITE_P(
    Paths, SetPathTest,
    ::testing::Values(PathCase{"empty clears", L"", S_OK, L""},
                      PathCase{"dots resolve", L"C:\\KVN\\..\\App\\.\\kv.exe", S_OK, L"C:\\App\\kv.exe"},
                      PathCase{"slashes and case", L"c:/kvn/kv.exe", S_OK, L"C:\\kvn\\kv.exe"},
                      PathCase{"relative to the current folder", L"kv.exe", S_OK, L"C:\\Tools\\kv.exe"},
                      PathCase{"other drive", L"D:\\Media\\kv.exe", S_OK, L"D:\\Media\\kv.exe"},
                      PathCase{"longest", kLongestPath, S_OK, kLongestPath},
                      PathCase{"one too long", kLongestPath + L"p", E_INVALIDARG, L"C:\\Before.exe"},
                      PathCase{"UNC", L"\\\\server\\share\\kv.exe", E_INVALIDARG, L"C:\\Before.exe"},
                      PathCase{"host path", L"\\\\?\\unix\\tmp\\kv.exe", E_INVALIDARG, L"C:\\Before.exe"},
                      PathCase{"bar", L"C:\\kv|x.exe", E_INVALIDARG, L"C:\\Before.exe"},
                      PathCase{"star", L"C:\\kv*.exe", E_INVALIDARG, L"C:\\Before.exe"},
                      PathCase{"quotes", L"\"C:\\kv.exe\"", E_INVALIDARG, L"C:\\Before.exe"},
                      PathCase{"control character", L"C:\\kv\n.exe", E_INVALIDARG, L"C:\\Before.exe"}));

TEST_F(ShellLinkTest, TextSettersRefuseOverlongTextsAndInnerNuls) {
  ShellLink link;
  const std::wstring withNul(L"a\0b", 3);
  struct Setter {
    const char* name;
    HRESULT (*set)(ShellLink&, std::wstring_view);
    size_t longest;
  };
  const Setter setters[] = {
      {"arguments", [](ShellLink& l, std::wstring_view t) { return l.SetArguments(t); }, INFOTIPSIZE - 1},
      {"description", [](ShellLink& l, std::wstring_view t) { return l.SetDescription(t); }, INFOTIPSIZE - 1},
      {"working folder", [](ShellLink& l, std::wstring_view t) { return l.SetWorkingDirectory(t); },
       MAX_PATH - 1},
      {"icon", [](ShellLink& l, std::wstring_view t) { return l.SetIconLocation(t, 1); }, MAX_PATH - 1},
  };
  for (const Setter& setter : setters) {
    SCOPED_TRACE(setter.name);
    EXPECT_EQ(setter.set(link, std::wstring(setter.longest, L'x')), S_OK);
    EXPECT_EQ(setter.set(link, std::wstring(setter.longest + 1, L'x')), E_INVALIDARG);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(setter.set(link, withNul), E_INVALIDARG);
  }
  // Refused texts leave the last accepted ones.
  EXPECT_EQ(link.GetArguments(), std::wstring(INFOTIPSIZE - 1, L'x'));
  int iconIndex = 0;
  EXPECT_EQ(link.GetIconLocation(&iconIndex), std::wstring(MAX_PATH - 1, L'x'));
  EXPECT_EQ(iconIndex, 1);
}

TEST_F(ShellLinkTest, SetPathRecordsTheTargetAsItIsNow) {
  PutFile("KVN/kvpanel.exe", std::string(4321, 'x'));
  ASSERT_TRUE(SetFileAttributesW(L"C:\\KVN\\kvpanel.exe", FILE_ATTRIBUTE_READONLY));
  ShellLink link;
  ASSERT_EQ(link.SetPath(L"C:\\KVN\\kvpanel.exe"), S_OK);
  EXPECT_EQ(link.Data().fileAttributes, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(link.Data().fileSize, 4321u);
  EXPECT_NE(link.Data().writeTime, 0u);

  ASSERT_EQ(link.SetPath(L"C:\\KVN"), S_OK);
  EXPECT_EQ(link.Data().fileAttributes, FILE_ATTRIBUTE_DIRECTORY);

  // A missing target is accepted, as Windows accepts it, and records nothing.
  ASSERT_EQ(link.SetPath(L"C:\\KVN\\later.exe"), S_OK);
  EXPECT_EQ(link.Data().fileAttributes, 0u);
  EXPECT_EQ(link.Data().fileSize, 0u);
  EXPECT_EQ(link.Data().writeTime, 0u);
}

TEST_F(ShellLinkTest, SaveReplacesAnExistingLinkWithoutLeftovers) {
  PutFile("Menu/old.txt", "");
  ShellLink first;
  ASSERT_EQ(first.SetPath(L"C:\\One\\one.exe"), S_OK);
  ASSERT_EQ(first.Save(L"C:\\Menu\\App.lnk"), S_OK);
  ShellLink second;
  ASSERT_EQ(second.SetPath(L"C:\\Two\\two.exe"), S_OK);
  ASSERT_EQ(second.Save(L"C:\\menu\\app.lnk"), S_OK);

  ShellLink read;
  ASSERT_EQ(read.Load(L"C:\\Menu\\App.lnk"), S_OK);
  EXPECT_EQ(read.GetPath(), L"C:\\Two\\two.exe");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(DriveC() / "Menu"))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"App.lnk", "old.txt"}));
}

TEST_F(ShellLinkTest, FileErrorsComeBackAsTheirCodes) {
  ShellLink link;
  ASSERT_EQ(link.SetPath(L"C:\\KVN\\kvpanel.exe"), S_OK);
  PutFile("Menu/Locked.lnk", "old");
  ASSERT_TRUE(SetFileAttributesW(L"C:\\Menu\\Locked.lnk", FILE_ATTRIBUTE_READONLY));
  std::filesystem::create_directories(DriveC() / "Menu" / "Folder.lnk");

  struct Case {
    const wchar_t* file;
    HRESULT save;
    HRESULT load;
  };
  const Case cases[] = {
      {L"C:\\Missing\\kv.lnk", HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND),
       HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},
      {L"C:\\Menu\\Missing.lnk", S_OK, S_OK},  // saved first, so the load finds it
      {L"C:\\Menu\\Locked.lnk", HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), E_FAIL},
      {L"C:\\Menu\\Folder.lnk", HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED),
       HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)},
      {L"C:\\Menu\\bad|name.lnk", HRESULT_FROM_WIN32(ERROR_INVALID_NAME),
       HRESULT_FROM_WIN32(ERROR_INVALID_NAME)},
      {L"E:\\kv.lnk", HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},
      {L"", E_INVALIDARG, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.file)));
    EXPECT_EQ(link.Save(c.file), c.save);
    ShellLink read;
    EXPECT_EQ(read.Load(c.file), c.load);
    EXPECT_EQ(read.GetPath(), c.load == S_OK ? L"C:\\KVN\\kvpanel.exe" : L"");
  }
  EXPECT_EQ(HostRead(DriveC() / "Menu" / "Locked.lnk"), "old");
}

TEST_F(ShellLinkTest, LoadMissingFileSaysSo) {
  ShellLink link;
  SetLastError(0);
  EXPECT_EQ(link.Load(L"C:\\nothing.lnk"), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace shell_test
