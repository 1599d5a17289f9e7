// Loading and binding the vendor SDK library, with the library itself and
// variants built without some exports, placed where the program finds them.
#include "panel/core/device_sdk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/clock.h"
#include "platform/modules.h"
#include "platform/process.h"
#include "tests/support/debug_log.h"
#include "tests/support/test_machine.h"
#include "ui/application.h"
#include "ui/dialogs.h"

namespace {

namespace fs = std::filesystem;

// The order of these three matters: objects at namespace scope are initialised from top to bottom
// within a file, and the next two are built from kBin.
const fs::path kBin = KV_BIN_DIR;
const fs::path kFullLibrary = kBin / "DLLKV_UsbAudio72xx_x32.dll";
const fs::path kVariants = kBin / "sdk_variants";
// A bare name without a folder, so that the library search, and not the test, decides which copy
// gets loaded.
constexpr wchar_t kLibraryName[] = L"DLLKV_UsbAudio72xx_x32.dll";

class DeviceSdkTest : public ::testing::Test {
 protected:
  DeviceSdkTest() {
    platform::SetProcessBitsForTesting(32);
    // The same folder as programFolder, spelled as the program sees it; programFolder spells it on
    // the test machine's drive. Change both together, or Place puts the library where the search
    // does not look.
    platform::SetProcessImagePath(L"C:\\Program Files (x86)\\KVN\\kvpanel.exe");
    fs::create_directories(programFolder);
  }
  ~DeviceSdkTest() override {
    // Image path and process bits are state of the whole process and outlive the fixture, so both
    // are reset here for the next test.
    platform::SetProcessImagePath(L"");
    platform::SetProcessBitsForTesting(0);
  }

  void Place(const fs::path& library, const fs::path& folder) {
    // Through a new file: the loaded library's file must stay as it was, as
    // Windows keeps a loaded library's file from being rewritten.
    fs::create_directories(folder);
    fs::copy_file(library, folder / "new.tmp", fs::copy_options::overwrite_existing);
    // The temporary file lies in the target folder because a rename cannot cross file systems. It
    // also gives each variant the one name the program asks for, replacing the copy placed before.
    fs::rename(folder / "new.tmp", folder / "DLLKV_UsbAudio72xx_x32.dll");
  }

  // Collects from the whole log of the machine, so lines of earlier loads come back too; a caller
  // with several loads has to skip those it has already seen.
  std::vector<std::string> FailureLines() const {
    std::vector<std::string> lines;
    for (const std::string& text : test::DebugLogTexts(machine)) {
      if (text.starts_with("*****")) lines.push_back(text);
    }
    return lines;
  }

  test::TestMachine machine{"win7-x64-sp1"};
  base::ManualClock clock{1000};
  ui::TApplication app{clock};
  fs::path programFolder = machine.DriveC() / "Program Files (x86)" / "KVN";
};

struct BindCase {
  const char* library;  // under bin/sdk_variants, or the full library when empty
  // 0 means everything was bound, and 1 is kept for a library that does not load. A missing export
  // gives 2 when it is the first and 250 when it is the last.
  int expected;
  const char* debugLine;  // nullptr: none
};

TEST_F(DeviceSdkTest, BindsEveryExportOrNamesTheFirstMissingOne) {
  const BindCase cases[] = {
      {"", 0, nullptr},
      {"without_last.dll", 250, "***** DLLKV_PWM_GetRGB_Color_ById *****"},
      {"without_first.dll", 2, nullptr},
      {"without_driver_command.dll", 4, "***** DLLKV_CheckDriver *****"},
  };
  size_t linesBefore = 0;
  for (const BindCase& c : cases) {
    SCOPED_TRACE(c.library);
    Place(*c.library ? kVariants / c.library : kFullLibrary, programFolder);
    EXPECT_EQ(panel::LoadDeviceSdk(kLibraryName), c.expected);
    const std::vector<std::string> lines = FailureLines();
    // Only the lines this case added. If two lines were there before and the log now holds three,
    // the slice is the third alone.
    const std::vector<std::string> added(lines.begin() + static_cast<long>(linesBefore), lines.end());
    linesBefore = lines.size();
    if (c.debugLine) {
      // Comparing the whole vector also proves that binding reports one export and then stops.
      EXPECT_EQ(added, std::vector<std::string>{c.debugLine});
    } else {
      EXPECT_TRUE(added.empty());
    }
  }
  // A missing export is told by the return value and at most a log line, never by a box; only a
  // failed load shows one.
  EXPECT_TRUE(app.DefaultDialogs().Shown().empty());
}

TEST_F(DeviceSdkTest, EntriesBehindTheMissingExportStayEmptyAfterAReload) {
  Place(kFullLibrary, programFolder);
  ASSERT_EQ(panel::LoadDeviceSdk(kLibraryName), 0);
  // Taken once and read again after the second load, so a reload has to refill this same table.
  const panel::DeviceSdkTable& table = panel::DeviceSdk();
  EXPECT_NE(table.fnDLLKV_GetAP_VersionW, nullptr);
  EXPECT_NE(table.fnDLLKV_PWM_GetRGB_Color_ById, nullptr);
  // The bound functions work: this one is not carried out by the library.
  EXPECT_EQ(table.fnDLLKV_CheckDriver(), DLLKV_ERROR_NOT_SUPPORTED);

  Place(kVariants / "without_driver_command.dll", programFolder);
  ASSERT_EQ(panel::LoadDeviceSdk(kLibraryName), 4);
  EXPECT_NE(table.fnDLLKV_GetDLL_VersionW, nullptr);
  EXPECT_EQ(table.fnDLLKV_CheckDriver, nullptr);
  EXPECT_EQ(table.fnDLLKV_CheckDriverEx, nullptr);
  // The first load had set this entry. Null here shows that the reload cleared it, and did not
  // leave a pointer from the earlier library behind.
  EXPECT_EQ(table.fnDLLKV_PWM_GetRGB_Color_ById, nullptr);
}

TEST_F(DeviceSdkTest, TheProgramsOwnFolderComesBeforeTheSystemFolder) {
  // A 32-bit program on 64-bit Windows finds System32's libraries in SysWOW64.
  Place(kVariants / "without_first.dll", machine.DriveC() / "Windows" / "SysWOW64");
  Place(kFullLibrary, programFolder);
  // The return value tells which copy was loaded: 0 is the full library in the program's folder, 2
  // the one without its first export in the system folder.
  EXPECT_EQ(panel::LoadDeviceSdk(kLibraryName), 0);
  fs::remove(programFolder / "DLLKV_UsbAudio72xx_x32.dll");
  EXPECT_EQ(panel::LoadDeviceSdk(kLibraryName), 2);
}

TEST_F(DeviceSdkTest, TheLibraryCarriesTheVersionRecordOfALibrary) {
  Place(kFullLibrary, programFolder);
  const std::wstring path = L"C:\\Program Files (x86)\\KVN\\DLLKV_UsbAudio72xx_x32.dll";
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));
  // Will point into block, so block has to stay alive and unchanged while info is read.
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<LPVOID*>(&info), &length));
  EXPECT_EQ(info->dwSignature, VS_FFI_SIGNATURE);
  EXPECT_EQ(info->dwFileType, 2u);  // VFT_DLL
}

struct ErrorBoxCase {
  const char* name;
  bool placeNonLibrary;
  const wchar_t* text;
};

TEST_F(DeviceSdkTest, ALibraryThatCannotBeLoadedGivesOneAfterTheSystemErrorBox) {
  const ErrorBoxCase cases[] = {
      {"missing", false, L"error 126: The specified module could not be found.\r\n"},
      {"not a library", true, L"error 193: %1 is not a valid Win32 application.\r\n"},
  };
  // The order of the cases counts: nothing removes a placed file, so the case without a library
  // has to run first.
  for (const ErrorBoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.placeNonLibrary) Place(KV_SOURCE_DIR "/payloads/sdk/exports.map", programFolder);
    app.DefaultDialogs().Queue(ui::DialogAnswer{});
    EXPECT_EQ(panel::LoadDeviceSdk(kLibraryName), 1);
    // The records pile up over both cases, so the box of this load is the last one.
    const std::vector<ui::DialogRecord> shown = app.DefaultDialogs().Shown();
    ASSERT_FALSE(shown.empty());
    // The %1 of error 193 stays in the text, as the system message is shown without its insert
    // filled in.
    EXPECT_EQ(shown.back().text, c.text);
    EXPECT_EQ(shown.back().caption, L"Error");
    EXPECT_EQ(shown.back().flags, MB_OK);
    // After a failed load the table holds no entry that could be called.
    EXPECT_EQ(panel::DeviceSdk().fnDLLKV_GetAP_VersionW, nullptr);
  }
}

}  // namespace
