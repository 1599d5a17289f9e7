// The private-profile (INI file) functions, with the behaviour Windows
// programs rely on.
//
// Reading
//  - Section and key names compare case-insensitively. Spaces around names
//    (in the call and in the file) are ignored, but nothing else: a tab, VT,
//    CR or LF at the ends of a name is part of it. Blanks (space, tab, CR,
//    LF, VT, FF, ^Z) around values are ignored, and a value wrapped in
//    matching double or single quotes loses them. A line is a section header
//    when it starts with '[' (the name runs to the first ']' or the end of
//    the line), a comment when it starts with ';', a key when it holds '=';
//    other lines are kept but mean nothing. The first of duplicate sections
//    or keys wins. Lines end in CR LF, LF or CR.
//  - A missing file, section or key gives the default (NULL = ""), whose
//    trailing spaces are dropped and whose quotes are stripped like a value's.
//  - Files are UTF-16LE (BOM FF FE) or else ANSI (Windows-1252): a UTF-8 or
//    UTF-16BE BOM is read as ANSI characters that spoil the first line. A
//    truncated UTF-16 file's odd last byte is ignored.
//  - A file name without any '\' or '/' lies in the Windows folder (NULL
//    means win.ini there), as on Windows; other relative names are relative
//    to the current folder. "\\?\unix\<host path>" names a host file.
//  - Every call sees the file as it is on disk now; an unchanged file is not
//    parsed again (the parse is kept per host file and checked against its
//    device, inode, size and modification time, and for a file changed in
//    the last two seconds, against its bytes).
//
// Buffers (GetPrivateProfileStringW, GetPrivateProfileSectionNamesW)
//  - A single value is cut to size-1 characters; the return value is the
//    number of characters copied without the NUL. Size 0 leaves the buffer
//    untouched and returns 0.
//  - The list forms (key == NULL: the section's keys, section == NULL: the
//    section names) give each name NUL-terminated and one extra NUL at the
//    end; the return value counts all but that last NUL. When the list does
//    not fit with room to spare, it is cut so that the buffer still ends in
//    two NULs and the return value is size-2. Sizes 1 and 2 give NULs and 0.
//    A section with no keys, or a missing one, gives the default instead.
//  - Last-error: ERROR_SUCCESS when the value or list was found,
//    ERROR_FILE_NOT_FOUND when the default was returned.
//
// Writing (WritePrivateProfileStringW)
//  - value == NULL deletes the key, key == NULL deletes the section (its
//    header and every line up to the next header except comments, which
//    stay). A new key goes right after the last key of its section, before
//    the comments that close it; a new section is appended at the end of the
//    file. An existing key's line becomes "<name as in the file>=<value>",
//    with a line break added when it was the file's last line without one.
//    Names lose their spaces only; names and value are written as given.
//  - Text before the first header is kept, and a write that changes the
//    file leaves an empty line between it and the first header.
//  - Every other byte of the file is kept, and new lines use the file's line
//    ending (CR LF for a new file or a file without one). The file keeps its
//    encoding; a new file is ANSI. Characters Windows-1252 cannot hold are
//    written to an ANSI file as '?' (Windows would first try its best-fit
//    table, which we do not carry).
//  - The file is replaced atomically (temporary file and rename). Deleting
//    from a missing file succeeds and leaves an empty file.
//  - Failures: ERROR_FILE_NOT_FOUND for section == NULL, ERROR_ACCESS_DENIED
//    for an empty file name or a read-only file, ERROR_PATH_NOT_FOUND for a
//    missing folder. All three of section, key and value NULL only forgets
//    the cached parse of the file (all files for a NULL file name).
#pragma once

#include "platform/win_types.h"

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR deflt, LPWSTR buffer, DWORD size,
                               LPCWSTR file);

// The key's value read as RtlUnicodeStringToInteger does with base 0:
// leading blanks, a sign, "0x"/"0o"/"0b" prefixes, digits up to the first
// other character, wrapping at 32 bits ("-1" gives 0xFFFFFFFF). A missing or
// empty value gives `deflt`.
UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT deflt, LPCWSTR file);

BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file);

// The same as GetPrivateProfileStringW(NULL, ...).
DWORD GetPrivateProfileSectionNamesW(LPWSTR buffer, DWORD size, LPCWSTR file);
