// SqliteStore: one open SQLite connection to the store file, with the object model's schema.
// Opening sets WAL journaling with synchronous=FULL (a reported save survives power loss), turns
// foreign keys on, creates the schema in an empty file and records its version in
// `PRAGMA user_version`, so a later release can migrate it.
//
//   auto store = SqliteStore::open(folder / "QLSQLiteCoreData.sqlite");
//   auto statement = (*store)->prepare("SELECT \"pk\" FROM \"DisabledZone\" WHERE \"zoneId\" = ?");
//
// The file is created with mode 0600 before SQLite opens it, so its -wal and -shm companions get
// the same mode. Every value reaches SQL as a bound parameter; identifiers come only from the
// object model's fixed tables.
//
// Not thread-safe: its owner (the persistent container's serial queue) is the only caller.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Error.hpp"
#include "platform/objectstore/ManagedObject.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace zanthe {

// `identifier` in double quotes. Only for names from the object model's fixed tables.
std::string sqlIdentifier(std::string_view identifier);

class SqliteStore {
 public:
  // The schema version this release writes; a store of a higher version is refused.
  static constexpr int kSchemaVersion = 2;

  // A prepared statement, reset (bindings cleared) when the handle goes.
  class Statement {
   public:
    Statement(SqliteStore& store, sqlite3_stmt* statement)
        : store_(&store), statement_(statement) {}
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    ~Statement();

    // Binds a value to the 1-based position.
    std::expected<void, Error> bind(int position, const AttributeValue& value);
    // True when a row is ready, false when done.
    std::expected<bool, Error> step();
    int columnCount() const;
    std::string_view columnName(int column) const;
    bool isNull(int column) const;
    std::int64_t integer(int column) const;
    double real(int column) const;
    std::string text(int column) const;

   private:
    SqliteStore* store_;
    sqlite3_stmt* statement_;
  };

  static std::expected<std::unique_ptr<SqliteStore>, Error> open(const std::filesystem::path& file);
  // A store in memory (lost when closed), with the same schema.
  static std::expected<std::unique_ptr<SqliteStore>, Error> openInMemory();
  ~SqliteStore();
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  // Nothing for a store in memory.
  const std::optional<std::filesystem::path>& file() const { return file_; }

  // Prepared once per text and kept.
  std::expected<Statement, Error> prepare(const std::string& sql);
  std::expected<void, Error> execute(const std::string& sql);
  // A read transaction: the reads inside see one state of the store and share one lock.
  std::expected<void, Error> beginDeferred() { return run("BEGIN"); }
  std::expected<void, Error> beginImmediate() { return run("BEGIN IMMEDIATE"); }
  std::expected<void, Error> commit() { return run("COMMIT"); }
  bool inTransaction() const;
  // Never fails visibly: a rollback after a failed statement may find no transaction.
  void rollback();
  std::int64_t lastInsertRowId() const;

  // Copies the whole store into `target` (which must not exist) as a consistent snapshot.
  std::expected<void, Error> copyTo(const std::filesystem::path& target);

  // The error for an SQLite result code, with the engine's message and `what` was being done.
  Error errorFor(int resultCode, std::string_view what) const;

 private:
  SqliteStore(sqlite3* db, std::optional<std::filesystem::path> file);
  std::expected<void, Error> prepareSchema();
  // Steps a statement without parameters or rows (prepared once and kept).
  std::expected<void, Error> run(const std::string& sql);

  sqlite3* db_;
  std::optional<std::filesystem::path> file_;
  std::map<std::string, sqlite3_stmt*, std::less<>> statements_;
};

}  // namespace zanthe
