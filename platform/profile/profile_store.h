// Finding a profile file on the host and keeping its parse while it is
// unchanged on disk.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/profile/profile_file.h"
#include "platform/win_types.h"

namespace platform::profile {

// The host path of a profile file name as the profile functions resolve it
// (a bare name lies in the Windows folder, NULL is win.ini). nullopt with
// last-error set: ERROR_ACCESS_DENIED for an empty name, else HostPath's.
std::optional<std::filesystem::path> ProfileHostPath(LPCWSTR file);

// The file as it is on disk now, parsed; nullptr when it is missing, not a
// regular file or unreadable.
std::shared_ptr<const ProfileFile> LoadProfile(const std::filesystem::path& host);

// Forget the kept parse of one file, or of all.
void ForgetProfile(const std::filesystem::path& host);
void ForgetAllProfiles();

// The name the file functions take for a host path ("\\?\unix\/...").
std::wstring UnixName(const std::filesystem::path& host);

}  // namespace platform::profile
