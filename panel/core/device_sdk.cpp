#include "panel/core/device_sdk.h"

#include <cwchar>
#include <iterator>
#include <string>

#include "base/text.h"
#include "base/wide_format.h"
#include "platform/debug_output.h"
#include "platform/last_error.h"
#include "platform/modules.h"
#include "ui/dialogs.h"

namespace panel {
namespace {

struct Binding {
  const char* name;
  void (*store)(DeviceSdkTable& table, FARPROC address);
};

#define DLLKV_BINDING(name, parameters)                                    \
  {#name, [](DeviceSdkTable& table, FARPROC address) {                     \
     table.fn##name = reinterpret_cast<decltype(table.fn##name)>(address); \
   }},
constexpr Binding kBindings[] = {DLLKV_EXPORTS(DLLKV_BINDING, DLLKV_BINDING)};
#undef DLLKV_BINDING
static_assert(std::size(kBindings) == kDeviceSdkExportCount);

// The first two names predate the library's debug output and fail silently.
constexpr size_t kFirstTracedBinding = 2;

HMODULE sdkLibrary = nullptr;

}  // namespace

DeviceSdkTable& DeviceSdk() {
  static DeviceSdkTable table;
  return table;
}

int LoadDeviceSdk(const std::wstring& fileName) {
  if (sdkLibrary) {
    FreeLibrary(sdkLibrary);
    sdkLibrary = nullptr;
  }
  DeviceSdk() = DeviceSdkTable{};
  sdkLibrary = LoadLibraryW(fileName.c_str());
  if (!sdkLibrary) {
    ShowLastErrorBox();
    return 1;
  }
  for (size_t i = 0; i < std::size(kBindings); ++i) {
    const FARPROC address = GetProcAddress(sdkLibrary, kBindings[i].name);
    if (!address) {
      if (i >= kFirstTracedBinding) {
        const std::wstring line = L"***** " + base::Utf8ToWide(kBindings[i].name) + L" *****\n";
        OutputDebugStringW(line.c_str());
      }
      return static_cast<int>(i) + 2;
    }
    kBindings[i].store(DeviceSdk(), address);
  }
  return 0;
}

void ShowLastErrorBox() {
  const DWORD error = GetLastError();
  LPWSTR text = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                 nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&text),
                 0, nullptr);
  // Room for the text and a 40-character frame, zero-filled.
  const size_t chars = (text ? std::wcslen(text) : 0) + 40;
  auto* message = static_cast<LPWSTR>(LocalAlloc(LMEM_ZEROINIT, chars * sizeof(WCHAR)));
  if (message) {
    const std::wstring formatted =
        base::FormatWide(chars, L"error %d: %s", static_cast<int>(error), text ? text : L"");
    std::wmemcpy(message, formatted.c_str(), formatted.size() + 1);
    MessageBoxW(nullptr, message, L"Error", MB_OK);
  }
  LocalFree(message);
  LocalFree(text);
}

}  // namespace panel
