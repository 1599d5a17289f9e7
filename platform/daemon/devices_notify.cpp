// Device notifications, and GUIDs as text.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

#include "base/text.h"
#include "platform/daemon/client.h"
#include "platform/devices.h"
#include "platform/last_error.h"

using platform::daemon::Reader;
using platform::daemon::Request;
using platform::daemon::Writer;

namespace {

constexpr DWORD kServiceHandle = 0x1;  // DEVICE_NOTIFY_SERVICE_HANDLE
// Records the daemon posts are small numbers; anything else is a pointer a program posted itself.
constexpr LPARAM kLastRecord = 0x7FFFFFFF;

// The record the last WM_DEVICECHANGE of this thread points to.
thread_local std::vector<BYTE> changeRecord;

}  // namespace

namespace platform {

bool ParseGuid(const wchar_t* text, GUID* guid) {
  // A GUID in text has 36 characters plus two braces. The length is checked first because the scan
  // widths are only maximums and would also accept shorter groups.
  if (!text || std::wcslen(text) != 38) return false;
  unsigned data1 = 0, data2 = 0, data3 = 0, bytes[8] = {};
  wchar_t close = 0;
  // Twelve conversions are eleven hex fields and the closing character. That character is read
  // into a variable because the return count would not show a mismatch in trailing literal text.
  // The caller's guid is written only after everything has matched.
  if (std::swscanf(text, L"{%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x%lc", &data1, &data2, &data3, &bytes[0],
                   &bytes[1], &bytes[2], &bytes[3], &bytes[4], &bytes[5], &bytes[6], &bytes[7],
                   &close) != 12 ||
      close != L'}')
    return false;
  guid->Data1 = data1;
  guid->Data2 = static_cast<WORD>(data2);
  guid->Data3 = static_cast<WORD>(data3);
  for (int i = 0; i < 8; ++i) guid->Data4[i] = static_cast<BYTE>(bytes[i]);
  return true;
}

std::wstring GuidText(const GUID& guid) {
  // Room for the 38 characters and the terminator.
  wchar_t text[40];
  std::swprintf(text, 40, L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2,
                guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4],
                guid.Data4[5], guid.Data4[6], guid.Data4[7]);
  return text;
}

void TranslateDeviceChange(MSG* message) {
  if (message->message != WM_DEVICECHANGE ||
      (message->wParam != DBT_DEVICEARRIVAL && message->wParam != DBT_DEVICEREMOVECOMPLETE) ||
      message->lParam <= 0 || message->lParam > kLastRecord)
    return;
  Writer request;
  request.U32(static_cast<uint32_t>(message->lParam));
  // Call rather than Ask, so that translating a message does not change the program's last error.
  const auto reply = daemon::Call(Request::DeviceChangeRecord, request);
  if (reply.status != ERROR_SUCCESS) {
    // The daemon keeps only the latest records: a window that fell that far
    // behind gets none, rather than a number it would take for a pointer.
    message->lParam = 0;
    return;
  }
  Reader reader(reply.payload);
  const std::wstring classGuid = base::Utf8ToWide(reader.String());
  const std::wstring name = base::Utf8ToWide(reader.String());
  // The structure up to its name, plus the name and its terminator: a 10-character name adds 11
  // WCHARs.
  const size_t size =
      offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) + (name.size() + 1) * sizeof(WCHAR);
  // Reuses the thread's one buffer, so the pointer given out with the previous device change stops
  // being valid here; a program that needs a record longer must copy it. The zero fill also covers
  // the fields not set below.
  changeRecord.assign(size, 0);
  auto* record = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(changeRecord.data());
  record->dbcc_size = static_cast<DWORD>(size);
  record->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  // If the class text does not parse, the class GUID stays all zeros from the fill above.
  ParseGuid(classGuid.c_str(), &record->dbcc_classguid);
  std::memcpy(record->dbcc_name, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
  message->lParam = reinterpret_cast<LPARAM>(record);
}

}  // namespace platform

HDEVNOTIFY RegisterDeviceNotificationW(HANDLE recipient, LPVOID filter, DWORD flags) {
  const auto* header = static_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(filter);
  if (!recipient || !header || (flags & kServiceHandle)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The size only has to reach the start of dbcc_name, since a filter's name is never read here.
  if (header->dbcc_devicetype != DBT_DEVTYP_DEVICEINTERFACE ||
      header->dbcc_size < offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  // With this flag the filter's class GUID is ignored: an empty string and a 1 are sent in place
  // of the GUID text and a 0.
  const bool allClasses = flags & DEVICE_NOTIFY_ALL_INTERFACE_CLASSES;
  Writer request;
  request.U32(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(recipient)))
      .String(allClasses ? "" : base::WideToUtf8(platform::GuidText(header->dbcc_classguid)))
      .U32(allClasses ? 1 : 0);
  const auto reply = platform::daemon::Call(Request::RegisterDeviceNotify, request);
  SetLastError(reply.status);
  if (reply.status != ERROR_SUCCESS) return nullptr;
  // The daemon's number itself becomes the handle, with no object behind it in this process: 7
  // comes back as the pointer value 7. UnregisterDeviceNotification turns it back into the same
  // number, so it must never be dereferenced.
  return reinterpret_cast<HDEVNOTIFY>(static_cast<uintptr_t>(Reader(reply.payload).U32()));
}

BOOL UnregisterDeviceNotification(HDEVNOTIFY notification) {
  Writer request;
  request.U32(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(notification)));
  const auto reply = platform::daemon::Call(Request::UnregisterDeviceNotify, request);
  SetLastError(reply.status);
  return reply.status == ERROR_SUCCESS;
}
