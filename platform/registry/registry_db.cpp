#include "platform/registry/registry_db.h"

#include <pthread.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <new>

#include "platform/machine.h"
#include "platform/registry/registry_handles.h"
#include "platform/registry/registry_store.h"

namespace platform::registry {
namespace {

constexpr int kSchemaVersion = 1;

std::atomic<int> lockTimeoutMs{5000};

// One connection per process, used under one lock: each call is a short
// transaction, so there is nothing to gain from more.
std::mutex connectionMutex;
std::unique_ptr<Database> connection;

void ResetForNewMachine() {
  {
    std::lock_guard lock(connectionMutex);
    connection.reset();
  }
  DropHandles();
}

// SQLite connections must not cross fork(): close ours first (both sides
// reopen on their next call, handles stay valid) and keep calls out while
// the process forks.
void BeforeFork() {
  connectionMutex.lock();
  if (connection) connection->SkipCheckpointOnClose();
  connection.reset();
}

void AfterFork() { connectionMutex.unlock(); }

void CreateSchema(Database& db) {
  db.Exec(
      "CREATE TABLE keys ("
      "  id INTEGER PRIMARY KEY AUTOINCREMENT,"  // never reused: stale handles must not find a new key
      "  parent INTEGER,"
      "  name TEXT NOT NULL,"
      "  fold BLOB NOT NULL,"  // upcased name as UTF-16BE: compares and sorts as Windows does
      "  written INTEGER NOT NULL);"
      "CREATE UNIQUE INDEX keys_by_name ON keys(parent, fold);"
      "CREATE TABLE vals ("
      "  id INTEGER PRIMARY KEY,"  // creation order
      "  key INTEGER NOT NULL,"
      "  name TEXT NOT NULL,"
      "  fold BLOB NOT NULL,"
      "  type INTEGER NOT NULL,"
      "  data BLOB NOT NULL);"
      "CREATE UNIQUE INDEX vals_by_name ON vals(key, fold);"
      "CREATE INDEX vals_in_order ON vals(key);");
  CreateStandardKeys(db);
  db.Exec("PRAGMA user_version = 1");
}

int64_t SchemaVersion(Database& db) {
  Statement version = db.Prepare("PRAGMA user_version");
  return version.Step() ? version.Int(0) : 0;
}

void Initialize(Database& db) {
  int64_t version = SchemaVersion(db);
  if (version != 0 && version != kSchemaVersion) throw Failure{ERROR_BADDB};
  // Creating a registry has nothing to lose yet, so it skips the disk
  // flushes: tests make a machine per test.
  db.Exec(version == 0 ? "PRAGMA synchronous = OFF" : "PRAGMA synchronous = NORMAL");
  db.Exec("PRAGMA journal_mode = WAL");
  if (version == kSchemaVersion) return;
  // Another process may be creating it at the same moment.
  db.Exec("BEGIN IMMEDIATE");
  try {
    version = SchemaVersion(db);
    if (version == 0) CreateSchema(db);
    db.Exec("COMMIT");
  } catch (...) {
    db.Rollback();
    throw;
  }
  if (version != 0 && version != kSchemaVersion) throw Failure{ERROR_BADDB};
  db.Exec("PRAGMA synchronous = NORMAL");
}

Database& Open() {
  if (connection) return *connection;
  const Machine* machine = CurrentMachine();
  if (!machine) throw Failure{ERROR_CANTOPEN};
  sqlite3* handle = nullptr;
  const int rc = sqlite3_open_v2(machine->RegistryDb().c_str(), &handle,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_close(handle);
    throw Failure{ERROR_CANTOPEN};
  }
  auto db = std::make_unique<Database>(handle, machine->Spec().is64Bit);
  db->SetBusyTimeout(lockTimeoutMs);
  Initialize(*db);
  connection = std::move(db);
  return *connection;
}

}  // namespace

Statement::~Statement() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

Statement& Statement::Bind(int index, int64_t number) {
  sqlite3_bind_int64(statement_, index, number);
  return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
  sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::BindBlob(int index, const void* bytes, size_t size) {
  // A null pointer would bind NULL; an empty blob needs a real address.
  static const char kEmpty = 0;
  sqlite3_bind_blob(statement_, index, size ? bytes : &kEmpty, static_cast<int>(size), SQLITE_TRANSIENT);
  return *this;
}

bool Statement::Step() {
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  Fail(rc);
}

int64_t Statement::Int(int column) const { return sqlite3_column_int64(statement_, column); }

std::string Statement::Text(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  return text ? std::string(text, sqlite3_column_bytes(statement_, column)) : std::string();
}

std::vector<BYTE> Statement::Blob(int column) const {
  const auto* bytes = static_cast<const BYTE*>(sqlite3_column_blob(statement_, column));
  return bytes ? std::vector<BYTE>(bytes, bytes + sqlite3_column_bytes(statement_, column))
               : std::vector<BYTE>();
}

Database::~Database() {
  for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
  sqlite3_close_v2(connection_);
}

Statement Database::Prepare(const char* sql) {
  for (auto& [text, statement] : statements_) {
    if (text == sql) return Statement(statement);
  }
  sqlite3_stmt* statement = nullptr;
  const int rc = sqlite3_prepare_v3(connection_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
  if (rc != SQLITE_OK) Fail(rc);
  statements_.emplace_back(sql, statement);
  return Statement(statement);
}

void Database::Exec(const char* sql) {
  const int rc = sqlite3_exec(connection_, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) Fail(rc);
}

void Database::Rollback() noexcept {
  if (!sqlite3_get_autocommit(connection_)) sqlite3_exec(connection_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Fail(int sqliteCode) {
  switch (sqliteCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      throw Failure{ERROR_LOCK_VIOLATION};
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      throw Failure{ERROR_CANTOPEN};
    case SQLITE_READONLY:
      throw Failure{ERROR_ACCESS_DENIED};
    case SQLITE_FULL:
    case SQLITE_IOERR:
      throw Failure{ERROR_CANTWRITE};
    case SQLITE_NOMEM:
      throw Failure{ERROR_NOT_ENOUGH_MEMORY};
    default:  // not a database, damaged, or tables that are not ours
      throw Failure{ERROR_BADDB};
  }
}

LSTATUS Call(bool write, const std::function<LSTATUS(Database&)>& body) {
  static std::once_flag hooksRegistered;
  std::call_once(hooksRegistered, [] {
    OnMachineChange(ResetForNewMachine);
    pthread_atfork(BeforeFork, AfterFork, AfterFork);
  });

  std::lock_guard lock(connectionMutex);
  Database* db = nullptr;
  try {
    db = &Open();
    db->SetBusyTimeout(lockTimeoutMs);
    db->Exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
    const LSTATUS status = body(*db);
    if (status == ERROR_SUCCESS && write) {
      db->Exec("COMMIT");
    } else {
      db->Rollback();
    }
    return status;
  } catch (const Failure& failure) {
    if (db) db->Rollback();
    // The file may be replaced or repaired; open it afresh next time.
    if (failure.code != ERROR_LOCK_VIOLATION) connection.reset();
    return failure.code;
  } catch (const std::bad_alloc&) {
    if (db) db->Rollback();
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

}  // namespace platform::registry

namespace platform {

void SetRegistryLockTimeout(std::chrono::milliseconds timeout) {
  registry::lockTimeoutMs = static_cast<int>(timeout.count());
}

}  // namespace platform
