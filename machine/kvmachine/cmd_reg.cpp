// kvmachine reg: reg.exe for the machine's registry.
#include <fstream>
#include <iostream>
#include <sstream>

#include "base/text.h"
#include "machine/kvmachine/commands.h"
#include "machine/kvmachine/reg_common.h"
#include "machine/kvmachine/reg_data.h"
#include "machine/kvmachine/reg_file.h"
#include "platform/machine.h"

namespace kvmachine {
namespace {

constexpr const char* kUsage =
    "usage:\n"
    "  kvmachine reg query KEY [/v NAME | /ve] [/s] [/reg:32 | /reg:64]\n"
    "  kvmachine reg add KEY [/v NAME | /ve] [/t TYPE] [/s SEPARATOR] [/d DATA] [/f] [/reg:32 | /reg:64]\n"
    "  kvmachine reg delete KEY [/v NAME | /ve | /va] [/f] [/reg:32 | /reg:64]\n"
    "  kvmachine reg export KEY FILE [/y] [/reg:32 | /reg:64]\n"
    "  kvmachine reg import FILE [/reg:32 | /reg:64]\n"
    "KEY is HKLM\\... (HKEY_LOCAL_MACHINE\\...) or HKCU\\... (HKEY_CURRENT_USER\\...).\n"
    "TYPE is REG_SZ (the default), REG_EXPAND_SZ, REG_MULTI_SZ (items separated by \\0),\n"
    "REG_DWORD or REG_QWORD (decimal or 0x hex), REG_BINARY (hex digits) or REG_NONE.\n"
    "This tool is a 64-bit program on 64-bit machines: /reg:32 shows what 32-bit programs see.\n";

// An open key, closed at the end of its scope.
class OpenKey {
 public:
  OpenKey() = default;
  ~OpenKey() {
    if (key_) RegCloseKey(key_);
  }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  PHKEY Out() { return &key_; }
  operator HKEY() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

int Syntax(const std::string& problem) { return RegError(problem + " Type \"kvmachine reg /?\" for usage."); }

// The value column: "(Default)" for the unnamed value.
std::string ValueLine(const platform::RegistryValue& value) {
  const std::wstring name = value.name.empty() ? L"(Default)" : value.name;
  return "    " + Narrow(name) + "    " + Narrow(TypeName(value.type)) + "    " + Narrow(DisplayData(value)) +
         "\n";
}

// Lists a key as reg query does: the key's name and values (when it has any,
// or always below the top when recursing), then its sub-keys.
LSTATUS QueryKey(HKEY key, const RegKeyName& name, bool recurse, bool nested, std::ostream& out) {
  std::vector<platform::RegistryValue> values;
  if (const LSTATUS status = platform::RegListStoredValues(key, &values); status != ERROR_SUCCESS)
    return status;
  std::vector<std::wstring> children;
  if (const LSTATUS status = platform::RegListSubKeys(key, &children); status != ERROR_SUCCESS) return status;
  if (!values.empty() || nested) {
    out << Narrow(name.fullName) << "\n";
    for (const platform::RegistryValue& value : values) out << ValueLine(value);
    out << "\n";
  }
  for (const std::wstring& child : children) {
    const RegKeyName childName = SubKeyName(name, child);
    if (!recurse) {
      out << Narrow(childName.fullName) << "\n";
      continue;
    }
    OpenKey opened;
    LSTATUS status = RegOpenKeyExW(key, child.c_str(), 0, KEY_READ, opened.Out());
    if (status == ERROR_SUCCESS) status = QueryKey(opened, childName, true, true, out);
    if (status != ERROR_SUCCESS) return status;
  }
  return ERROR_SUCCESS;
}

// Finds the value `valueName` in the key and, with `recurse`, below it.
LSTATUS SearchValue(HKEY key, const RegKeyName& name, const std::wstring& valueName, bool recurse,
                    std::ostream& out, int* matches) {
  platform::RegistryValue value;
  const LSTATUS status = platform::RegGetStoredValue(key, valueName, &value);
  if (status == ERROR_SUCCESS) {
    out << Narrow(name.fullName) << "\n" << ValueLine(value) << "\n";
    ++*matches;
  } else if (status != ERROR_FILE_NOT_FOUND) {
    return status;
  }
  if (!recurse) return ERROR_SUCCESS;
  std::vector<std::wstring> children;
  if (const LSTATUS listed = platform::RegListSubKeys(key, &children); listed != ERROR_SUCCESS) return listed;
  for (const std::wstring& child : children) {
    OpenKey opened;
    LSTATUS found = RegOpenKeyExW(key, child.c_str(), 0, KEY_READ, opened.Out());
    if (found == ERROR_SUCCESS)
      found = SearchValue(opened, SubKeyName(name, child), valueName, true, out, matches);
    if (found != ERROR_SUCCESS) return found;
  }
  return ERROR_SUCCESS;
}

// Parses the arguments, the key (positional 0) and checks the machine.
bool Prepare(const Args& args, std::initializer_list<RegOption> allowed, size_t positionals, bool needSubKey,
             RegArgs* parsed, RegKeyName* key, int* exitCode) {
  std::string error;
  if (!ParseRegArgs(args, allowed, parsed, &error)) {
    *exitCode = Syntax(error);
    return false;
  }
  if (parsed->positional.size() != positionals) {
    *exitCode = Syntax("Invalid syntax: wrong number of arguments.");
    return false;
  }
  if (key) {
    const auto name = ParseKeyName(parsed->positional[0]);
    if (!name || (needSubKey && name->subKey.empty())) {
      *exitCode = RegError("Invalid key name.");
      return false;
    }
    *key = *name;
  }
  platform::RequireMachine();
  return true;
}

int Query(const Args& args) {
  RegArgs parsed;
  RegKeyName name;
  int exitCode = 0;
  if (!Prepare(args, {{"v", true}, {"ve", false}, {"s", false}, {"reg:32", false}, {"reg:64", false}}, 1,
               false, &parsed, &name, &exitCode)) {
    return exitCode;
  }
  if (parsed.Has("v") && parsed.Has("ve")) return Syntax("Invalid syntax: /v and /ve exclude each other.");
  OpenKey key;
  if (const LSTATUS status =
          RegOpenKeyExW(name.root, name.subKey.c_str(), 0, KEY_READ | parsed.View(), key.Out());
      status != ERROR_SUCCESS) {
    return RegFailure(status);
  }
  std::ostringstream out;
  out << "\n";
  const bool recurse = parsed.Has("s");
  if (!parsed.Has("v") && !parsed.Has("ve")) {
    if (const LSTATUS status = QueryKey(key, name, recurse, false, out); status != ERROR_SUCCESS) {
      return RegFailure(status);
    }
  } else {
    const std::wstring valueName = parsed.Has("v") ? parsed.Value("v") : L"";
    int matches = 0;
    if (const LSTATUS status = SearchValue(key, name, valueName, recurse, out, &matches);
        status != ERROR_SUCCESS) {
      return RegFailure(status);
    }
    if (matches == 0 && parsed.Has("ve") && !recurse) {
      out << Narrow(name.fullName) << "\n    (Default)    REG_SZ    (value not set)\n\n";
    } else if (matches == 0) {
      return RegFailure(ERROR_FILE_NOT_FOUND);
    }
    if (recurse) out << "End of search: " << matches << " match(es) found.\n";
  }
  std::cout << out.str() << std::flush;
  return 0;
}

int Add(const Args& args) {
  RegArgs parsed;
  RegKeyName name;
  int exitCode = 0;
  if (!Prepare(args,
               {{"v", true},
                {"ve", false},
                {"t", true},
                {"s", true},
                {"d", true},
                {"f", false},
                {"reg:32", false},
                {"reg:64", false}},
               1, true, &parsed, &name, &exitCode)) {
    return exitCode;
  }
  if (parsed.Has("v") && parsed.Has("ve")) return Syntax("Invalid syntax: /v and /ve exclude each other.");
  DWORD type = REG_SZ;
  if (parsed.Has("t")) {
    const auto named = TypeFromName(parsed.Value("t"));
    if (!named) return RegError("Unsupported registry data type '" + Narrow(parsed.Value("t")) + "'.");
    type = *named;
  }
  if (parsed.Has("s") && parsed.Value("s").size() != 1)
    return Syntax("Invalid syntax: /s takes one character.");
  if ((type == REG_DWORD || type == REG_QWORD) && !parsed.Has("d")) {
    return Syntax("Invalid syntax: " + Narrow(TypeName(type)) + " needs /d DATA.");
  }
  platform::RegistryValue value{parsed.Has("v") ? parsed.Value("v") : L"", type, {}};
  std::string error;
  if (!ParseAddData(type, parsed.Has("d") ? parsed.Value("d") : L"",
                    parsed.Has("s") ? parsed.Value("s")[0] : L'\0', &value.data, &error)) {
    return RegError(error);
  }

  OpenKey key;
  DWORD disposition = 0;
  if (const LSTATUS status =
          RegCreateKeyExW(name.root, name.subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_READ | KEY_WRITE | parsed.View(), nullptr, key.Out(), &disposition);
      status != ERROR_SUCCESS) {
    return RegFailure(status);
  }
  platform::RegistryValue existing;
  if (!parsed.Has("f") && disposition == REG_OPENED_EXISTING_KEY &&
      platform::RegGetStoredValue(key, value.name, &existing) == ERROR_SUCCESS &&
      !Confirm("Value " + Narrow(value.name.empty() ? L"(Default)" : value.name) + " exists, overwrite")) {
    std::cout << "The operation was cancelled." << std::endl;
    return 0;
  }
  if (const LSTATUS status = platform::RegSetStoredValue(key, value); status != ERROR_SUCCESS) {
    return RegFailure(status);
  }
  PrintSuccess();
  return 0;
}

// Deletes the key and its sub-tree in the given view.
LSTATUS DeleteKeyTree(const RegKeyName& name, REGSAM view) {
  const size_t split = name.subKey.rfind(L'\\');
  const std::wstring parentPath = split == std::wstring::npos ? L"" : name.subKey.substr(0, split);
  const std::wstring child = split == std::wstring::npos ? name.subKey : name.subKey.substr(split + 1);
  OpenKey parent;
  if (const LSTATUS status = RegOpenKeyExW(name.root, parentPath.c_str(), 0, KEY_READ | view, parent.Out());
      status != ERROR_SUCCESS) {
    return status;
  }
  return RegDeleteTreeW(parent, child.c_str());
}

int Delete(const Args& args) {
  RegArgs parsed;
  RegKeyName name;
  int exitCode = 0;
  if (!Prepare(
          args,
          {{"v", true}, {"ve", false}, {"va", false}, {"f", false}, {"reg:32", false}, {"reg:64", false}}, 1,
          true, &parsed, &name, &exitCode)) {
    return exitCode;
  }
  if (parsed.Has("v") + parsed.Has("ve") + parsed.Has("va") > 1) {
    return Syntax("Invalid syntax: /v, /ve and /va exclude each other.");
  }
  const bool force = parsed.Has("f");
  const auto cancelled = [] {
    std::cout << "The operation was cancelled." << std::endl;
    return 0;
  };
  if (!parsed.Has("v") && !parsed.Has("ve") && !parsed.Has("va")) {
    if (!force && !Confirm("Permanently delete the registry key " + Narrow(name.fullName)))
      return cancelled();
    if (const LSTATUS status = DeleteKeyTree(name, parsed.View()); status != ERROR_SUCCESS)
      return RegFailure(status);
    PrintSuccess();
    return 0;
  }
  OpenKey key;
  if (const LSTATUS status =
          RegOpenKeyExW(name.root, name.subKey.c_str(), 0, KEY_READ | KEY_WRITE | parsed.View(), key.Out());
      status != ERROR_SUCCESS) {
    return RegFailure(status);
  }
  if (parsed.Has("va")) {
    if (!force && !Confirm("Delete all values under the registry key " + Narrow(name.fullName)))
      return cancelled();
    std::vector<platform::RegistryValue> values;
    LSTATUS status = platform::RegListStoredValues(key, &values);
    for (size_t i = 0; status == ERROR_SUCCESS && i < values.size(); ++i) {
      status = RegDeleteValueW(key, values[i].name.c_str());
    }
    if (status != ERROR_SUCCESS) return RegFailure(status);
  } else {
    const std::wstring valueName = parsed.Has("v") ? parsed.Value("v") : L"";
    if (!force &&
        !Confirm("Delete the registry value " + Narrow(valueName.empty() ? L"(Default)" : valueName))) {
      return cancelled();
    }
    if (const LSTATUS status = RegDeleteValueW(key, valueName.c_str()); status != ERROR_SUCCESS) {
      return RegFailure(status);
    }
  }
  PrintSuccess();
  return 0;
}

// Writes `bytes` to `path` through a temporary file and a rename.
bool WriteFileAtomically(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) std::filesystem::remove(temporary, ec);
  return !ec;
}

int Export(const Args& args) {
  RegArgs parsed;
  RegKeyName name;
  int exitCode = 0;
  if (!Prepare(args, {{"y", false}, {"reg:32", false}, {"reg:64", false}}, 2, false, &parsed, &name,
               &exitCode)) {
    return exitCode;
  }
  const std::string file = Narrow(parsed.positional[1]);
  OpenKey key;
  if (const LSTATUS status =
          RegOpenKeyExW(name.root, name.subKey.c_str(), 0, KEY_READ | parsed.View(), key.Out());
      status != ERROR_SUCCESS) {
    return RegFailure(status);
  }
  std::error_code ec;
  if (!parsed.Has("y") && std::filesystem::exists(file, ec) &&
      !Confirm("File " + file + " already exists. Overwrite")) {
    std::cout << "The operation was cancelled." << std::endl;
    return 0;
  }
  std::string bytes;
  if (const LSTATUS status = ExportRegFile(key, name, &bytes); status != ERROR_SUCCESS)
    return RegFailure(status);
  if (!WriteFileAtomically(file, bytes)) return RegError("Cannot write the file " + file + ".");
  PrintSuccess();
  return 0;
}

// Carries out the entries of a parsed file; stops at the first failure.
int ApplyRegFile(const std::vector<RegFileEntry>& entries, REGSAM view, const std::string& file) {
  OpenKey current;
  for (const RegFileEntry& entry : entries) {
    LSTATUS status = ERROR_SUCCESS;
    switch (entry.kind) {
      case RegFileEntry::Kind::OpenKey:
        status =
            RegCreateKeyExW(entry.key.root, entry.key.subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS | view, nullptr, current.Out(), nullptr);
        break;
      case RegFileEntry::Kind::DeleteKey:
        status = entry.key.subKey.empty() ? LSTATUS(ERROR_ACCESS_DENIED) : DeleteKeyTree(entry.key, view);
        if (status == ERROR_FILE_NOT_FOUND) status = ERROR_SUCCESS;  // already gone
        break;
      case RegFileEntry::Kind::SetValue:
        status = platform::RegSetStoredValue(current, entry.value);
        break;
      case RegFileEntry::Kind::DeleteValue:
        status = RegDeleteValueW(current, entry.value.name.c_str());
        if (status == ERROR_FILE_NOT_FOUND) status = ERROR_SUCCESS;
        break;
    }
    if (status != ERROR_SUCCESS) {
      return RegError(file + ", line " + std::to_string(entry.line) + ": " + StatusMessage(status));
    }
  }
  return 0;
}

int Import(const Args& args) {
  RegArgs parsed;
  int exitCode = 0;
  if (!Prepare(args, {{"reg:32", false}, {"reg:64", false}}, 1, false, &parsed, nullptr, &exitCode))
    return exitCode;
  const std::string file = Narrow(parsed.positional[0]);
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!in) return RegError("Cannot read the file " + file + ".");
  std::vector<RegFileEntry> entries;
  std::string error;
  if (!ParseRegFile(bytes.str(), &entries, &error)) return RegError(file + ": " + error);
  if (const int failed = ApplyRegFile(entries, parsed.View(), file)) return failed;
  PrintSuccess();
  return 0;
}

bool IsHelp(const std::string& arg) { return arg == "/?" || arg == "-?" || arg == "/h" || arg == "-h"; }

}  // namespace

int CmdReg(const Args& args) {
  if (args.empty()) return Syntax("Invalid syntax: no operation given.");
  if (IsHelp(args[0])) {
    std::cout << kUsage;
    return 0;
  }
  const std::wstring operation = base::AsciiUpper(Widen(args[0]));
  const Args rest(args.begin() + 1, args.end());
  if (rest.size() == 1 && IsHelp(rest[0])) {
    std::cout << kUsage;
    return 0;
  }
  const std::pair<const wchar_t*, int (*)(const Args&)> operations[] = {
      {L"QUERY", Query}, {L"ADD", Add}, {L"DELETE", Delete}, {L"EXPORT", Export}, {L"IMPORT", Import},
  };
  for (const auto& [opName, run] : operations) {
    if (operation == opName) return run(rest);
  }
  return Syntax("Invalid syntax: unknown operation '" + args[0] + "'.");
}

}  // namespace kvmachine
