// The connection to the machine's registry.db and the one-transaction-per-call
// rule. Database failures travel as Failure exceptions inside the registry
// code only; Call() turns them into the error code the API returns.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace platform::registry {

struct Failure {
  LSTATUS code;
};

// A cached prepared statement, reset when this goes out of scope.
class Statement {
 public:
  explicit Statement(sqlite3_stmt* statement) : statement_(statement) {}
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, int64_t number);
  Statement& Bind(int index, std::string_view text);
  Statement& BindBlob(int index, const void* bytes, size_t size);

  // True when a row is ready; false when done. Throws Failure on errors.
  bool Step();
  int64_t Int(int column) const;
  std::string Text(int column) const;
  std::vector<BYTE> Blob(int column) const;

 private:
  sqlite3_stmt* statement_;
};

// Ids of the keys every registry has.
constexpr int64_t kHklmId = 1;
constexpr int64_t kHkcuId = 2;

class Database {
 public:
  Database(sqlite3* connection, bool is64BitMachine)
      : connection_(connection), is64BitMachine_(is64BitMachine) {}
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Statements are cached by the address of their text, so pass literals.
  Statement Prepare(const char* sql);
  void Exec(const char* sql);
  void Rollback() noexcept;
  int64_t LastInsertId() const { return sqlite3_last_insert_rowid(connection_); }
  int Changes() const { return sqlite3_changes(connection_); }
  void SetBusyTimeout(int milliseconds) { sqlite3_busy_timeout(connection_, milliseconds); }
  // Closing then leaves the WAL as it is, which costs no disk flush.
  void SkipCheckpointOnClose() {
    sqlite3_db_config(connection_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  }

  bool Is64BitMachine() const { return is64BitMachine_; }
  // HKLM\SOFTWARE's id once looked up (the hives cannot be deleted).
  std::optional<int64_t> softwareId;

 private:
  sqlite3* connection_;
  bool is64BitMachine_;
  std::vector<std::pair<const char*, sqlite3_stmt*>> statements_;
};

// Throws the Failure matching an SQLite result code.
[[noreturn]] void Fail(int sqliteCode);

// Runs `body` in one transaction on the current machine's registry, holding
// the process's registry lock. A write transaction takes the database's
// write lock at once (waiting up to the lock time-out); it is committed only
// when `body` returns ERROR_SUCCESS.
LSTATUS Call(bool write, const std::function<LSTATUS(Database&)>& body);

}  // namespace platform::registry
