// Round trips to kvmachined: what every kernel-object call of a program costs.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "platform/services.h"
#include "platform/session.h"
#include "platform/sync.h"
#include "tests/support/test_machine.h"

namespace {

// One request and its answer: setting an event the process holds.
void BM_DaemonRoundTrip(benchmark::State& state) {
  test::TestMachine machine;
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!event) {
    state.SkipWithError("no daemon: is kvmachined built beside this program?");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(SetEvent(event));
  CloseHandle(event);
}
BENCHMARK(BM_DaemonRoundTrip)->Repetitions(5)->ReportAggregatesOnly(true);

// A named mutex created and closed: two round trips and a name look-up.
void BM_DaemonNamedMutex(benchmark::State& state) {
  test::TestMachine machine;
  for (auto _ : state) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, L"{5D0A2E71-8C4F-4B19-A6E3-2F90C7B1D844}");
    CloseHandle(mutex);
  }
}
BENCHMARK(BM_DaemonNamedMutex)->Repetitions(5)->ReportAggregatesOnly(true);

// A service control request: the status query a relay start begins with.
void BM_ServiceStatusQuery(benchmark::State& state) {
  test::TestMachine machine;
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  SC_HANDLE service = manager ? OpenServiceW(manager, L"audiosrv", SERVICE_QUERY_STATUS) : nullptr;
  if (!service) {
    state.SkipWithError("no service manager: is kvmachined built beside this program?");
    return;
  }
  SERVICE_STATUS status{};
  for (auto _ : state) benchmark::DoNotOptimize(QueryServiceStatus(service, &status));
  CloseServiceHandle(service);
  CloseServiceHandle(manager);
}
BENCHMARK(BM_ServiceStatusQuery)->Repetitions(5)->ReportAggregatesOnly(true);

LRESULT Answer(HWND, UINT, WPARAM, LPARAM) { return 1; }

// A sent message answered by another thread's window: what closing the
// panel with "WM_KVN72xxAPP_EXIT" costs per window.
void BM_SendMessageRoundTrip(benchmark::State& state) {
  test::TestMachine machine;
  std::atomic<HWND> window{nullptr};
  std::thread pump([&] {
    window = platform::CreateTopLevelWindow(L"KvBench", L"bench", Answer);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  });
  while (!window) std::this_thread::yield();
  const UINT code = RegisterWindowMessageW(L"WM_KVN72xxAPP_EXIT");
  DWORD_PTR result = 0;
  for (auto _ : state) benchmark::DoNotOptimize(SendMessageTimeoutW(window, code, 0, 0, 0, 100, &result));
  PostMessageW(window, WM_QUIT, 0, 0);
  pump.join();
}
BENCHMARK(BM_SendMessageRoundTrip)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
