// The profiles in the window's life: the default profile and the last one
// applied at start, the last one written when the window ends, and the
// user's profiles behind the Save and Load buttons. It remembers what
// activation takes from them: the default profile's switches and the last
// applied profile's virtual 7.1 switch.
#pragma once

#include "panel/profile/profile_defaults.h"
#include "panel/profile/profile_features.h"

namespace panel {

class SoundProfiles {
 public:
  explicit SoundProfiles(const ProfileFeatures& features) : features_(features) {}

  // The default profile applied and its switches read, when it exists.
  void ApplyDefaultProfile();
  // The last profile applied: false when there is none.
  bool LoadLastProfile();
  void SaveLastProfile();
  // The buttons: nothing without the headset, or when the dialog is cancelled.
  void SaveUserProfile();
  void LoadUserProfile();

  const ProfileDefaults& Defaults() const { return defaults_; }
  bool LastVirtual71() const { return lastVirtual71_; }

 private:
  void Apply(const std::wstring& profile);

  ProfileFeatures features_;
  ProfileDefaults defaults_;
  bool lastVirtual71_ = false;
};

}  // namespace panel
