// Placing the package's payloads on disk: the programs and drivers the setup
// and uninstall programs carry as resources, and single files and folder paths.
#pragma once

#include "platform/win_types.h"

// The bytes of the running program's resource `resourceId` of type
// `typeName`, and their count in *size (0 on failure). nullptr when the
// resource is missing, empty or cannot be loaded or locked, or the id lies
// outside 1..65535. The bytes stay valid for the life of the process and are
// never freed.
const void* LoadPayload(LPCWSTR typeName, int resourceId, DWORD* size);

// Writes `size` bytes as the whole new contents of `path`, replacing an
// existing file. The file is written under a temporary name and renamed, so a
// failed write leaves the old file as it was.
//   0  written completely
//   1  the file cannot be created (missing folder, read-only file, a folder, a bad name)
//   2  fewer bytes were written than given (the disk is full; or `bytes` is
//      null with a non-zero size, which writes nothing)
int WritePayloadFile(LPCWSTR path, const void* bytes, DWORD size);

// CopyFileW with overwriting allowed.
BOOL CopyOneFile(LPCWSTR source, LPCWSTR target);

// Creates the folder named by the text up to and including each backslash of
// `path`, so a path ending in a backslash gets every level and one without
// does not get its last part. Failures (mostly "already exists") are ignored.
void CreateDirectoryPath(LPCWSTR path);
