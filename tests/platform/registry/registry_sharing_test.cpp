// registry.db shared between processes: concurrent writers, a database held
// locked by someone else, a damaged file.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

#include "platform/machine.h"
#include "platform/registry.h"
#include "tests/platform/registry/registry_test_support.h"
#include "tests/support/test_machine.h"

namespace {

using namespace std::chrono_literals;

// Runs the registry functions while someone else has hold of the same registry.db: forked
// children, or a raw SQLite connection opened at the path DbPath gives. Each test sets up its
// TestMachine first, since DbPath asks the current machine for the path. The two lock tests share
// one course: take the lock through OtherConnection, cut the registry's wait to 300 ms, check the
// errors, release the lock, check that writing works again and put the wait at 5 s. The remaining
// tests replace or remove what the registry would open and check which error comes back.
std::string DbPath() { return platform::CurrentMachine()->RegistryDb().string(); }

// A second connection to registry.db, as another process would hold it.
class OtherConnection {
 public:
  // sqlite3_open creates a missing file, so this also works before the registry has made its own.
  // No lock is held until Exec begins a transaction.
  OtherConnection() { sqlite3_open(DbPath().c_str(), &db_); }
  // Closing rolls back a transaction still open, so a test that an ASSERT ends early gives up the
  // lock too.
  ~OtherConnection() { sqlite3_close(db_); }
  int Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

 private:
  sqlite3* db_ = nullptr;
};

TEST(RegistrySharing, TwoProcessesWritingAtOnceLoseNothing) {
  test::TestMachine machine("win10-x64");
  test::Key key;
  ASSERT_EQ(test::CreateKey(HKEY_CURRENT_USER, L"Software\\KvShared", &key), ERROR_SUCCESS);

  // The parent has the registry open when it forks; the children keep using
  // its handle.
  constexpr int kWrites = 150;
  pid_t children[2];
  for (int child = 0; child < 2; ++child) {
    children[child] = fork();
    ASSERT_NE(children[child], -1);
    if (children[child] == 0) {
      // Counted instead of asserted: a gtest failure recorded in the child would never reach the
      // parent, which sees only the exit status.
      int failures = 0;
      for (int i = 0; i < kWrites; ++i) {
        // Names run from P0_0 to P0_149 and P1_0 to P1_149. They never collide, so a lost write
        // lowers the final count.
        const std::wstring name = L"P" + std::to_wstring(child) + L"_" + std::to_wstring(i);
        failures += test::SetDword(key, name.c_str(), static_cast<DWORD>(i)) != ERROR_SUCCESS;
      }
      // _exit skips the destructors of `key` and `machine`, which the parent still needs, and
      // keeps the child from running the remaining tests.
      _exit(failures == 0 ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  DWORD values = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                             nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(values, 2u * kWrites);
  EXPECT_EQ(test::ReadDword(HKEY_CURRENT_USER, L"Software\\KvShared", L"P1_149"), 149u);
}

TEST(RegistrySharing, DatabaseLockedByAnotherProcessGivesAnErrorNotAHang) {
  test::TestMachine machine("win10-x64");
  test::Key key;
  ASSERT_EQ(test::CreateKey(HKEY_CURRENT_USER, L"Software\\KvLocked", &key), ERROR_SUCCESS);
  ASSERT_EQ(test::SetDword(key, L"Before", 1), ERROR_SUCCESS);

  OtherConnection other;
  // The keys table exists by now because CreateKey ran first. SQLite lets others read during an
  // exclusive transaction only in WAL mode, which matters for the read below.
  ASSERT_EQ(other.Exec("BEGIN EXCLUSIVE; UPDATE keys SET written = 0 WHERE id = 1;"), SQLITE_OK);
  platform::SetRegistryLockTimeout(300ms);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(test::SetDword(key, L"During", 2), ERROR_LOCK_VIOLATION);
  test::Key created;
  EXPECT_EQ(test::CreateKey(key, L"Sub", &created), ERROR_LOCK_VIOLATION);
  // Two blocked calls at 300 ms come to about 0.6 s, while a single wait of 5 s would already
  // break the bound.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  // Readers are not held up by a writer.
  EXPECT_EQ(test::ReadDword(HKEY_CURRENT_USER, L"Software\\KvLocked", L"Before"), 1u);

  ASSERT_EQ(other.Exec("COMMIT"), SQLITE_OK);
  EXPECT_EQ(test::SetDword(key, L"After", 3), ERROR_SUCCESS);
  platform::SetRegistryLockTimeout(5s);
}

TEST(RegistrySharing, FirstUseWhileAnotherProcessHoldsTheLock) {
  test::TestMachine machine("win10-x64");
  OtherConnection other;  // creates an empty registry.db and locks it
  ASSERT_EQ(other.Exec("BEGIN EXCLUSIVE; CREATE TABLE placeholder (x);"), SQLITE_OK);
  platform::SetRegistryLockTimeout(300ms);
  // KeyExists turns every error into false, so this only shows that the call returns without
  // finding a key.
  EXPECT_EQ(test::KeyExists(HKEY_CURRENT_USER, L"Software"), false);
  test::Key key;
  EXPECT_EQ(test::CreateKey(HKEY_CURRENT_USER, L"Software\\KvLocked", &key), ERROR_LOCK_VIOLATION);
  ASSERT_EQ(other.Exec("ROLLBACK"), SQLITE_OK);
  // The rollback leaves no placeholder table behind. The earlier failure must not stick: this call
  // has to set up the database after all.
  EXPECT_EQ(test::CreateKey(HKEY_CURRENT_USER, L"Software\\KvLocked", &key), ERROR_SUCCESS);
  platform::SetRegistryLockTimeout(5s);
}

TEST(RegistrySharing, DamagedDatabaseGivesBadDb) {
  test::TestMachine machine("win10-x64");
  {
    std::ofstream garbage(DbPath(), std::ios::binary);
    // SQLite recognises its files by a fixed header, which these bytes lack. The inner scope
    // closes the stream, so they are on disk before the registry looks.
    garbage << std::string(4096, 'x');
  }
  test::Key key;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, key.Out()), ERROR_BADDB);
  EXPECT_EQ(test::CreateKey(HKEY_CURRENT_USER, L"Software\\Kv", &key), ERROR_BADDB);

  // Someone else's SQLite file is not a registry either.
  std::filesystem::remove(DbPath());
  OtherConnection other;
  // This file is valid SQLite, so the refusal has to come from what the database contains, not
  // from SQLite failing to read it.
  ASSERT_EQ(other.Exec("CREATE TABLE unrelated (x); PRAGMA user_version = 42;"), SQLITE_OK);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, key.Out()), ERROR_BADDB);
}

TEST(RegistrySharing, MissingMachineFolderCannotOpen) {
  test::TestMachine machine("win10-x64");
  std::filesystem::remove_all(machine.Root());
  test::Key key;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, key.Out()), ERROR_CANTOPEN);
}

}  // namespace
