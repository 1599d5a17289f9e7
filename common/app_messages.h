// The registered window messages the package's programs signal each other
// with, by name (each process registers the name to learn its number).
#pragma once

// Closes a running control application (sent by the setup and uninstall programs).
inline constexpr wchar_t kControlAppExitMessage[] = L"WM_KVN72xxAPP_EXIT";
// Closes the effect programs.
inline constexpr wchar_t kEffectExitMessage[] = L"WM_AUDIO_EFFECT_EXIT";
// The effect programs have ended: the control application unchecks its
// Plugin menu and may show its window again.
inline constexpr wchar_t kAppExitResumeMessage[] = L"WM_APP_EXIT_RESUME";

// Asks a running control application to close, so that its files can be
// replaced or removed: the exit message to every top-level window, each
// given 100 ms to answer.
void CloseControlApplication();
