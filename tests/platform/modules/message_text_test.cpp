// The system's message texts and the local memory that carries them.
#include <gtest/gtest.h>

#include <string>

#include "platform/last_error.h"
#include "platform/modules.h"

namespace {

// Ignoring inserts leaves placeholders such as %1 in the text, so no argument array is needed.
constexpr DWORD kFromSystem = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;

TEST(MessageTextTest, AllocatesTheSystemTextOfAnErrorCode) {
  LPWSTR text = nullptr;
  // With ALLOCATE_BUFFER the buffer parameter is really the address of a pointer to fill in, hence
  // the cast. The caller owns the memory and releases it with LocalFree, which returns null on
  // success.
  const DWORD length =
      FormatMessageW(kFromSystem | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, ERROR_MOD_NOT_FOUND,
                     MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::wstring(text), L"The specified module could not be found.\r\n");
  // The returned length leaves out the terminating NUL.
  EXPECT_EQ(length, std::wstring(text).size());
  EXPECT_EQ(LocalFree(text), nullptr);
}

// `size` is the capacity told to the function; the real buffer always has 256 characters.
struct FailureCase {
  const char* name;
  DWORD flags;
  DWORD code;
  DWORD language;
  DWORD size;
  DWORD error;
};

TEST(MessageTextTest, FailsWithTheReasonWindowsGives) {
  // The text for denied access has 19 characters, so a capacity of 19 is one short: the NUL needs
  // the twentieth.
  const FailureCase cases[] = {
      {"unknown code", kFromSystem, 0xDEAD, 0, 256, ERROR_MR_MID_NOT_FOUND},
      {"other language", kFromSystem, ERROR_ACCESS_DENIED, MAKELANGID(0x07, 0x01), 256,
       ERROR_RESOURCE_LANG_NOT_FOUND},
      {"buffer without room for the NUL", kFromSystem, ERROR_ACCESS_DENIED, 0, 19, ERROR_INSUFFICIENT_BUFFER},
      {"inserts wanted", FORMAT_MESSAGE_FROM_SYSTEM, ERROR_BAD_EXE_FORMAT, 0, 256, ERROR_INVALID_PARAMETER},
      {"not from the system", FORMAT_MESSAGE_FROM_STRING, ERROR_ACCESS_DENIED, 0, 256,
       ERROR_INVALID_PARAMETER},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    WCHAR buffer[256] = L"unchanged";
    // Cleared so that the code checked below comes from this call and not from the previous case.
    SetLastError(0);
    EXPECT_EQ(FormatMessageW(c.flags, nullptr, c.code, c.language, buffer, c.size, nullptr), 0u);
    EXPECT_EQ(GetLastError(), c.error);
    // Failure must leave the caller's buffer as it was.
    EXPECT_EQ(std::wstring(buffer), L"unchanged");
  }
}

TEST(MessageTextTest, CopiesIntoACallersBufferThatJustFits) {
  WCHAR buffer[20];  // "Access is denied.\r\n" and its NUL
  EXPECT_EQ(FormatMessageW(kFromSystem, nullptr, ERROR_ACCESS_DENIED, 0, buffer, 20, nullptr), 19u);
  EXPECT_EQ(std::wstring(buffer), L"Access is denied.\r\n");
  // With inserts kept, the text shows its placeholder.
  WCHAR withInsert[64];
  // The call needs no insert arguments because kFromSystem ignores inserts; the same code without
  // that flag is a failure case above.
  ASSERT_GT(FormatMessageW(kFromSystem, nullptr, ERROR_BAD_EXE_FORMAT, 0, withInsert, 64, nullptr), 0u);
  EXPECT_EQ(std::wstring(withInsert), L"%1 is not a valid Win32 application.\r\n");
}

}  // namespace
