/*
 * Checks how the running Windows version is turned into an OS code, a version number and a service
 * pack, and how these are traced. Each test sets up a simulated machine first, because the version
 * functions answer for the machine that is current when they are called. Lookup results are
 * compared through the output pointers, trace results through the machine's debug log.
 */
#include "common/windows_version.h"

#include <gtest/gtest.h>

#include "tests/support/debug_log.h"
#include "tests/support/test_machine.h"

namespace {

// Gives version pairs that the presets don't cover by changing the two numbers in a Windows 10
// preset; the rest, including the service pack, stays as it is there.
platform::MachineSpec Version(unsigned major, unsigned minor) {
  auto spec = *platform::OsPreset("win10-x64");
  spec.major = major;
  spec.minor = minor;
  return spec;
}

TEST(GetWindowsVersion, CodesFollowTheTable) {
  struct Case {
    platform::MachineSpec spec;
    int osCode, versionNumber, servicePack;
  };
  // The version number is the major version in the high byte and the minor in the low one: 6.1
  // gives 0x601 and 10.0 gives 0xA00. A pair without a row gives -1, while the OS code may still
  // be known, as for 10.1.
  const Case cases[] = {
      {*platform::OsPreset("win2000-x86"), 1, 0x500, 4},
      {*platform::OsPreset("winxp-x86"), 2, 0x501, 3},
      {*platform::OsPreset("win2003-x86"), 2, 0x502, 2},
      {*platform::OsPreset("vista-x86"), 3, 0x600, 2},
      {*platform::OsPreset("win7-x64-sp1"), 4, 0x601, 1},
      {*platform::OsPreset("win8-x64"), 5, 0x602, 0},
      {*platform::OsPreset("win81-x64"), 5, 0x603, 0},  // the real version, whatever the manifest
      {*platform::OsPreset("win10-x64"), 6, 0xA00, 0},
      {Version(5, 3), 2, -1, 0},   // the OS code comes from the major version alone
      {Version(6, 4), -1, -1, 0},  // no 6.x row past 6.3
      {Version(10, 1), 6, -1, 0},
      {Version(11, 0), -1, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.spec.major) + "." + std::to_string(c.spec.minor));
    test::TestMachine machine(c.spec);
    // No row expects 99, so an output that was never written is noticed.
    int osCode = 99, versionNumber = 99, servicePack = 99;
    ASSERT_EQ(GetWindowsVersion(&osCode, &versionNumber, &servicePack), 0);
    EXPECT_EQ(osCode, c.osCode);
    EXPECT_EQ(versionNumber, c.versionNumber);
    EXPECT_EQ(servicePack, c.servicePack);
  }
}

TEST(GetWindowsVersion, NullOutputsAreSkipped) {
  test::TestMachine machine("win7-x86");
  int versionNumber = 0;
  EXPECT_EQ(GetWindowsVersion(nullptr, &versionNumber, nullptr), 0);
  EXPECT_EQ(versionNumber, 0x601);
}

TEST(GetWindowsVersion, WithoutRtlGetVersionFailsAndLeavesOutputs) {
  test::TestMachine machine("nt4-x86");  // ntdll of NT 4 has no RtlGetVersion
  int osCode = 7, versionNumber = 7, servicePack = 7;
  EXPECT_EQ(GetWindowsVersion(&osCode, &versionNumber, &servicePack), 1);
  EXPECT_EQ(osCode, 7);
  EXPECT_EQ(versionNumber, 7);
  EXPECT_EQ(servicePack, 7);
}

TEST(TraceWindowsVersion, NamesByVersionNumberElseByOsCode) {
  test::TestMachine machine;
  // Named constants because TraceWindowsVersion takes pointers, where null means the value isn't
  // given.
  const int win7 = 0x601, server2003 = 0x502, unknownNumber = -1, win8Code = 5, servicePack = 1;
  // The two disagree on purpose: code 5 would be WIN8, but the number 0x601 wins and WIN7 is
  // traced.
  TraceWindowsVersion(&win8Code, &win7, &servicePack);
  TraceWindowsVersion(nullptr, &server2003, nullptr);
  TraceWindowsVersion(&win8Code, nullptr, nullptr);
  TraceWindowsVersion(nullptr, &unknownNumber, nullptr);
  // Four calls make five lines, since only the first passes a service pack and a null one is left
  // out of the trace.
  EXPECT_EQ(test::DebugLogTexts(machine), (std::vector<std::string>{
                                              "##### The OS is WIN7 #####",
                                              "##### The service pack version = 1 #####",
                                              "##### The OS is Windows Server 2003 #####",
                                              "##### The OS is WIN8 #####",
                                              "##### The OS is Unknown #####",
                                          }));
}

TEST(CVersionInfoMgr, TracesTheRawVersionFirst) {
  test::TestMachine machine("win7-x64-sp1");
  CVersionInfoMgr manager;
  int versionNumber = 0;
  ASSERT_EQ(manager.GetWindowsVersion(nullptr, &versionNumber, nullptr), 0);
  EXPECT_EQ(test::DebugLogTexts(machine),
            std::vector<std::string>{"GetWindowsVersion: Major = 0x00000006, Minor = 0x00000001"});
  // The wizard's own call stays silent.
  GetWindowsVersion(nullptr, &versionNumber, nullptr);
  // The log keeps growing over the life of the machine, so a size of still 1 means the free
  // function added nothing.
  EXPECT_EQ(test::DebugLogTexts(machine).size(), 1u);
}

}  // namespace
