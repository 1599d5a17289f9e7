/*
 * Puts a fresh copy of the SDK library and its config into the test machine's KVN folder and then
 * loads that copy, so both files are in place before the library runs.
 */
#include "tests/panel/sdk_on_machine.h"

#include <filesystem>

#include "base/text.h"
#include "panel/core/device_sdk.h"

namespace test {

int LoadSdkOnMachine(const TestMachine& machine) {
  namespace fs = std::filesystem;
  const fs::path folder = machine.DriveC() / "KVN";
  fs::create_directories(folder);
  fs::copy_file(fs::path(KV_BIN_DIR) / "DLLKV_UsbAudio72xx_x32.dll", folder / "DLLKV_UsbAudio72xx_x32.dll",
                fs::copy_options::overwrite_existing);
  fs::copy_file(fs::path(KV_SOURCE_DIR) / "package/AudioConfig.cfg", folder / "AudioConfig.cfg",
                fs::copy_options::overwrite_existing);
  return panel::LoadDeviceSdk(L"\\\\?\\unix\\" + base::Utf8ToWide(folder.string()) + L"/DLLKV_UsbAudio72xx_x32.dll");
}

}  // namespace test
