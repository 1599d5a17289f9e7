/*
 * Checks that debug output lands in a log file under the current machine's root, one line for each
 * call. The tests write through OutputDebugStringW and read back either the bare texts, through
 * DebugLogTexts, or the raw lines, through LogLines. The log belongs to whichever TestMachine is
 * current, so a machine has to exist before the first write.
 */
#include "platform/debug_output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <thread>
#include <vector>

#include "tests/support/debug_log.h"
#include "tests/support/test_machine.h"

namespace {

// Returns the lines unparsed, prefix included. A log that cannot be opened gives an empty list.
std::vector<std::string> LogLines(const test::TestMachine& machine) {
  std::ifstream in(machine.Root() / "debug.log");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(DebugOutput, EachCallIsOneLineWithPidAndProgram) {
  test::TestMachine machine;
  OutputDebugStringW(L"==> TMainForm::Install\n");
  OutputDebugStringW(L"##### Create Directory = ");
  OutputDebugStringW(L"C:\\Program Files\\KVN\n");
  // The final newline ends the record and is dropped, while the inner one is written as a
  // backslash and an n, so the call still takes one line.
  OutputDebugStringW(L"two\nlines\n");
  OutputDebugStringW(L"Ünïcödé ✓");

  EXPECT_EQ(test::DebugLogTexts(machine), (std::vector<std::string>{
                                              "==> TMainForm::Install",
                                              "##### Create Directory = ",
                                              "C:\\Program Files\\KVN",
                                              "two\\nlines",
                                              "Ünïcödé ✓",
                                          }));
  const auto lines = LogLines(machine);
  // The spaces around the number keep it from matching inside a longer one.
  EXPECT_NE(lines[0].find(" " + std::to_string(getpid()) + " "), std::string::npos);
  EXPECT_NE(lines[0].find("kv_core_tests"), std::string::npos);
}

TEST(DebugOutput, ConcurrentWritersKeepLinesWhole) {
  test::TestMachine machine;
  constexpr int kThreads = 4;
  constexpr int kLines = 200;
  const std::wstring payload(300, L'x');
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kLines; ++i) OutputDebugStringW(payload.c_str());
    });
  }
  for (auto& thread : threads) thread.join();
  const auto texts = test::DebugLogTexts(machine);
  ASSERT_EQ(texts.size(), static_cast<size_t>(kThreads * kLines));
  // Interleaved writes would show up as a text that is longer, shorter or mixed with a prefix,
  // even if the count came out right.
  for (const auto& text : texts) ASSERT_EQ(text, std::string(300, 'x'));
}

TEST(DebugOutput, EachMachineGetsItsOwnLog) {
  test::TestMachine first;
  OutputDebugStringW(L"first");
  // The first machine is still alive here, so the newer one has to take over the output.
  test::TestMachine second;
  OutputDebugStringW(L"second");
  EXPECT_EQ(test::DebugLogTexts(second), std::vector<std::string>{"second"});
}

}  // namespace
