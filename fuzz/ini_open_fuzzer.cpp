// CIniMgr::Open on arbitrary file contents.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/ini_mgr.h"
#include "platform/files.h"

namespace {

const std::filesystem::path& HostFile() {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("kv_ini_fuzz_" + std::to_string(getpid()) + ".ini");
  return path;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

// Every header line names a section that the lookups find, and each key the
// section lists leads back to a value.
void CheckLookups(const CIniMgr& ini) {
  for (const std::wstring& line : ini.Lines()) {
    if (line.size() < 2 || line.front() != L'[' || line.back() != L']') continue;
    const std::wstring name = line.substr(1, line.size() - 2);
    const CIniSectionDefine* section = ini.FindSection(name);
    Check(section != nullptr && section->m_name == name && ini.HasSection(name));
    std::vector<std::wstring> keys;
    ini.GetKeyNames(name, &keys);
    Check(keys.size() == section->m_section.m_entries.size());
    for (const std::wstring& key : keys) {
      Check(!key.empty() && key.find(L'=') == std::wstring::npos);
      const std::wstring value = ini.GetValue(name, key);
      bool found = false;
      for (const auto& [entryKey, entryValue] : section->m_section.m_entries) {
        if (entryKey == key) {
          Check(entryValue == value);
          found = true;
          break;
        }
      }
      Check(found);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream(HostFile(), std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(size));
  const std::wstring path = platform::WindowsPathOf(HostFile());

  CIniMgr ini;
  const int result = ini.Open(path);
  Check(result == 0 || result == 5);  // a readable file can only fail to decode
  size_t markLength = 0;
  const IniEncoding encoding = DetectIniEncoding(bytes, &markLength);
  if (encoding == IniEncoding::Ansi || encoding == IniEncoding::Utf16Le || encoding == IniEncoding::Utf16Be) {
    Check(result == 0);  // these decode any bytes
  }
  if (result == 0) {
    Check(ini.Encoding() == encoding);
    for (const std::wstring& line : ini.Lines()) Check(line.find(L'\n') == std::wstring::npos);
    CheckLookups(ini);
  } else {
    Check(ini.Lines().empty() && !ini.HasSection(L""));
  }

  // A reused reader gives the same answer and drops what it held.
  static CIniMgr reused;
  Check(reused.Open(path) == result);
  Check(reused.Lines() == ini.Lines());
  return 0;
}
