// Shell links: .lnk files in Microsoft's Shell Link Binary File Format
// (MS-SHLLINK), shaped after IShellLinkW with its IPersistFile.
//
// A saved link holds the header (CLSID_ShellLink
// {00021401-0000-0000-C000-000000000046}; the target's attributes, times and
// size when it existed at SetPath; the icon index; SW_SHOWNORMAL), a LinkInfo
// whose VolumeID describes a fixed drive and whose LocalBasePath and
// LocalBasePathUnicode hold the target path, and, Unicode, the description,
// working folder, arguments and icon location that were set. No item-ID list
// is written: Windows resolves such a link through its LinkInfo.
//
// Load reads what Windows writes as well: item-ID lists, relative paths and
// extra data blocks are skipped, ANSI string data is read as Windows-1252.
// Every size and offset is checked against the file; a truncated or damaged
// file leaves the object unchanged.
//
// Results are HRESULTs; failures also set last-error.
//  - SetPath: "" clears the target (S_OK). Otherwise the path is made full as
//    GetFullPathNameW does; it must then be a drive path ("X:\...") of at most
//    MAX_PATH - 1 characters without <>"|?* or control characters, else
//    E_INVALIDARG (ERROR_INVALID_PARAMETER). The target need not exist.
//  - SetWorkingDirectory, SetIconLocation: at most MAX_PATH - 1 characters;
//    SetArguments, SetDescription: at most INFOTIPSIZE - 1. Longer texts and
//    texts with a NUL inside: E_INVALIDARG.
//  - Save: written through a temporary file and a rename, replacing an
//    existing link. The folder must exist. File errors come back as
//    HRESULT_FROM_WIN32 of the file functions' codes (ERROR_PATH_NOT_FOUND,
//    ERROR_ACCESS_DENIED for a read-only link or a folder, ERROR_INVALID_NAME).
//  - Load: file errors as for Save (ERROR_FILE_NOT_FOUND for a missing
//    file); a file that is not a well-formed shell link, or is larger than
//    kMaxShellLinkFileBytes, gives E_FAIL with ERROR_INVALID_DATA.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/session.h"
#include "platform/win_types.h"

constexpr DWORD INFOTIPSIZE = 1024;

namespace platform {

// Links Windows writes are a few kilobytes; anything far larger is refused
// before it is read.
constexpr uint64_t kMaxShellLinkFileBytes = 1 << 20;

// What a link carries. Times are FILETIME values (100 ns since 1601, UTC).
struct ShellLinkData {
  std::wstring path;  // the target; empty when the link has no local path
  std::wstring arguments;
  std::wstring workingDirectory;
  std::wstring description;
  std::wstring iconLocation;
  int iconIndex = 0;
  // The target as SetPath found it; zero when it did not exist.
  DWORD fileAttributes = 0;
  uint64_t creationTime = 0;
  uint64_t accessTime = 0;
  uint64_t writeTime = 0;
  DWORD fileSize = 0;

  bool operator==(const ShellLinkData&) const = default;
};

class ShellLink {
 public:
  HRESULT SetPath(std::wstring_view path);
  HRESULT SetArguments(std::wstring_view arguments);
  HRESULT SetWorkingDirectory(std::wstring_view folder);
  HRESULT SetDescription(std::wstring_view description);
  HRESULT SetIconLocation(std::wstring_view iconPath, int iconIndex);

  const std::wstring& GetPath() const { return data_.path; }
  const std::wstring& GetArguments() const { return data_.arguments; }
  const std::wstring& GetWorkingDirectory() const { return data_.workingDirectory; }
  const std::wstring& GetDescription() const { return data_.description; }
  const std::wstring& GetIconLocation(int* iconIndex) const;
  const ShellLinkData& Data() const { return data_; }

  HRESULT Save(std::wstring_view fileName) const;
  HRESULT Load(std::wstring_view fileName);

 private:
  ShellLinkData data_;
};

}  // namespace platform

// Opening a file the way Explorer does, shaped after ShellExecuteExW.
//
// lpFile (relative paths against lpDirectory, else the current folder) must
// exist: ERROR_FILE_NOT_FOUND (hInstApp SE_ERR_FNF), ERROR_PATH_NOT_FOUND
// (SE_ERR_PNF). A program (".exe") runs through the machine with the command
// line `"<full path>" <lpParameters>` and lpDirectory as its current folder;
// the verb NULL, "" or "open" starts it as the caller runs, "runas" elevated,
// any other verb gives ERROR_NO_ASSOCIATION (SE_ERR_NOASSOC). Process
// creation errors come back as CreateProcessW's. Other files open with the
// program of their type's "open" command, as a fresh Windows has them (".msu":
// "%SystemRoot%\System32\wusa.exe" "%1"; lpParameters are not passed);
// other types give ERROR_NO_ASSOCIATION (SE_ERR_NOASSOC). cbSize other than
// sizeof(SHELLEXECUTEINFOW) or a null lpFile: ERROR_INVALID_PARAMETER.
//
// A web address (lpFile "http://…" or "https://…", the scheme in any case)
// opens in the machine's default browser with the verb NULL, "" or "open"
// (others: ERROR_NO_ASSOCIATION): the address becomes a line of the
// machine's OpenedUrlsFile (what `kvmachine urls` lists) and of the debug
// output, "ShellExecuteEx: opened <address> in the default browser".
// lpParameters and lpDirectory are not used; hProcess stays nullptr, as when
// Windows hands the address to a browser that already runs. An address with
// a control character gives ERROR_INVALID_PARAMETER. Other schemes are taken
// for file names.
//
// On success hInstApp is greater than 32 and, with SEE_MASK_NOCLOSEPROCESS,
// hProcess is the new process's handle for the caller to close (otherwise
// nullptr). Other mask bits and nShow are accepted and have no effect: no
// dialogs are ever shown, and console programs have no window to show.
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
struct HKEY__;
using HKEY = HKEY__*;

constexpr ULONG SEE_MASK_NOCLOSEPROCESS = 0x00000040;
constexpr ULONG SEE_MASK_NOASYNC = 0x00000100;
constexpr ULONG SEE_MASK_FLAG_NO_UI = 0x00000400;

// hInstApp values of a failure (success gives a value above 32).
constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_PNF = 3;
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_ERR_OOM = 8;
constexpr int SE_ERR_NOASSOC = 31;

struct SHELLEXECUTEINFOW {
  DWORD cbSize;
  ULONG fMask;
  HWND hwnd;
  LPCWSTR lpVerb;
  LPCWSTR lpFile;
  LPCWSTR lpParameters;
  LPCWSTR lpDirectory;
  int nShow;
  HINSTANCE hInstApp;
  void* lpIDList;
  LPCWSTR lpClass;
  HKEY hkeyClass;
  DWORD dwHotKey;
  union {
    HANDLE hIcon;
    HANDLE hMonitor;
  };
  HANDLE hProcess;
};
using LPSHELLEXECUTEINFOW = SHELLEXECUTEINFOW*;

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info);

// The notification area ("tray") of the machine's desktop session, shaped
// after Shell_NotifyIconW. kvmachined keeps the icons, as Explorer does.
//
// An icon is named by its window and uID. NIM_ADD needs an existing window
// (ERROR_INVALID_WINDOW_HANDLE) of any process and an icon that is not
// there yet (ERROR_ALREADY_EXISTS); NIM_MODIFY, NIM_DELETE, NIM_SETFOCUS and
// NIM_SETVERSION need one that is (ERROR_NOT_FOUND). NIM_ADD and NIM_MODIFY
// take what uFlags names: NIF_MESSAGE uCallbackMessage, NIF_ICON hIcon (kept
// as the handle it is; the machine draws no icons), NIF_TIP szTip (up to its
// first NUL, at most 127 characters), NIF_STATE the dwState bits dwStateMask
// selects (NIS_HIDDEN: in the area, not on screen). Balloons (NIF_INFO) are
// not shown. NIM_SETVERSION takes uVersion 0, NOTIFYICON_VERSION (Windows
// 2000 and later) or NOTIFYICON_VERSION_4 (Vista and later), else
// ERROR_INVALID_PARAMETER, as are a null data, a cbSize other than
// sizeof(NOTIFYICONDATAW) and an unknown message. Failures give FALSE.
//
// An icon goes with its window and so with its process, as on Windows once
// Explorer notices. When the user clicks a shown icon that has a callback
// message, the session posts that message to its window for each mouse
// event: wParam uID and lParam the mouse message (WM_MOUSEMOVE,
// WM_LBUTTONDOWN, ...); from NOTIFYICON_VERSION on, NIN_SELECT follows each
// release of the left button and WM_CONTEXTMENU that of the right one; with
// NOTIFYICON_VERSION_4, lParam is MAKELPARAM(event, uID) and wParam the
// icon's anchor point on the screen (x in the low word, y in the high one).
struct HICON__;
using HICON = HICON__*;

constexpr DWORD NIM_ADD = 0x00000000;
constexpr DWORD NIM_MODIFY = 0x00000001;
constexpr DWORD NIM_DELETE = 0x00000002;
constexpr DWORD NIM_SETFOCUS = 0x00000003;
constexpr DWORD NIM_SETVERSION = 0x00000004;

constexpr UINT NIF_MESSAGE = 0x00000001;
constexpr UINT NIF_ICON = 0x00000002;
constexpr UINT NIF_TIP = 0x00000004;
constexpr UINT NIF_STATE = 0x00000008;
constexpr UINT NIF_INFO = 0x00000010;

constexpr DWORD NIS_HIDDEN = 0x00000001;

constexpr UINT NOTIFYICON_VERSION = 3;
constexpr UINT NOTIFYICON_VERSION_4 = 4;

constexpr UINT NIN_SELECT = WM_USER;

struct NOTIFYICONDATAW {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  WCHAR szTip[128];
  DWORD dwState;
  DWORD dwStateMask;
  WCHAR szInfo[256];
  union {
    UINT uTimeout;
    UINT uVersion;
  };
  WCHAR szInfoTitle[64];
  DWORD dwInfoFlags;
};
using PNOTIFYICONDATAW = NOTIFYICONDATAW*;

BOOL Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data);

namespace platform {

// An icon of the machine's notification area, as a look at the screen (or
// kvmachine tray) finds it.
struct NotifyIconInfo {
  HWND window;
  DWORD processId;  // the window's
  UINT id;
  UINT callbackMessage;  // 0: none given, clicks reach no one
  bool hidden;
  std::wstring tip;
  UINT version;
};

// Every icon, in the order they were added; empty (last-error set) when
// the session cannot be reached.
std::vector<NotifyIconInfo> NotificationAreaIcons();

enum class NotifyIconClick { Click, DoubleClick, RightClick };

// The user's click on a shown icon: its window gets the callback messages
// Explorer posts for it (none without a callback message). FALSE with
// ERROR_NOT_FOUND for an icon that is not there or hidden.
BOOL ClickNotifyIcon(HWND window, UINT id, NotifyIconClick click);

class Machine;

// The web addresses the machine's programs opened, one a line, oldest first.
// It lies in run/ beside what the programs played (wave-out.pcm): what the
// running machine showed its user, not a setting of the PC.
std::filesystem::path OpenedUrlsFile(const Machine& machine);

}  // namespace platform
