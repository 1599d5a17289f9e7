// One panel per logon session: the first panel holds a named mutex for its
// whole life; a later start only tests that it exists and brings the running
// panel's application window forward.
#pragma once

#include <string>

namespace panel {

bool PanelAlreadyRuns();
// Creates the mutex, not owned; its handle stays open until the process ends.
void CreateInstanceMutex();
// Restores the top-level "TApplication" window titled `title` when it is
// minimised and makes it the foreground window; nothing when there is none.
void BringRunningPanelForward(const std::wstring& title);

}  // namespace panel
