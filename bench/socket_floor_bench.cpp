// The floor under every daemon figure: one request and its answer over a
// plain Unix stream socket between two processes, with nothing on either
// side but the read and the write. The request and the answer have the
// sizes of a daemon round trip's (SetEvent: a 4-byte length, the 2-byte
// request kind and a 4-byte handle; the answer a 4-byte length and a 4-byte
// status), so a daemon figure divided by this one says how many plain round
// trips it is worth. The daemon and its clients spin a moment on the
// socket before they block on it, which spares a sleep and a wake-up when
// the answer comes quickly; the floor is measured plain (blocking at once)
// and with the same spin on both ends, and the faster of the two is the
// floor.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "platform/daemon/protocol.h"

namespace {

constexpr size_t kRequestBytes = 4 + 2 + 4;
constexpr size_t kAnswerBytes = 4 + 4;

bool ReadAll(int fd, char* buffer, size_t size) {
  for (size_t done = 0; done < size;) {
    const ssize_t got = read(fd, buffer + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

bool WriteAll(int fd, const char* buffer, size_t size) {
  for (size_t done = 0; done < size;) {
    const ssize_t sent = write(fd, buffer + done, size - done);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    done += static_cast<size_t>(sent);
  }
  return true;
}

// Spins on the socket as the daemon's ends do before a read, when asked to.
void AwaitReadable(int fd, bool spin) {
  if (spin) platform::daemon::SpinUntilReadable(fd, platform::daemon::kQuickFrameSpin);
}

// Answers each request until the other end closes; runs in the child.
[[noreturn]] void Answer(int fd, bool spin) {
  char request[kRequestBytes];
  const char answer[kAnswerBytes] = {4};
  for (;;) {
    AwaitReadable(fd, spin);
    if (!ReadAll(fd, request, sizeof(request)) || !WriteAll(fd, answer, sizeof(answer))) break;
  }
  _exit(0);
}

void BM_UnixSocketRoundTrip(benchmark::State& state) {
  const bool spin = state.range(0) != 0;
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    state.SkipWithError("no socket pair");
    return;
  }
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    Answer(ends[1], spin);
  }
  close(ends[1]);
  if (child < 0) {
    close(ends[0]);
    state.SkipWithError("no child process");
    return;
  }
  const char request[kRequestBytes] = {6};
  char answer[kAnswerBytes];
  for (auto _ : state) {
    const bool sent = WriteAll(ends[0], request, sizeof(request));
    AwaitReadable(ends[0], spin);
    if (!sent || !ReadAll(ends[0], answer, sizeof(answer))) {
      state.SkipWithError("the echo process stopped answering");
      break;
    }
  }
  close(ends[0]);
  waitpid(child, nullptr, 0);
}
BENCHMARK(BM_UnixSocketRoundTrip)->ArgName("spin")->Arg(0)->Arg(1)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
