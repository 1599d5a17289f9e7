#include "panel/profile/sound_profiles.h"

#include "panel/look/skin_folders.h"
#include "panel/profile/profile_apply.h"
#include "panel/profile/profile_paths.h"
#include "panel/profile/profile_writer.h"
#include "panel/profile/user_profile.h"

namespace panel {

void SoundProfiles::Apply(const std::wstring& profile) { lastVirtual71_ = ApplyProfile(features_, profile); }

void SoundProfiles::ApplyDefaultProfile() {
  const std::wstring profile = DefaultProfilePath(features_.settings.installFolderName);
  if (!FileExists(profile)) return;
  Apply(profile);
  defaults_ = ReadProfileDefaults(profile);
}

bool SoundProfiles::LoadLastProfile() {
  const std::wstring profile = LastProfilePath(features_.settings.installFolderName);
  if (!FileExists(profile)) return false;
  Apply(profile);
  return true;
}

void SoundProfiles::SaveLastProfile() {
  const std::wstring profile = LastProfilePath(features_.settings.installFolderName);
  CreateFolder(FolderOf(profile));
  WriteProfile(features_, profile);
}

void SoundProfiles::SaveUserProfile() {
  if (!HeadsetReachable(features_.window)) return;
  const auto profile = ChooseProfileToSave(features_.window.Form(), features_.settings);
  if (!profile) return;
  WriteProfile(features_, *profile);
  RememberSavedProfile(features_.settings, *profile);
}

void SoundProfiles::LoadUserProfile() {
  if (!HeadsetReachable(features_.window)) return;
  if (const auto profile = ChooseProfileToLoad(features_.window.Form(), features_.settings)) Apply(*profile);
}

}  // namespace panel
