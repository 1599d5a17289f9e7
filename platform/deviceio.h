// Opening devices by name and sending them control requests: device
// interface paths ("\\?\HID#VID_7A3C&PID_721F&MI_03#…#{…}") and named device
// objects ("\\.\Class#UsbAudioExtension&7A3C&721F"). Files are not opened
// here; other paths give ERROR_PATH_NOT_FOUND. Close handles with CloseHandle.
//  - A name no present device carries: INVALID_HANDLE_VALUE, ERROR_FILE_NOT_FOUND.
//  - Keyboards and mice are held by Windows: read/write access is ERROR_ACCESS_DENIED.
//  - A handle whose device went away (or restarted) fails every request with
//    ERROR_DEVICE_NOT_CONNECTED.
//  - DeviceIoControl: an unknown control code gives ERROR_INVALID_FUNCTION, a
//    buffer shorter than the request needs ERROR_INSUFFICIENT_BUFFER; the bytes
//    placed in the output buffer are counted in *bytesReturned. Requests
//    complete at once; `overlapped` may be null.
#pragma once

#include "platform/files.h"
#include "platform/sync.h"
#include "platform/win_types.h"

constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000;

struct OVERLAPPED {
  uintptr_t Internal;
  uintptr_t InternalHigh;
  DWORD Offset;
  DWORD OffsetHigh;
  HANDLE hEvent;
};
using LPOVERLAPPED = OVERLAPPED*;

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
BOOL DeviceIoControl(HANDLE device, DWORD controlCode, LPVOID inBuffer, DWORD inSize, LPVOID outBuffer,
                     DWORD outSize, LPDWORD bytesReturned, LPOVERLAPPED overlapped);
