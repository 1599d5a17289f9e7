// The skin loader on a SkinSetting.ini made from the input, in both the
// current and the old layout rules. The first byte picks the rule.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/scratch.h"
#include "panel/look/skin_keys.h"
#include "panel/look/skin_settings.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "ui/sysutils.h"

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool oldVersion = data[0] & 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  fuzz::WriteScratchFile("SkinSetting.ini", bytes);
  const panel::SkinFolders folders{platform::WindowsPathOf(fuzz::ScratchFolder()) + L"\\", L"", L""};

  panel::SkinSettings skin;
  try {
    panel::LoadSkinSettings(folders, oldVersion, skin);
  } catch (const ui::EConvertError&) {
    // A bad slider or centre number: the entries read before it stay.
  }
  Check(skin.entries.size() == panel::SkinImageKeys().size());
  for (const panel::SkinImageEntry& entry : skin.entries) Check(entry.fileName.size() <= 63);
  return 0;
}
