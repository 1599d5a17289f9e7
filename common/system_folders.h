// The system's folders as the package's programs find them, each a full
// path ending in a backslash.
#pragma once

#include <string>

// The Program Files folder of this (32-bit) program's view.
std::wstring ProgramFilesFolder();
// The folder 32-bit programs use as their system folder: SysWOW64 on 64-bit
// Windows (`wow64`), System32 otherwise.
std::wstring SystemX86Folder(bool wow64);
// The real System32 folder, read with WOW64 redirection off.
std::wstring NativeSystemFolder(bool wow64);
