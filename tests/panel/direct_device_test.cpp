// The panel's direct device access against the simulated headset of a real
// kvmachined: registers and GPIO over HID, requests to the KvFilt filter.
#include "panel/core/direct_device.h"

#include <gtest/gtest.h>

#include <vector>

#include "devicewire/filter_requests.h"
#include "platform/hid.h"
#include "tests/devices/device_fixture.h"
#include "tests/panel/hid_paths.h"
#include "tests/support/run_tool.h"

namespace test {
namespace {

// The same ids stand as text in the device paths further down (VID_7A3C, PID_721F), so a change
// here has to be made there too.
constexpr WORD kVendor = 0x7A3C;
constexpr WORD kProduct = 0x721F;

// The base fixture has the headset plugged in before each test starts. The dump comes from the
// tool and not from the panel's own calls, so it shows independently what reached the simulated
// chip.
class DirectDeviceTest : public DeviceTest {
 protected:
  // The `kvmachine device dump` a person would read.
  std::string ToolDump() { return RunKvmachineOn(machine_.Root(), {"device", "dump"}).out; }
};

// 0 when every filter request fails with "device not opened" and hands nothing back.
int RequestsBeforeProbe() {
  // A start value that must survive: a failed request may not write to its output.
  DWORD value = 7;
  const int results[] = {panel::FilterBeginRequest(&value), panel::FilterEndRequest(0, &value),
                         panel::SetFilterEffectMode(1), panel::SetFilterEffectEnable(1)};
  for (const int result : results)
    if (result != 1) return 1;
  return panel::FilterDevicePath().empty() && value == 7 ? 0 : 1;
}

TEST(FilterRequestBeforeProbe, FailsWithDeviceNotOpened) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: no probe has run in it
  // The checks run in a child process, where a failed EXPECT would not reach this one. The helper
  // therefore returns its verdict, and std::exit passes it on as the exit code.
  EXPECT_EXIT(std::exit(RequestsBeforeProbe()), testing::ExitedWithCode(0), "");
}

TEST_F(DirectDeviceTest, RegisterWriteShowsInDumpAndReadsBack) {
  const HANDLE device = panel::OpenHidDevice(kVendor, kProduct);
  // A failed open gives null here, unlike CreateFileW, which gives INVALID_HANDLE_VALUE.
  ASSERT_NE(device, nullptr);
  // HID report lengths count the report id byte, so 65 is the id and 64 bytes of data.
  EXPECT_EQ(panel::GetOutputReportLength(device), 65u);
  EXPECT_EQ(panel::GetInputReportLength(device), 65u);
  EXPECT_EQ(panel::WriteDeviceRegister(device, 0x0122, 0x5A), 0);
  BYTE value = 0;
  EXPECT_EQ(panel::ReadDeviceRegister(device, 0x0122, &value), 0);
  EXPECT_EQ(value, 0x5A);
  EXPECT_EQ(panel::ReadDeviceRegister(device, 0x0000, &value), 0);
  EXPECT_EQ(value, 0x72);  // the chip id, never written
  EXPECT_EQ(panel::ClearCommandReport(device), 0);
  EXPECT_TRUE(CloseHandle(device));
  // Taken after the handle was closed: a written register belongs to the chip and not to the
  // handle.
  const std::string dump = ToolDump();
  EXPECT_NE(dump.find("register 0x0122 = 0x5A"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("register 0x0000"), std::string::npos) << "only written registers are listed";
}

// Each open HID handle has its own exchange with the chip, and the dump
// shows it: the register it selected and the head of the answer it reads
// next; a closed handle's line goes.
TEST_F(DirectDeviceTest, DumpShowsEachOpenHandlesExchange) {
  // The variable does not hide the namespace of the same name, because a name before :: is looked
  // up only among namespaces and types.
  const HANDLE panel = panel::OpenHidDevice(kVendor, kProduct);
  const HANDLE other = panel::OpenHidDevice(kVendor, kProduct);
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(other, nullptr);
  BYTE value = 0;
  ASSERT_EQ(panel::ReadDeviceRegister(panel, 0x0001, &value), 0);
  BYTE levels[panel::kGpioPinCount] = {};
  ASSERT_EQ(panel::ReadGpioPins(other, levels), 0);
  // Clears the second handle between the first one's register read and its raw read below. With
  // one shared answer, the first handle would now find zeros.
  ASSERT_EQ(panel::ClearCommandReport(other), 0);
  BYTE buffer[65] = {};
  ASSERT_TRUE(HidD_GetInputReport(panel, buffer, 65));
  // Byte 0 is the report id, so index 2 is the third byte of the answer the dump prints as 00 60
  // 1F 00.
  EXPECT_EQ(buffer[2], 0x1F) << "the other handle's clear left this one's answer";
  const std::string dump = ToolDump();
  EXPECT_NE(dump.find("selected 0x0001 answer 00 60 1F 00\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("selected 0x0000 answer none\n"), std::string::npos) << dump;
  CloseHandle(other);
  CloseHandle(panel);
  EXPECT_EQ(ToolDump().find("hid handle"), std::string::npos);
}

// The attributes and capabilities come with the open and are answered from
// there until a device stops; a closed handle is gone at the daemon too.
TEST_F(DirectDeviceTest, HidQueriesFollowTheDeviceAfterTheOpen) {
  const HANDLE device = panel::OpenHidDevice(kVendor, kProduct);
  ASSERT_NE(device, nullptr);
  HIDD_ATTRIBUTES attributes{};
  ASSERT_TRUE(HidD_GetAttributes(device, &attributes));
  EXPECT_EQ(attributes.VendorID, kVendor);
  EXPECT_EQ(attributes.ProductID, kProduct);
  ASSERT_EQ(Unplug(), ERROR_SUCCESS);
  // The handle is still open, but the answers kept from the open no longer count once the device
  // has stopped.
  EXPECT_FALSE(HidD_GetAttributes(device, &attributes));
  EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
  PHIDP_PREPARSED_DATA data = nullptr;
  EXPECT_FALSE(HidD_GetPreparsedData(device, &data));
  // Unplugging does not close the handle. It still has to be closed, and exactly once, as the next
  // call shows.
  EXPECT_TRUE(CloseHandle(device));
  EXPECT_FALSE(CloseHandle(device));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  ASSERT_EQ(Plug(), ERROR_SUCCESS);
  const HANDLE again = panel::OpenHidDevice(kVendor, kProduct);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(CloseHandle(again));
  EXPECT_FALSE(HidD_GetAttributes(again, &attributes));
  // The headset is plugged in here, so the error is about the handle: closed gives
  // ERROR_INVALID_HANDLE, unplugged gives ERROR_DEVICE_NOT_CONNECTED.
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(DirectDeviceTest, GpioPinsZeroThreeAndNine) {
  EXPECT_NE(ToolDump().find("lights off (gpio pin 0 low)"), std::string::npos);
  const HANDLE device = panel::OpenHidDevice(kVendor, kProduct);
  ASSERT_NE(device, nullptr);
  // The index is the pin number, so the array reads just as the dump prints it: 1001000001.
  const BYTE levels[panel::kGpioPinCount] = {1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(panel::WriteGpioPins(device, levels), 0);
  BYTE read[panel::kGpioPinCount] = {};
  EXPECT_EQ(panel::ReadGpioPins(device, read), 0);
  EXPECT_EQ(std::vector<BYTE>(read, read + 10), std::vector<BYTE>(levels, levels + 10));
  EXPECT_EQ(panel::ClearCommandReport(device), 0);
  CloseHandle(device);
  // Byte 2 = 0x09 put pins 0 and 3 up, byte 4 = 0x3E pin 9.
  EXPECT_NE(ToolDump().find("gpio outputs 1001000001"), std::string::npos);
  // Pin 0 is the lights' switch.
  EXPECT_NE(ToolDump().find("lights on (gpio pin 0 high)"), std::string::npos);
}

TEST_F(DirectDeviceTest, FourByteReportsTakeRegistersButNotGpio) {
  // The usual headset goes first, so that the one with short reports is the only one left to open.
  ASSERT_EQ(Unplug(), ERROR_SUCCESS);
  ASSERT_EQ(Plug(0x7210, "KV7210-0004", 4), ERROR_SUCCESS);
  const HANDLE device = panel::OpenHidDevice(kVendor, 0x7210);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(panel::GetOutputReportLength(device), 4u);
  // 0 says only that the reports were sent, not that the chip acted on them; the read below finds
  // the register unchanged.
  EXPECT_EQ(panel::WriteDeviceRegister(device, 0x0130, 0x11), 0);
  // Differs from the expected 0x00, so the check proves that the read stored a value.
  BYTE value = 0xEE;
  EXPECT_EQ(panel::ReadDeviceRegister(device, 0x0130, &value), 0);
  EXPECT_EQ(value, 0x00);  // too short to carry the command: the chip did not take it
  BYTE levels[panel::kGpioPinCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  // For the GPIO calls 2 means that the reports are too short, while a refused report gives 3. The
  // codes belong to each function: a register write uses 2 for a refused address.
  EXPECT_EQ(panel::WriteGpioPins(device, levels), 2);
  EXPECT_EQ(panel::ReadGpioPins(device, levels), 2);
  EXPECT_EQ(panel::ClearCommandReport(device), 0);
  CloseHandle(device);
  EXPECT_EQ(panel::OpenHidDevice(kVendor, kProduct), nullptr);  // the 65-byte headset is gone
}

TEST_F(DirectDeviceTest, UnplugInTheMiddleOfARegisterBlock) {
  const HANDLE device = panel::OpenHidDevice(kVendor, kProduct);
  ASSERT_NE(device, nullptr);
  // Arms the fault for the next exchange. A register write sends two reports, the address and then
  // the data, and the headset goes between them.
  ASSERT_EQ(Fault("unplug-mid-exchange"), ERROR_SUCCESS);
  EXPECT_EQ(panel::WriteDeviceRegister(device, 0x0120, 0x01), 3);  // the address went, the data did not
  BYTE value = 0;
  EXPECT_EQ(panel::ReadDeviceRegister(device, 0x0121, &value), 1);  // no capabilities any more
  BYTE levels[panel::kGpioPinCount] = {};
  // With the device gone these calls already fail at their first step, which is why they give 1
  // and not the code of a later one.
  EXPECT_EQ(panel::WriteGpioPins(device, levels), 1);
  EXPECT_EQ(panel::ClearCommandReport(device), 1);
  HIDD_ATTRIBUTES attributes{};
  EXPECT_FALSE(HidD_GetAttributes(device, &attributes));
  EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
  EXPECT_TRUE(CloseHandle(device));
  EXPECT_EQ(panel::OpenHidDevice(kVendor, kProduct), nullptr);
  ASSERT_EQ(Plug(), ERROR_SUCCESS);
  const HANDLE again = panel::OpenHidDevice(kVendor, kProduct);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(panel::ReadDeviceRegister(again, 0x0120, &value), 0);
  EXPECT_EQ(value, 0x00) << "the data report never reached the chip";
  CloseHandle(again);
}

TEST_F(DirectDeviceTest, RefusedReportsGiveTheStepCodes) {
  const HANDLE device = panel::OpenHidDevice(kVendor, kProduct);
  ASSERT_NE(device, nullptr);
  // One armed fault refuses one report, so it is armed again before each call. After the third the
  // reads work with no reset.
  ASSERT_EQ(Fault("refuse-report"), ERROR_SUCCESS);
  EXPECT_EQ(panel::WriteDeviceRegister(device, 0x0120, 0x01), 2);
  ASSERT_EQ(Fault("refuse-report"), ERROR_SUCCESS);
  BYTE levels[panel::kGpioPinCount] = {};
  EXPECT_EQ(panel::ReadGpioPins(device, levels), 3);
  ASSERT_EQ(Fault("refuse-report"), ERROR_SUCCESS);
  EXPECT_EQ(panel::ClearCommandReport(device), 2);
  // After a clear the chip's input report is all zero; a wrong length is refused.
  BYTE value = 0;
  // Reading the chip id first leaves an answer that is not zero, so the zeros below can only come
  // from the clear.
  EXPECT_EQ(panel::ReadDeviceRegister(device, 0x0000, &value), 0);
  EXPECT_EQ(panel::ClearCommandReport(device), 0);
  // One byte longer than a report, so that the request for 66 bytes still fits the buffer and is
  // refused for its length alone.
  BYTE buffer[66] = {};
  ASSERT_TRUE(HidD_GetInputReport(device, buffer, 65));
  EXPECT_EQ(std::vector<BYTE>(buffer, buffer + 65), std::vector<BYTE>(65, 0));
  EXPECT_FALSE(HidD_GetInputReport(device, buffer, 66));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  CloseHandle(device);
}

TEST_F(DirectDeviceTest, DeviceUnpluggedBetweenEnumerationAndOpen) {
  // Kept from before the unplug, as a program would hold a path it had just enumerated.
  const std::wstring headset = HidPath(L"PID_721F");
  ASSERT_FALSE(headset.empty());
  ASSERT_EQ(Unplug(), ERROR_SUCCESS);
  EXPECT_EQ(CreateFileW(headset.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// Names that open nothing, and why.
struct BadName {
  const wchar_t* name;
  DWORD error;
};

TEST_F(DirectDeviceTest, MalformedDevicePathsOpenNothing) {
  // Two kinds of failure: a name that is no device path at all gives ERROR_PATH_NOT_FOUND, and a
  // device path that matches no present device gives ERROR_FILE_NOT_FOUND.
  const BadName cases[] = {
      {L"", ERROR_PATH_NOT_FOUND},
      {L"C:\\Windows\\win.ini", ERROR_PATH_NOT_FOUND},
      {L"\\\\?\\", ERROR_PATH_NOT_FOUND},
      {L"\\\\?\\HID#VID_7A3C&PID_721F", ERROR_FILE_NOT_FOUND},
      {L"\\\\?\\HID#VID_7A3C&PID_721F&MI_03#garbage#{4d1e55b2-f16f-11cf-88cb-001111000030}",
       ERROR_FILE_NOT_FOUND},
      {L"\\\\.\\Class#UsbAudioExtension&7A3C&721F", ERROR_FILE_NOT_FOUND},  // no filter loaded
      {L"\\\\.\\Class#UsbAudioExtension&7A3C&", ERROR_FILE_NOT_FOUND},
  };
  for (const BadName& c : cases) {
    // Without the reset, the error of the case before could pass for this one's.
    SetLastError(0);
    EXPECT_EQ(CreateFileW(c.name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.error) << base::WideToUtf8(c.name);
  }
  EXPECT_EQ(panel::ProbeFilterDevice(kVendor, kProduct), 1);
  // The path is kept even though the probe failed, so a path that is not empty does not mean that
  // the filter can be opened. The request below still fails with 1.
  EXPECT_EQ(panel::FilterDevicePath(), L"\\\\.\\Class#UsbAudioExtension&7A3C&721F");
  DWORD value = 0;
  EXPECT_EQ(panel::FilterBeginRequest(&value), 1);
}

TEST_F(DirectDeviceTest, FilterRequestsReachTheLoadedFilter) {
  // The filter has to be loaded before the probe, which otherwise fails as in the test above.
  AttachFilter();
  ASSERT_EQ(panel::ProbeFilterDevice(kVendor, kProduct), 0);
  // Neither 0 nor the expected 1, so the check shows that the request wrote its answer.
  DWORD value = 99;
  EXPECT_EQ(panel::FilterBeginRequest(&value), 0);
  EXPECT_EQ(value, 1u);
  value = 0;
  EXPECT_EQ(panel::FilterEndRequest(0, &value), 0);
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(panel::SetFilterEffectMode(3), 0);
  EXPECT_EQ(panel::SetFilterEffectEnable(1), 0);
  EXPECT_EQ(panel::SetFilterEffectEnable(2), 2);  // the driver refuses what is no flag
  // The refused value 2 left no trace: the switch still shows the 1 set before it.
  EXPECT_NE(ToolDump().find("effect-mode 3 effect-enable 1"), std::string::npos);
  ASSERT_EQ(Unplug(), ERROR_SUCCESS);
  // Success earlier does not carry over: without the device the call gives 1, the same code as
  // before any probe.
  EXPECT_EQ(panel::SetFilterEffectMode(1), 1);
}

TEST_F(DirectDeviceTest, ControlRequestsWithShortBuffers) {
  AttachFilter();
  // Opened directly, because the test has to choose the buffer sizes itself.
  const HANDLE filter = CreateFileW(kFilterPath, GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(filter, INVALID_HANDLE_VALUE);
  DWORD words[2] = {1, 0};
  // Starts at 5 so that the check for 0 shows a failed request resetting the count.
  DWORD returned = 5;
  EXPECT_FALSE(
      DeviceIoControl(filter, devicewire::kFilterBeginRequest, words, 4, words, 8, &returned, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(returned, 0u);
  // Here the input is long enough and the output is 4 bytes short; the call before had it the
  // other way round.
  EXPECT_FALSE(
      DeviceIoControl(filter, devicewire::kFilterEndRequest, words, 8, words, 4, &returned, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_FALSE(
      DeviceIoControl(filter, devicewire::kFilterSetEffectMode, words, 2, nullptr, 0, &returned, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_FALSE(DeviceIoControl(filter, 0x00220000, words, 8, words, 8, &returned, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
  // The length of 4 is right and the pointer is null, so this gives another error than a short
  // buffer does.
  EXPECT_FALSE(
      DeviceIoControl(filter, devicewire::kFilterSetEffectMode, nullptr, 4, nullptr, 0, &returned, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // A HID handle is no filter handle, and the other way round.
  const HANDLE hid = panel::OpenHidDevice(kVendor, kProduct);
  EXPECT_FALSE(
      DeviceIoControl(hid, devicewire::kFilterSetEffectMode, words, 4, nullptr, 0, &returned, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  HIDD_ATTRIBUTES attributes{};
  // The filter handle is open and valid; it is refused only because it is of the wrong kind.
  EXPECT_FALSE(HidD_GetAttributes(filter, &attributes));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  CloseHandle(hid);
  CloseHandle(filter);
}

}  // namespace
}  // namespace test
