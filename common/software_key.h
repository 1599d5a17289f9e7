// Values under HKEY_LOCAL_MACHINE\SOFTWARE\<key>, the package's own registry
// key (the 32-bit view on 64-bit Windows, as for every 32-bit program).
#pragma once

#include "platform/win_types.h"

// Create or open the key and set a REG_SZ (stored with its NUL) or REG_DWORD
// value. Always 0: failures are not reported.
int WriteSoftwareString(LPCWSTR keyName, LPCWSTR valueName, LPCWSTR data);
int WriteSoftwareDword(LPCWSTR keyName, LPCWSTR valueName, DWORD data);

// 0 and *value set; 1 when the key did not exist (it is created, empty);
// 2 when the value cannot be read as 4 bytes.
int ReadSoftwareDword(LPCWSTR keyName, LPCWSTR valueName, DWORD* value);
