// CreateFileW on device names, DeviceIoControl, and the HID class functions.
#include <algorithm>
#include <cstring>
#include <new>

#include "base/text.h"
#include "platform/daemon/client.h"
#include "platform/daemon/handles.h"
#include "platform/daemon/hid_handle_facts.h"
#include "platform/deviceio.h"
#include "platform/devices.h"
#include "platform/hid.h"
#include "platform/last_error.h"

using platform::daemon::Ask;
using platform::daemon::Reader;
using platform::daemon::Request;
using platform::daemon::Writer;

// What HidD_GetPreparsedData hands out: the capabilities, read once.
struct HIDP_PREPARSED_DATA {
  // Set to kPreparsedMagic on allocation; HidP_GetCaps and HidD_FreePreparsedData refuse a block
  // that holds anything else here.
  uint32_t magic;
  HIDP_CAPS caps;
};

namespace {

constexpr uint32_t kPreparsedMagic = 0x48494450;  // "HIDP"
constexpr GUID kHidGuid = {0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

// A request naming only the handle.
platform::daemon::Reply AskAbout(Request kind, HANDLE device) {
  // Ask leaves the reply's status as the last error, so callers only have to return FALSE on
  // failure.
  Writer request;
  request.U32(platform::daemon::DaemonHandle(device));
  return Ask(kind, request);
}

bool IsDeviceName(std::wstring_view name) {
  // The size must exceed 4 because a bare prefix, with no name after it, is no device name.
  return name.size() > 4 && (name.substr(0, 4) == L"\\\\?\\" || name.substr(0, 4) == L"\\\\.\\");
}

}  // namespace

// Opens device names only, either from what is already known about a HID interface or by asking
// the daemon. Share mode, security attributes, flags and template are ignored.
HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD, LPSECURITY_ATTRIBUTES,
                   DWORD creationDisposition, DWORD, HANDLE) {
  if (!fileName || !IsDeviceName(fileName)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // Opening never creates a device, so every other disposition is refused before the daemon is
  // asked.
  if (creationDisposition != OPEN_EXISTING) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // An interface a device set showed, whose device has not stopped since, is there to open.
  if (const auto known = platform::daemon::KnownHidInterface(fileName)) {
    // An exclusive interface refuses read or write access but still opens with a desiredAccess of
    // 0, which is enough for a program that only wants attributes and capabilities.
    if (known->exclusive && (desiredAccess & (GENERIC_READ | GENERIC_WRITE))) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    // No request goes out on this path, so the last error that Ask would have set is set by hand.
    SetLastError(ERROR_SUCCESS);
    return platform::daemon::ToHandle(
        platform::daemon::AddUnopenedHidHandle(fileName, *known, desiredAccess));
  }
  Writer request;
  request.String(base::WideToUtf8(fileName)).U32(desiredAccess);
  const auto reply = Ask(Request::DeviceOpen, request);
  if (reply.status != ERROR_SUCCESS) return INVALID_HANDLE_VALUE;
  Reader reader(reply.payload);
  const uint32_t handle = reader.U32();
  // After the handle comes a flag; 1 means that attributes and then capabilities follow, and they
  // must be read in that order. The facts are remembered only if the whole reply could be read.
  // Otherwise the handle is still returned, without remembered facts.
  if (reader.U32() == 1) {
    platform::daemon::HidHandleFacts facts;
    platform::daemon::ReadHidAttributes(reader, &facts.attributes);
    platform::daemon::ReadHidCaps(reader, &facts.caps);
    if (reader.Ok()) platform::daemon::RememberHidHandle(handle, facts);
  }
  return platform::daemon::ToHandle(handle);
}

BOOL DeviceIoControl(HANDLE device, DWORD controlCode, LPVOID inBuffer, DWORD inSize, LPVOID outBuffer,
                     DWORD outSize, LPDWORD bytesReturned, LPOVERLAPPED overlapped) {
  // A null buffer is accepted only with size 0, and the caller must give at least one place for
  // the byte count: bytesReturned or overlapped.
  if ((!inBuffer && inSize) || (!outBuffer && outSize) || (!bytesReturned && !overlapped)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Writer request;
  request.U32(platform::daemon::DaemonHandle(device))
      .U32(controlCode)
      .Bytes(std::string_view(static_cast<const char*>(inBuffer), inSize))
      .U32(outSize);
  const auto reply = Ask(Request::DeviceControl, request);
  // Cleared before the status is checked, so a failed request reports 0 bytes instead of leaving
  // the caller's old value.
  if (bytesReturned) *bytesReturned = 0;
  if (reply.status != ERROR_SUCCESS) return FALSE;
  const std::string output = Reader(reply.payload).Bytes();
  // Limits the copy to the caller's buffer: a 64-byte answer with an outSize of 16 copies 16 bytes
  // and reports 16.
  const DWORD count = static_cast<DWORD>(std::min<size_t>(output.size(), outSize));
  if (count) std::memcpy(outBuffer, output.data(), count);
  if (bytesReturned) *bytesReturned = count;
  // The reply has already arrived, so even an overlapped call is finished here and returns TRUE
  // rather than pending; the count goes into the structure as well.
  if (overlapped) overlapped->InternalHigh = count;
  return TRUE;
}

void HidD_GetHidGuid(LPGUID hidGuid) {
  if (hidGuid) *hidGuid = kHidGuid;
}

BOOLEAN HidD_GetAttributes(HANDLE device, PHIDD_ATTRIBUTES attributes) {
  if (!attributes) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Remembered facts answer without a round trip, and the thread's last error is left as it was.
  if (const auto known = platform::daemon::KnownHidHandle(platform::daemon::FromHandle(device))) {
    *attributes = known->attributes;
    return TRUE;
  }
  const auto reply = AskAbout(Request::HidAttributes, device);
  if (reply.status != ERROR_SUCCESS) return FALSE;
  Reader reader(reply.payload);
  platform::daemon::ReadHidAttributes(reader, attributes);
  return TRUE;
}

BOOLEAN HidD_GetPreparsedData(HANDLE device, PHIDP_PREPARSED_DATA* preparsedData) {
  if (!preparsedData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  HIDP_CAPS caps{};
  if (const auto known = platform::daemon::KnownHidHandle(platform::daemon::FromHandle(device))) {
    caps = known->caps;
  } else {
    const auto reply = AskAbout(Request::HidCaps, device);
    if (reply.status != ERROR_SUCCESS) return FALSE;
    Reader reader(reply.payload);
    platform::daemon::ReadHidCaps(reader, &caps);
  }
  // The caller owns this block and gives it back through HidD_FreePreparsedData. It holds its own
  // copy of the capabilities, so HidP_GetCaps needs neither the device handle nor the daemon. With
  // nothrow, running out of memory becomes an error code instead of an exception.
  auto* data = new (std::nothrow) HIDP_PREPARSED_DATA{kPreparsedMagic, caps};
  if (!data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  *preparsedData = data;
  return TRUE;
}

BOOLEAN HidD_FreePreparsedData(PHIDP_PREPARSED_DATA preparsedData) {
  if (!preparsedData || preparsedData->magic != kPreparsedMagic) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  preparsedData->magic = 0;
  delete preparsedData;
  return TRUE;
}

NTSTATUS HidP_GetCaps(PHIDP_PREPARSED_DATA preparsedData, PHIDP_CAPS capabilities) {
  // The result is reported only through the returned status; unlike the HidD_ functions here, this
  // one does not touch the last error.
  if (!preparsedData || preparsedData->magic != kPreparsedMagic || !capabilities)
    return HIDP_STATUS_INVALID_PREPARSED_DATA;
  *capabilities = preparsedData->caps;
  return HIDP_STATUS_SUCCESS;
}

BOOLEAN HidD_SetOutputReport(HANDLE device, PVOID report, ULONG reportLength) {
  if (!report || reportLength == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Writer request;
  request.U32(platform::daemon::DaemonHandle(device))
      .Bytes(std::string_view(static_cast<const char*>(report), reportLength));
  return Ask(Request::HidSetOutputReport, request).status == ERROR_SUCCESS;
}

BOOLEAN HidD_GetInputReport(HANDLE device, PVOID report, ULONG reportLength) {
  if (!report || reportLength == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Writer request;
  request.U32(platform::daemon::DaemonHandle(device)).U32(reportLength);
  const auto reply = Ask(Request::HidGetInputReport, request);
  if (reply.status != ERROR_SUCCESS) return FALSE;
  const std::string bytes = Reader(reply.payload).Bytes();
  // Zeroing first gives the bytes after a short report a defined value: 8 bytes received into a
  // 64-byte buffer leave 56 zeros. A longer report is cut to reportLength.
  std::memset(report, 0, reportLength);
  std::memcpy(report, bytes.data(), std::min<size_t>(bytes.size(), reportLength));
  return TRUE;
}
