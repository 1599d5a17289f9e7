/*
 * Works out where Windows keeps its standard folders on drive C: from a machine's spec alone,
 * without touching the disk. Paths are put together from a per-user root, an all-users root and a
 * Start menu tail, each of which depends on the Windows generation. InitialFolders() runs the same
 * mapping over a list, so the folders a new machine is created with match the paths reported
 * later.
 */
#include "platform/known_folders.h"

#include "base/text.h"

namespace platform {
namespace {

// The version test must come first, as it overrides the layout flag. For user "ann", major 4 gives
// "C:\WINNT\Profiles\ann", and later versions give a folder under "Documents and Settings" or
// "Users".
std::wstring UserRoot(const MachineSpec& spec) {
  const std::wstring user = base::Utf8ToWide(spec.userName);
  if (spec.major < 5) return L"C:\\WINNT\\Profiles\\" + user;
  return spec.UsesDocumentsAndSettings() ? L"C:\\Documents and Settings\\" + user : L"C:\\Users\\" + user;
}

std::wstring AllUsersRoot(const MachineSpec& spec) {
  if (spec.major < 5) return L"C:\\WINNT\\Profiles\\All Users";
  return spec.UsesDocumentsAndSettings() ? L"C:\\Documents and Settings\\All Users" : L"C:\\ProgramData";
}

// The root has to suit the layout: the profile itself in the older one, but the application data
// folder in the newer one, such as "C:\ProgramData".
std::wstring StartMenuPrograms(const std::wstring& profileRoot, const MachineSpec& spec) {
  if (spec.UsesDocumentsAndSettings()) return profileRoot + L"\\Start Menu\\Programs";
  return profileRoot + L"\\Microsoft\\Windows\\Start Menu\\Programs";
}

}  // namespace

// Paths come without a trailing backslash, so callers add their own. processBits matters to
// ProgramFiles alone.
std::wstring KnownFolderPath(const MachineSpec& spec, KnownFolder folder, int processBits) {
  const std::wstring windows = std::wstring(L"C:\\") + spec.WindowsFolderName();
  const std::wstring user = UserRoot(spec);
  const bool legacyLayout = spec.UsesDocumentsAndSettings();
  switch (folder) {
    case KnownFolder::Windows:
      return windows;
    case KnownFolder::System:
      return windows + L"\\System32";
    case KnownFolder::SystemX86:
      return spec.is64Bit ? windows + L"\\SysWOW64" : windows + L"\\System32";
    case KnownFolder::ProgramFilesNative:
      return L"C:\\Program Files";
    case KnownFolder::ProgramFilesX86:
      return spec.is64Bit ? L"C:\\Program Files (x86)" : L"C:\\Program Files";
    case KnownFolder::ProgramFiles:
      return spec.is64Bit && processBits == 32 ? L"C:\\Program Files (x86)" : L"C:\\Program Files";
    case KnownFolder::CommonAppData:
      return legacyLayout ? AllUsersRoot(spec) + L"\\Application Data" : AllUsersRoot(spec);
    case KnownFolder::CommonPrograms:
      return StartMenuPrograms(AllUsersRoot(spec), spec);
    case KnownFolder::CommonDesktop:
      return legacyLayout ? AllUsersRoot(spec) + L"\\Desktop" : L"C:\\Users\\Public\\Desktop";
    case KnownFolder::Programs:
      return StartMenuPrograms(legacyLayout ? user : user + L"\\AppData\\Roaming", spec);
    case KnownFolder::Desktop:
      return user + L"\\Desktop";
    case KnownFolder::AppData:
      return legacyLayout ? user + L"\\Application Data" : user + L"\\AppData\\Roaming";
    case KnownFolder::LocalAppData:
      return legacyLayout ? user + L"\\Local Settings\\Application Data" : user + L"\\AppData\\Local";
    case KnownFolder::UserProfile:
      return user;
    case KnownFolder::Temp:
      return legacyLayout ? user + L"\\Local Settings\\Temp" : user + L"\\AppData\\Local\\Temp";
  }
  // Reached just for a value outside the cases above; callers then get an empty path.
  return {};
}

// On a 32-bit machine System and SystemX86 give the same path, so the list can hold duplicates;
// creating a folder twice does no harm.
std::vector<std::wstring> InitialFolders(const MachineSpec& spec) {
  std::vector<std::wstring> folders;
  for (KnownFolder f :
       {KnownFolder::Windows, KnownFolder::System, KnownFolder::SystemX86, KnownFolder::ProgramFilesNative,
        KnownFolder::ProgramFilesX86, KnownFolder::CommonAppData, KnownFolder::CommonPrograms,
        KnownFolder::CommonDesktop, KnownFolder::Programs, KnownFolder::Desktop, KnownFolder::AppData,
        KnownFolder::LocalAppData, KnownFolder::UserProfile, KnownFolder::Temp}) {
    // The 64 has no effect on these entries: ProgramFiles, the one folder that depends on it, is
    // left out because the Native and X86 entries cover both its paths.
    folders.push_back(KnownFolderPath(spec, f, 64));
  }
  const std::wstring windows = std::wstring(L"C:\\") + spec.WindowsFolderName();
  folders.push_back(windows + L"\\System32\\drivers");
  folders.push_back(windows + L"\\inf");
  return folders;
}

}  // namespace platform
