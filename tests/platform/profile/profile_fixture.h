// A temporary machine with helpers to put raw bytes into a file on drive C:
// and to read them back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/text.h"
#include "tests/support/test_machine.h"

namespace test {

// A UTF-16LE file's bytes, BOM first.
inline std::string Utf16File(const std::wstring& text) { return "\xFF\xFE" + base::WideToUtf16Le(text); }

class ProfileTest : public ::testing::Test {
 protected:
  // The host file behind "C:\<name>".
  std::filesystem::path Host(const std::string& name) const { return machine_.DriveC() / name; }

  void WriteRaw(const std::string& name, const std::string& bytes) const {
    std::ofstream(Host(name), std::ios::binary | std::ios::trunc) << bytes;
  }

  std::string ReadRaw(const std::string& name) const {
    std::ifstream in(Host(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  TestMachine machine_;
};

}  // namespace test
