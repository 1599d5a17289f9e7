/*
 * Checks which system modules and exported functions a program can look up, and how that depends
 * on the Windows version being simulated. Module handles come from GetModuleHandleW and are passed
 * to GetProcAddress. For the version-dependent tests a TestMachine is set up first from a preset
 * or an adjusted MachineSpec, and it must stay alive during the lookups. Parameterized cases cover
 * the version boundaries, while separate tests cover 64-bit Server 2003, calling a found function
 * and lookups that must fail. The last error is cleared before the calls whose error is checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/modules.h"
#include "tests/support/test_machine.h"

namespace {

TEST(SystemModulesTest, GetModuleHandleKnowsKernel32AndNtdll) {
  const HMODULE kernel32 = GetModuleHandleW(L"kernel32");
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  ASSERT_NE(kernel32, nullptr);
  ASSERT_NE(ntdll, nullptr);
  EXPECT_NE(kernel32, ntdll);
  // Case does not matter and the .dll extension is optional, but each module has one handle
  // however it is spelled.
  for (const wchar_t* name : {L"KERNEL32.DLL", L"Kernel32.dll", L"kernel32.DLL"}) {
    EXPECT_EQ(GetModuleHandleW(name), kernel32) << name;
  }
  EXPECT_EQ(GetModuleHandleW(L"NTDLL"), ntdll);

  // At most one .dll extension is dropped, so "kernel32.dll.dll" stays unknown, as do a bare
  // extension, a shortened name and another extension.
  for (const wchar_t* name : {L"user32.dll", L"", L".dll", L"kernel32.dll.dll", L"kernel", L"kernel32.exe"}) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetModuleHandleW(name), nullptr) << name;
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND) << name;
  }
  SetLastError(ERROR_SUCCESS);
  // A null name finds no module and reports the same error as an unknown one.
  EXPECT_EQ(GetModuleHandleW(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

// One simulated system and the exports expected on it; the three flags say whether each function
// must be present.
struct ExportCase {
  std::string os;
  unsigned servicePack;  // replaces the preset's when not ~0u
  bool rtlGetVersion;
  bool isWow64Process;
  bool fsRedirection;
};

class ExportTableTest : public testing::TestWithParam<ExportCase> {};

// Copies the preset, so the override does not touch it. The name must be a known preset, because
// the result is dereferenced without a check. Zero cannot mean "keep the preset's", since it is a
// real choice: no service pack.
platform::MachineSpec SpecOf(const ExportCase& c) {
  platform::MachineSpec spec = *platform::OsPreset(c.os);
  if (c.servicePack != ~0u) spec.servicePack = c.servicePack;
  return spec;
}

TEST_P(ExportTableTest, ExportsExistFromTheirWindowsVersionOn) {
  const ExportCase& c = GetParam();
  // Created before the lookups so that they answer for this version; it lasts until the test ends.
  test::TestMachine machine(SpecOf(c));
  const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  // A present export must give exactly the address of the function linked into this program and
  // leave the last error alone. An absent one must give null and ERROR_PROC_NOT_FOUND.
  auto expectExport = [](HMODULE module, const char* name, bool present, FARPROC address) {
    SetLastError(ERROR_SUCCESS);
    const FARPROC found = GetProcAddress(module, name);
    EXPECT_EQ(found, present ? address : nullptr) << name;
    EXPECT_EQ(GetLastError(), present ? ERROR_SUCCESS : ERROR_PROC_NOT_FOUND) << name;
  };
  expectExport(ntdll, "RtlGetVersion", c.rtlGetVersion, reinterpret_cast<FARPROC>(&RtlGetVersion));
  expectExport(kernel32, "IsWow64Process", c.isWow64Process, reinterpret_cast<FARPROC>(&IsWow64Process));
  expectExport(kernel32, "Wow64DisableWow64FsRedirection", c.fsRedirection,
               reinterpret_cast<FARPROC>(&Wow64DisableWow64FsRedirection));
  expectExport(kernel32, "Wow64RevertWow64FsRedirection", c.fsRedirection,
               reinterpret_cast<FARPROC>(&Wow64RevertWow64FsRedirection));
}

constexpr unsigned kPresetServicePack = ~0u;

// Neighbouring cases bracket each boundary: RtlGetVersion is missing on NT 4 and present on 2000,
// IsWow64Process is missing on XP SP1 and present on SP2, and the redirection pair first appears
// with Vista. Server 2003 is listed twice because IsWow64Process is missing there without a
// service pack.
INSTANTIATE_TEST_SUITE_P(Modules, ExportTableTest,
                         testing::Values(ExportCase{"nt4-x86", kPresetServicePack, false, false, false},
                                         ExportCase{"win2000-x86", kPresetServicePack, true, false, false},
                                         ExportCase{"winxp-x86-sp1", kPresetServicePack, true, false, false},
                                         ExportCase{"winxp-x86", 2, true, true, false},
                                         ExportCase{"winxp-x86", kPresetServicePack, true, true, false},
                                         ExportCase{"win2003-x86", 0, true, false, false},
                                         ExportCase{"win2003-x86", kPresetServicePack, true, true, false},
                                         ExportCase{"vista-x86", 0, true, true, true},
                                         ExportCase{"win7-x86", kPresetServicePack, true, true, true},
                                         ExportCase{"win7-x64-sp1", kPresetServicePack, true, true, true},
                                         ExportCase{"win10-x64", kPresetServicePack, true, true, true}),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names and wants them unique. The suffix keeps apart cases with the
                           // same preset: "winxp-x86" with service pack 2 becomes "winxp_x86_sp2",
                           // and with the preset's own it becomes "winxp_x86".
                           std::string name =
                               info.param.os + (info.param.servicePack == kPresetServicePack
                                                    ? std::string()
                                                    : "_sp" + std::to_string(info.param.servicePack));
                           for (char& ch : name) {
                             if (ch == '-') ch = '_';
                           }
                           return name;
                         });

// Windows Server 2003 x64 and XP x64 are 5.2: the 64-bit line has the
// redirection functions from SP1, the 32-bit one only from Vista.
TEST(ExportLookupTest, SixtyFourBitServer2003HasRedirectionFromSp1) {
  platform::MachineSpec spec = *platform::OsPreset("win2003-x86");
  // The 64-bit system is derived from the 32-bit preset by this flag; the version number stays the
  // same.
  spec.is64Bit = true;
  for (unsigned servicePack : {0u, 1u, 2u}) {
    spec.servicePack = servicePack;
    // Lives for one pass of the loop, so each service pack is tested on a machine of its own.
    test::TestMachine machine(spec);
    const bool expected = servicePack >= 1;
    const HMODULE kernel32 = GetModuleHandleW(L"kernel32");
    EXPECT_EQ(GetProcAddress(kernel32, "Wow64DisableWow64FsRedirection") != nullptr, expected) << servicePack;
    EXPECT_EQ(GetProcAddress(kernel32, "IsWow64Process") != nullptr, expected) << servicePack;
  }
}

TEST(ExportLookupTest, AFoundExportCanBeCalled) {
  test::TestMachine machine("win7-x86");
  using RtlGetVersionFunction = NTSTATUS (*)(OSVERSIONINFOEXW*);
  // GetProcAddress returns a generic function pointer, which must be cast back to the function's
  // real signature before the call.
  const auto rtlGetVersion =
      reinterpret_cast<RtlGetVersionFunction>(GetProcAddress(GetModuleHandleW(L"ntdll"), "RtlGetVersion"));
  ASSERT_NE(rtlGetVersion, nullptr);
  OSVERSIONINFOEXW info{};
  // The size field tells the function which structure it was given and has to be set before the
  // call.
  info.dwOSVersionInfoSize = kOsVersionInfoExWSize;
  ASSERT_EQ(rtlGetVersion(&info), STATUS_SUCCESS);
  // Version 6.1 is Windows 7, matching the machine above.
  EXPECT_EQ(info.dwMajorVersion, 6u);
  EXPECT_EQ(info.dwMinorVersion, 1u);
}

TEST(ExportLookupTest, LookupsThatFindNothing) {
  test::TestMachine machine("win10-x64");
  const HMODULE kernel32 = GetModuleHandleW(L"kernel32");
  const HMODULE ntdll = GetModuleHandleW(L"ntdll");
  struct Miss {
    HMODULE module;
    const char* name;
    DWORD error;
  };
  // Its address serves as a module handle that is not null and yet belongs to no module.
  int notAModule = 0;
  // The newest preset here has every export tested above, so these misses come from the name or
  // the module and not from the version. An ordinal is a small number passed in place of the name
  // pointer, so it must be recognized before anything reads it as a string.
  const std::vector<Miss> misses = {
      {ntdll, "IsWow64Process", ERROR_PROC_NOT_FOUND},  // lives in kernel32
      {kernel32, "RtlGetVersion", ERROR_PROC_NOT_FOUND},
      {kernel32, "iswow64process", ERROR_PROC_NOT_FOUND},  // names are case-sensitive
      {kernel32, "IsWow64Process2", ERROR_PROC_NOT_FOUND},
      {kernel32, "", ERROR_PROC_NOT_FOUND},
      {kernel32, reinterpret_cast<const char*>(1), ERROR_PROC_NOT_FOUND},  // an ordinal
      {kernel32, nullptr, ERROR_PROC_NOT_FOUND},
      {nullptr, "IsWow64Process", ERROR_MOD_NOT_FOUND},
      {reinterpret_cast<HMODULE>(&notAModule), "IsWow64Process", ERROR_MOD_NOT_FOUND},
  };
  for (const Miss& miss : misses) {
    SetLastError(ERROR_SUCCESS);
    // Do not print the name on failure: one of them is the ordinal 1, which is no readable
    // pointer.
    EXPECT_EQ(GetProcAddress(miss.module, miss.name), nullptr);
    EXPECT_EQ(GetLastError(), miss.error);
  }
}

}  // namespace
