#include "common/app_messages.h"

#include "platform/session.h"

void CloseControlApplication() {
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(HWND_BROADCAST, RegisterWindowMessageW(kControlAppExitMessage), 0, 0, SMTO_NORMAL, 100,
                      &ignored);
}
