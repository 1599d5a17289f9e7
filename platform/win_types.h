// The Windows API's basic types and the error codes our stand-in reports.
//
// wchar_t is 32 bits wide on this host; the API still speaks in wide
// characters, so WCHAR is wchar_t and byte counts of wide strings are
// characters × sizeof(WCHAR). Everything stored on disk that Windows keeps in
// UTF-16LE (registry strings, Unicode INI files) is converted at that border.
#pragma once

#include <cstdint>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using ULONG = uint32_t;
using LONG = int32_t;
using LSTATUS = LONG;
using NTSTATUS = LONG;
using UINT = uint32_t;
using INT = int;
using BOOL = int;
using WCHAR = wchar_t;
using LPCWSTR = const wchar_t*;
using LPWSTR = wchar_t*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using PVOID = void*;
using LPVOID = void*;
using HANDLE = void*;
using REGSAM = DWORD;
using FARPROC = void (*)();
using HRESULT = LONG;
struct HWND__;
using HWND = HWND__*;

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
constexpr DWORD MAX_PATH = 260;

constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
constexpr bool SUCCEEDED(HRESULT result) { return result >= 0; }
constexpr bool FAILED(HRESULT result) { return result < 0; }
constexpr HRESULT HRESULT_FROM_WIN32(DWORD error) {
  return error == 0 ? S_OK : static_cast<HRESULT>((error & 0xFFFF) | 0x80070000u);
}

constexpr NTSTATUS STATUS_SUCCESS = 0;
constexpr NTSTATUS STATUS_INVALID_PARAMETER = static_cast<NTSTATUS>(0xC000000D);

// Every program that speaks Windows types speaks its error codes too.
#include "platform/win_errors.h"
