// WM_DEVICECHANGE for the windows registered with RegisterDeviceNotificationW.
#include <gtest/gtest.h>
#include <poll.h>

#include <vector>

#include "base/text.h"
#include "platform/session.h"
#include "tests/devices/device_fixture.h"

namespace test {
namespace {

// The tests read device changes straight off the queue with PeekMessageW and never dispatch them,
// so the window itself needs no handling of its own.
LRESULT Ignore(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

// A copy of one change's record, with the class GUID as text so that a test can compare it
// directly with kHid or kAudio. `event` is the message's wParam, a DBT_ code.
struct Change {
  WPARAM event;
  std::wstring classGuid;
  std::wstring name;
};

// Every device change posted to this thread so far.
std::vector<Change> TakeChanges() {
  std::vector<Change> changes;
  MSG message{};
  // The null window takes messages for any window of this thread, and PM_REMOVE also drops those
  // that are not device changes. The loop does not wait, so it sees just what has been posted by
  // now, and a second call reports only later changes.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message != WM_DEVICECHANGE) continue;
    const auto* record = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(message.lParam);
    EXPECT_EQ(record->dbcc_devicetype, DBT_DEVTYP_DEVICEINTERFACE);
    changes.push_back({message.wParam, platform::GuidText(record->dbcc_classguid), record->dbcc_name});
  }
  return changes;
}

class NotificationTest : public DeviceTest {
 protected:
  // gtest's ASSERT macros cannot be used in a constructor, so a window that was not created shows
  // up in the tests instead, through `window_` or a failed registration.
  NotificationTest() { window_ = platform::CreateTopLevelWindow(L"KvDeviceTest", L"devices", Ignore); }
  ~NotificationTest() override { DestroyWindow(window_); }

  // Returns null on failure, with the reason in GetLastError. `flags` can widen the filter: with
  // DEVICE_NOTIFY_ALL_INTERFACE_CLASSES the class given here no longer limits what is heard.
  HDEVNOTIFY Register(const wchar_t* interfaceClass, DWORD flags) {
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof(filter);
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    platform::ParseGuid(interfaceClass, &filter.dbcc_classguid);
    return RegisterDeviceNotificationW(window_, &filter, DEVICE_NOTIFY_WINDOW_HANDLE | flags);
  }

  HWND window_ = nullptr;
};

// Both are written in upper case with braces because they are compared as text with what
// platform::GuidText returns.
constexpr wchar_t kHid[] = L"{4D1E55B2-F16F-11CF-88CB-001111000030}";
constexpr wchar_t kAudio[] = L"{6994AD04-93EF-11D0-A3CC-00A0C9223196}";

TEST_F(NotificationTest, HidFilterHearsTheHeadsetsHidInterfaceComeAndGo) {
  ASSERT_NE(window_, nullptr);
  const HDEVNOTIFY notification = Register(kHid, 0);
  ASSERT_NE(notification, nullptr) << GetLastError();
  ASSERT_EQ(Unplug(), ERROR_SUCCESS);
  // Plugging in again gives the second change, and it also makes the Unplug after unregistering a
  // real removal that could have been heard.
  ASSERT_EQ(Plug(), ERROR_SUCCESS);
  const auto changes = TakeChanges();
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].event, DBT_DEVICEREMOVECOMPLETE);
  EXPECT_EQ(changes[1].event, DBT_DEVICEARRIVAL);
  EXPECT_EQ(changes[0].classGuid, kHid);
  // rfind with position 0 matches at the start only, so this is a prefix test.
  EXPECT_EQ(changes[0].name.rfind(L"\\\\?\\HID#VID_7A3C&PID_721F&MI_03#", 0), 0u)
      << base::WideToUtf8(changes[0].name);
  EXPECT_TRUE(UnregisterDeviceNotification(notification));
  ASSERT_EQ(Unplug(), ERROR_SUCCESS);
  EXPECT_TRUE(TakeChanges().empty());
  EXPECT_FALSE(UnregisterDeviceNotification(notification));
}

TEST_F(NotificationTest, AllClassesHearEveryInterface) {
  // Registering for kAudio and still expecting the HID interface shows that the flag overrides the
  // class in the filter.
  ASSERT_NE(Register(kAudio, DEVICE_NOTIFY_ALL_INTERFACE_CLASSES), nullptr);
  ASSERT_EQ(Unplug(), ERROR_SUCCESS);
  const auto changes = TakeChanges();
  ASSERT_EQ(changes.size(), 2u);  // the HID interface first, then the audio one, as the nodes stop
  EXPECT_EQ(changes[0].classGuid, kHid);
  EXPECT_EQ(changes[1].classGuid, kAudio);
}

// A loop asleep on its queue descriptor, as the component library's GUI
// thread sleeps, wakes for a device change as for any posted message.
TEST_F(NotificationTest, ASleepingLoopWakesForADeviceChange) {
  ASSERT_NE(Register(kHid, 0), nullptr);
  const int queue = platform::MessageQueueDescriptor();
  ASSERT_GE(queue, 0);
  ASSERT_EQ(Unplug(), ERROR_SUCCESS);
  pollfd entry{queue, POLLIN, 0};
  // poll returns the number of ready descriptors, so 1 means the message made the queue readable
  // and 0 would mean that five seconds passed in vain.
  EXPECT_EQ(poll(&entry, 1, 5000), 1) << "the removal did not wake the loop";
  EXPECT_EQ(TakeChanges().size(), 1u);
}

// The machine keeps the latest 256 records: a thread that fell further
// behind finds no record for its oldest changes (lParam 0), never a record
// number it would take for a pointer.
TEST_F(NotificationTest, AThreadFarBehindGetsNoRecordForItsOldestChanges) {
  ASSERT_NE(Register(kHid, 0), nullptr);
  constexpr int kCycles = 140;  // one HID change each way: 280 changes
  for (int i = 0; i < kCycles; ++i) {
    ASSERT_EQ(Unplug(), ERROR_SUCCESS);
    ASSERT_EQ(Plug(), ERROR_SUCCESS);
  }
  std::vector<LPARAM> records;
  MSG message{};
  // Reads lParam itself rather than calling TakeChanges, which follows every record and so needs
  // each lParam to be nonzero.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_DEVICECHANGE) records.push_back(message.lParam);
  }
  ASSERT_EQ(records.size(), 2u * kCycles);
  // 280 changes less 256 kept records leaves 24, so changes 0 to 23 must have lParam 0 and 24 to
  // 279 must not. The messages themselves are all delivered.
  const size_t gone = records.size() - 256;
  for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i] == 0, i < gone) << "change " << i;
  const auto* last = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(records.back());
  EXPECT_EQ(last->dbcc_devicetype, DBT_DEVTYP_DEVICEINTERFACE);
}

TEST_F(NotificationTest, RefusesWhatItCannotServe) {
  DEV_BROADCAST_HDR volume{sizeof(DEV_BROADCAST_HDR), 2, 0};  // DBT_DEVTYP_VOLUME
  EXPECT_EQ(RegisterDeviceNotificationW(window_, &volume, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
  EXPECT_EQ(RegisterDeviceNotificationW(window_, nullptr, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  DEV_BROADCAST_DEVICEINTERFACE_W filter{sizeof(filter), DBT_DEVTYP_DEVICEINTERFACE, 0, {}, {0}};
  // The filter's size and type are the ones Register uses, so the refusal comes from the handle,
  // which belongs to no window.
  EXPECT_EQ(RegisterDeviceNotificationW(reinterpret_cast<HANDLE>(0x7777), &filter, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

}  // namespace
}  // namespace test
