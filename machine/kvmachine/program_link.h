// The road to a running program's automation socket (ui/automation_server.h
// has the protocol): finding the program by its application window, waiting
// for it as a person would, and one request with its answer.
#pragma once

#include <string>

#include "platform/win_types.h"

namespace kvmachine {

// "2.5 s", for messages.
std::string SecondsText(double seconds);

// The process id of PROGRAM's application window (class "TApplication")
// whose title or program file name is PROGRAM, or whose process id it is;
// 0 when none matches, or when several do (then *several is set).
DWORD FindProgram(const std::string& program, bool* several);

// The program's automation socket, connected: waits up to `timeoutSeconds`
// for its application window and, once that is there, a short while for
// the socket the program opens right after. On failure -1, and *why says
// what was missing.
int ConnectToProgram(const std::string& program, double timeoutSeconds, DWORD* pid, std::string* why);

// Process `pid`'s automation socket, connected at once; -1 when nothing
// listens there (*why says so).
int ConnectToProcess(DWORD pid, std::string* why);

struct ProgramAnswer {
  bool sent = false;      // the request went out
  bool timedOut = false;  // no whole answer within the time
  std::string text;       // "ok\n…" or "error: …\n"; empty when the program ended first
};

// Sends one request line on `socket` and reads the whole answer, waiting at
// most `timeoutSeconds` for it; closes the socket.
ProgramAnswer Exchange(int socket, const std::string& request, double timeoutSeconds);

}  // namespace kvmachine
