// A fresh machine with the built setup folder (build/dist) in C:\Setup, and
// what a person does with it through kvmachine: run kvinstall (or kvremove),
// pick a language, click, answer message boxes, restart the machine. The
// test process looks at the result as a 32-bit program of that machine.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "tests/support/run_tool.h"
#include "tests/support/test_machine.h"

namespace e2e {

namespace fs = std::filesystem;

// The machine preset `os` with a 1920x1080 screen, the headset plugged in
// and a fast clock (`timeScale` of real time).
platform::MachineSpec FastSpec(const std::string& os, double timeScale = 0.02);

class PackagedMachine {
 public:
  explicit PackagedMachine(const platform::MachineSpec& spec);
  ~PackagedMachine();
  PackagedMachine(const PackagedMachine&) = delete;
  PackagedMachine& operator=(const PackagedMachine&) = delete;

  const test::TestMachine& Machine() const { return machine_; }
  fs::path DriveC() const { return machine_.DriveC(); }
  bool Is64Bit() const { return is64Bit_; }

  // kvmachine on this machine.
  test::ToolResult Kv(const std::vector<std::string>& args) const;

  // Starts `program` (a Windows path) elevated, as `kvmachine run --admin`
  // does; Wait() gives its exit code.
  void Start(const std::string& program);
  int Wait(double seconds = 60);
  bool Running() const;
  // What `kvmachine run` printed so far (the program's own output and errors).
  std::string ProgramOutput() const;
  // The program's file name without ".exe", which automation finds it by.
  const std::string& ProgramName() const { return programName_; }

  // `kvmachine ui <program> state CONTROL` until it contains `text`; false
  // after `seconds`.
  bool WaitForState(const std::string& control, const std::string& text, double seconds = 60) const;
  std::string State(const std::string& control) const;
  // The open message box's text, waiting up to `seconds`; nullopt if none came.
  std::optional<std::string> WaitForDialog(double seconds = 30) const;
  void Click(const std::string& control) const;
  void Answer(const std::string& answer) const;

  // The wizard from its first page to its finish page: choose `language`
  // (a display name of the list), Next (past the security-software tip).
  // Fails the test when a page does not come.
  void InstallUpToFinishPage(const std::string& language = "English");
  // Finish on the finish page with the restart selected; returns once the
  // machine has restarted and the panel the service started at logon has
  // shown its window.
  void FinishWithRestart();
  // The whole installation from C:\Setup, then FinishWithRestart.
  void InstallAndRestart(const std::string& language = "English");

  // The debug log's texts, and whether one of them contains `text`.
  std::vector<std::string> Log() const;
  bool LogHas(const std::string& text) const;
  // Waits up to `seconds` until a line of the debug log contains `text`.
  bool WaitForLog(const std::string& text, double seconds = 30) const;

 private:
  test::TestMachine machine_;
  bool is64Bit_;
  std::unique_ptr<test::RunningTool> program_;
  std::string programName_;
  std::optional<int> exitCode_;
};

}  // namespace e2e
