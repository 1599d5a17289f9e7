// Creating processes on the machine. kvmachined plays the kernel: it spawns
// the process, reaps it and keeps its exit code for the handles to it.
//
// The program must map (HostPath) to one of our ELF executables: a missing
// file gives ERROR_FILE_NOT_FOUND, anything else ERROR_BAD_EXE_FORMAT. The
// child inherits the machine and the caller's environment and sees its
// Windows image path (ProcessImagePath), its full command line
// (GetCommandLineW), its current folder, and whether it runs elevated. Its
// host argv is the command line split as CommandLineToArgvW does. Standard
// input, output and error are the caller's. Handles are never made
// inheritable here, so asking to inherit them passes nothing; the priority
// classes are accepted and have no effect on the machine. Other creation
// flags and an explicit environment block are not supported
// (ERROR_INVALID_PARAMETER).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sync.h"

struct STARTUPINFOW {
  DWORD cb;
  LPWSTR lpReserved;
  LPWSTR lpDesktop;
  LPWSTR lpTitle;
  DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput, hStdOutput, hStdError;
};
using LPSTARTUPINFOW = STARTUPINFOW*;

// hThread is nullptr: threads are not kernel objects here.
struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

constexpr DWORD STILL_ACTIVE = 259;

// Priority classes of CreateProcessW's creation flags.
constexpr DWORD NORMAL_PRIORITY_CLASS = 0x00000020;
constexpr DWORD IDLE_PRIORITY_CLASS = 0x00000040;
constexpr DWORD HIGH_PRIORITY_CLASS = 0x00000080;
constexpr DWORD REALTIME_PRIORITY_CLASS = 0x00000100;
constexpr DWORD BELOW_NORMAL_PRIORITY_CLASS = 0x00004000;
constexpr DWORD ABOVE_NORMAL_PRIORITY_CLASS = 0x00008000;

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                    LPPROCESS_INFORMATION processInformation);
// STILL_ACTIVE while the process runs.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
BOOL TerminateProcess(HANDLE process, UINT exitCode);

namespace platform {

struct ProcessLaunch {
  std::wstring applicationName;  // may be empty: the command line's first token
  std::wstring commandLine;      // may be empty: the application name alone
  std::wstring currentFolder;    // empty: the caller's
  bool elevated = false;         // "run as administrator"; always so from an elevated caller
};

// CreateProcessW with the options Windows carries elsewhere (the elevation a
// program's manifest or ShellExecute's "runas" asks for).
BOOL CreateProcessOnMachine(const ProcessLaunch& launch, PROCESS_INFORMATION* information);

// True when the machine started this process elevated.
bool ProcessIsElevated();

// ERROR_SUCCESS when the host file `host` is one of our executables, made
// executable if needed: Windows runs any image whatever wrote it, and the
// file functions know no execute permission. Otherwise ERROR_FILE_NOT_FOUND,
// ERROR_ACCESS_DENIED (a folder) or ERROR_BAD_EXE_FORMAT.
DWORD PrepareExecutableImage(const std::filesystem::path& host);

// The command line split as CommandLineToArgvW does: the program name ends
// at the first blank (or its closing quote, backslashes being plain there);
// then 2n backslashes before a quote give n and the quote groups, 2n+1 give
// n and a literal quote; in a run of quotes every third is literal.
// An empty line gives no arguments.
std::vector<std::wstring> SplitCommandLine(std::wstring_view line);
// Quotes one argument so that SplitCommandLine gives it back.
std::wstring QuoteArgument(std::wstring_view arg);
// The program name (grouped with quotes when it has blanks) and the quoted
// arguments, separated by spaces.
std::wstring JoinCommandLine(const std::vector<std::wstring>& args);

}  // namespace platform
