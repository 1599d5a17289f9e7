// The autostart entry: a value of the Run key under HKEY_LOCAL_MACHINE (the
// 32-bit view on 64-bit Windows, where Windows also looks for 32-bit
// programs' entries at logon).
#pragma once

#include <string>

extern const wchar_t* const kRunKeyPath;

// Creates or opens the Run key and sets `valueName` to `commandLine` as a
// REG_SZ stored with its terminating NUL. 0 written; 1 the Run key cannot be
// created or opened; 2 the value cannot be written (also for an empty name,
// which would be the key's default value rather than an entry).
int SetRunEntry(const std::wstring& valueName, const std::wstring& commandLine);

// Deletes the value when the Run key can be opened for writing. An empty
// name does nothing.
void DeleteRunEntry(const std::wstring& valueName);
