// The client side of the notification area (platform/shell.h): kvmachined
// keeps the icons for the whole session.
#include <cwchar>

#include "base/text.h"
#include "platform/daemon/client.h"
#include "platform/daemon/handles.h"
#include "platform/last_error.h"
#include "platform/machine.h"
#include "platform/shell.h"

using platform::daemon::Ask;
using platform::daemon::Reader;
using platform::daemon::Request;
using platform::daemon::FromWindow;
using platform::daemon::ToWindow;
using platform::daemon::Writer;

namespace {

constexpr size_t kTipCharacters = sizeof(NOTIFYICONDATAW::szTip) / sizeof(WCHAR) - 1;


// The newest callback version the machine's Windows knows.
UINT NewestVersion() {
  const platform::Machine* machine = platform::CurrentMachine();
  const unsigned major = machine ? machine->Spec().major : 0;
  return major >= 6 ? NOTIFYICON_VERSION_4 : major == 5 ? NOTIFYICON_VERSION : 0;
}

}  // namespace

BOOL Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data) {
  if (!data || data->cbSize != sizeof(NOTIFYICONDATAW) ||
      (message == NIM_SETVERSION && data->uVersion > NewestVersion())) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::wstring tip(data->szTip, wcsnlen(data->szTip, kTipCharacters));
  Writer request;
  request.U32(message).U32(FromWindow(data->hWnd)).U32(data->uID).U32(data->uFlags);
  request.U32(data->uCallbackMessage).I64(static_cast<int64_t>(reinterpret_cast<intptr_t>(data->hIcon)));
  request.String(base::WideToUtf8(tip)).U32(data->dwState).U32(data->dwStateMask);
  request.U32(message == NIM_SETVERSION ? data->uVersion : 0);
  return Ask(Request::NotifyIcon, request).status == ERROR_SUCCESS;
}

namespace platform {

std::vector<NotifyIconInfo> NotificationAreaIcons() {
  std::vector<NotifyIconInfo> icons;
  const auto reply = Ask(Request::ListNotifyIcons, Writer());
  if (reply.status != ERROR_SUCCESS) return icons;
  Reader reader(reply.payload);
  for (uint32_t count = reader.U32(); count > 0 && reader.Ok(); --count) {
    NotifyIconInfo icon;
    icon.window = ToWindow(reader.U32());
    icon.processId = reader.U32();
    icon.id = reader.U32();
    icon.callbackMessage = reader.U32();
    icon.hidden = reader.U32() != 0;
    icon.tip = base::Utf8ToWide(reader.String());
    icon.version = reader.U32();
    icons.push_back(std::move(icon));
  }
  return icons;
}

BOOL ClickNotifyIcon(HWND window, UINT id, NotifyIconClick click) {
  Writer request;
  request.U32(FromWindow(window)).U32(id).U32(static_cast<uint32_t>(click));
  return Ask(Request::ClickNotifyIcon, request).status == ERROR_SUCCESS;
}

}  // namespace platform
