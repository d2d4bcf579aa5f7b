#include "persistence/store/SqliteStore.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <vector>

#include "persistence/DataControllerError.hpp"
#include "persistence/store/ObjectModel.hpp"

namespace zanthe {

// The two extra characters are the quotes: pk becomes "pk". A quote inside the name is copied as
// it is, so the name must contain none.
std::string sqlIdentifier(std::string_view identifier) {
  std::string text;
  text.reserve(identifier.size() + 2);
  text.push_back('"');
  text.append(identifier);
  text.push_back('"');
  return text;
}

namespace {

// The column types follow what Statement::bind writes: a Date is bound as a double, hence REAL,
// and a Uuid as its text.
std::string_view sqlType(AttributeKind kind) {
  switch (kind) {
    case AttributeKind::string:
    case AttributeKind::transformable:
      return "TEXT";
    case AttributeKind::integer16:
      return "INTEGER";
    case AttributeKind::date:
    case AttributeKind::decimal:
    case AttributeKind::floatingPoint:
    case AttributeKind::doublePrecision:
      return "REAL";
  }
  return "TEXT";
}

// One table per root entity; sub-entities add their columns to their parent's table.
std::vector<std::string> tableStatements() {
  const ObjectModel& model = ObjectModel::shared();
  std::vector<std::string> statements;
  // The order of the tables does not matter, even though they refer to each other: SQLite does not
  // look up a REFERENCES target when the table is created.
  for (const EntityDescription& root : model.entities()) {
    if (root.parent) continue;
    // An INTEGER PRIMARY KEY is SQLite's rowid under another name, so an insert that leaves "pk"
    // out gets one assigned and lastInsertRowId returns it.
    std::string sql = "CREATE TABLE " + sqlIdentifier(root.table) + " (\"pk\" INTEGER PRIMARY KEY";
    // This column has no default, so an insert into a shared table must name the entity.
    if (root.sharesTable()) sql += ", \"entity\" TEXT NOT NULL";
    std::set<std::string_view> columns;
    std::vector<std::string> references;
    for (const EntityDescription& e : model.entities()) {
      if (e.table != root.table) continue;
      for (const AttributeDescription& a : e.attributes) {
        // Entities in one table may declare the same name, but SQL allows a column only once. The
        // first declaration met decides the type. To-one names go through the same set, so they
        // cannot collide with attributes either.
        if (columns.insert(a.name).second) {
          sql += ", " + sqlIdentifier(a.name) + " " + std::string(sqlType(a.kind));
        }
      }
      for (const ToOneDescription& r : e.toOne) {
        if (columns.insert(r.name).second) {
          // The reference uses the target's table, not its entity name, because a sub-entity has
          // no table of its own.
          const EntityDescription* target = model.entity(r.target);
          sql += ", " + sqlIdentifier(r.name) + " INTEGER REFERENCES " +
                 sqlIdentifier(target->table) +
                 "(\"pk\") ON DELETE SET NULL DEFERRABLE INITIALLY DEFERRED";
        }
      }
    }
    // An ordered to-many relation is stored on the member's side, so all entities are searched for
    // relations that point into this table. Each one adds two columns: the owner's pk and the
    // member's position in the owner's list. The foreign key is deferred to commit, which leaves
    // the owner's AFTER DELETE trigger time to delete or detach the members.
    for (const EntityDescription& owner : model.entities()) {
      for (const OrderedToManyDescription& r : owner.toMany) {
        if (model.entity(r.target)->table != root.table) continue;
        // No delete action here: the owner's delete trigger settles the members first.
        sql += ", " + sqlIdentifier(r.ownerColumn) + " INTEGER REFERENCES " +
               sqlIdentifier(owner.table) + "(\"pk\") DEFERRABLE INITIALLY DEFERRED, " +
               sqlIdentifier(r.positionColumn) + " INTEGER";
      }
    }
    sql += ")";
    statements.push_back(std::move(sql));
  }
  return statements;
}

// Delete rules: what a pending event or a notification owns alone goes with it; an event shared
// by both, a zone record shared by both and an application state shared by several events go
// with their last owner.
constexpr const char* kRulesAndIndexes[] = {
    R"(CREATE TRIGGER "PendingEvent_delete" AFTER DELETE ON "PendingEvent" BEGIN
  DELETE FROM "TriggerEventAbstract" WHERE "pendingEvent" = OLD."pk" AND "triggerEventNotification" IS NULL;
  UPDATE "TriggerEventAbstract" SET "pendingEvent" = NULL, "pendingEventPosition" = NULL WHERE "pendingEvent" = OLD."pk";
  DELETE FROM "ZoneInfo" WHERE "pk" = OLD."zoneInfo"
    AND NOT EXISTS (SELECT 1 FROM "PendingEvent" WHERE "zoneInfo" = OLD."zoneInfo")
    AND NOT EXISTS (SELECT 1 FROM "TriggerEventNotification" WHERE "zoneInfo" = OLD."zoneInfo");
END)",
    R"(CREATE TRIGGER "TriggerEventNotification_delete" AFTER DELETE ON "TriggerEventNotification" BEGIN
  DELETE FROM "TriggerEventAbstract" WHERE "triggerEventNotification" = OLD."pk" AND "pendingEvent" IS NULL;
  UPDATE "TriggerEventAbstract" SET "triggerEventNotification" = NULL, "triggerEventNotificationPosition" = NULL WHERE "triggerEventNotification" = OLD."pk";
  DELETE FROM "AppInfo" WHERE "pk" = OLD."appInfo"
    AND NOT EXISTS (SELECT 1 FROM "TriggerEventNotification" WHERE "appInfo" = OLD."appInfo");
  DELETE FROM "DeviceInfo" WHERE "pk" = OLD."deviceInfo"
    AND NOT EXISTS (SELECT 1 FROM "TriggerEventNotification" WHERE "deviceInfo" = OLD."deviceInfo");
  DELETE FROM "ZoneInfo" WHERE "pk" = OLD."zoneInfo"
    AND NOT EXISTS (SELECT 1 FROM "PendingEvent" WHERE "zoneInfo" = OLD."zoneInfo")
    AND NOT EXISTS (SELECT 1 FROM "TriggerEventNotification" WHERE "zoneInfo" = OLD."zoneInfo");
END)",
    R"(CREATE TRIGGER "TriggerEventAbstract_delete" AFTER DELETE ON "TriggerEventAbstract" BEGIN
  DELETE FROM "AppState" WHERE "pk" = OLD."appState"
    AND NOT EXISTS (SELECT 1 FROM "TriggerEventAbstract" WHERE "appState" = OLD."appState");
END)",
    R"(CREATE INDEX "AppInfo_uniqueId" ON "AppInfo"("uniqueIdString"))",
    R"(CREATE INDEX "AppState_uniqueId" ON "AppState"("uniqueIdString"))",
    R"(CREATE INDEX "DeviceInfo_uniqueId" ON "DeviceInfo"("uniqueIdString"))",
    R"(CREATE INDEX "ZoneInfo_key" ON "ZoneInfo"("zoneInfoIdString", "uniqueIdString"))",
    R"(CREATE INDEX "TriggerEvent_key" ON "TriggerEventAbstract"("spatialObjectIdString", "uniqueIdString"))",
    R"(CREATE INDEX "TriggerEvent_uniqueId" ON "TriggerEventAbstract"("uniqueIdString"))",
    R"(CREATE INDEX "TriggerEvent_pendingEvent" ON "TriggerEventAbstract"("pendingEvent", "pendingEventPosition"))",
    R"(CREATE INDEX "TriggerEvent_notification" ON "TriggerEventAbstract"("triggerEventNotification", "triggerEventNotificationPosition"))",
    R"(CREATE INDEX "TriggerEvent_appState" ON "TriggerEventAbstract"("appState"))",
    R"(CREATE UNIQUE INDEX "Notification_key" ON "TriggerEventNotification"("triggerChainIdString", "notificationTypeString"))",
    R"(CREATE INDEX "Notification_creationDate" ON "TriggerEventNotification"("creationDate"))",
    R"(CREATE INDEX "Notification_appInfo" ON "TriggerEventNotification"("appInfo"))",
    R"(CREATE INDEX "Notification_deviceInfo" ON "TriggerEventNotification"("deviceInfo"))",
    R"(CREATE INDEX "Notification_zoneInfo" ON "TriggerEventNotification"("zoneInfo"))",
    R"(CREATE INDEX "PendingEvent_key" ON "PendingEvent"("triggerChainIdString"))",
    R"(CREATE INDEX "PendingEvent_creationDate" ON "PendingEvent"("creationDate"))",
    R"(CREATE INDEX "PendingEvent_zoneInfo" ON "PendingEvent"("zoneInfo"))",
    R"(CREATE INDEX "DisabledZone_zoneId" ON "DisabledZone"("zoneId"))",
    R"(CREATE INDEX "ZoneJustTriggered_zoneId" ON "ZoneJustTriggered"("zoneId"))",
};

// Version 2: fewer index pages written per stored event. The (spatial object, unique id) index
// repeated the unique-id one, which finds an event by its key alone; the indexes of an event's
// owners hold only the events that have that owner (a pending event's events are no entries of
// the notification index), and still serve every "owner = ?" of the delete rules and the loads.
constexpr const char* kVersion2[] = {
    R"(DROP INDEX IF EXISTS "TriggerEvent_key")",
    R"(DROP INDEX IF EXISTS "TriggerEvent_pendingEvent")",
    R"(DROP INDEX IF EXISTS "TriggerEvent_notification")",
    R"(CREATE INDEX "TriggerEvent_pendingEvent" ON "TriggerEventAbstract"("pendingEvent", "pendingEventPosition") WHERE "pendingEvent" IS NOT NULL)",
    R"(CREATE INDEX "TriggerEvent_notification" ON "TriggerEventAbstract"("triggerEventNotification", "triggerEventNotificationPosition") WHERE "triggerEventNotification" IS NOT NULL)",
};

// Extended result codes keep the primary code in the low byte, so the mask lets one case cover a
// whole family: SQLITE_IOERR_WRITE is 778, and 778 & 0xff is 10, SQLITE_IOERR.
DataControllerError kindFor(int resultCode, int systemErrno) {
  switch (resultCode & 0xff) {
    case SQLITE_NOTADB:
      return DataControllerError::notADatabase;
    case SQLITE_FULL:
      return DataControllerError::diskFull;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
      return DataControllerError::readOnly;
    case SQLITE_CORRUPT:
      return DataControllerError::corrupt;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return DataControllerError::busy;
    case SQLITE_IOERR:
      // SQLITE_IOERR alone does not tell a full disk from a write refusal, so here the operating
      // system's errno decides. The other codes ignore it.
      if (systemErrno == ENOSPC || systemErrno == EFBIG || systemErrno == EDQUOT) {
        return DataControllerError::diskFull;
      }
      if (systemErrno == EROFS || systemErrno == EACCES || systemErrno == EPERM) {
        return DataControllerError::readOnly;
      }
      return DataControllerError::ioError;
    default:
      return DataControllerError::ioError;
  }
}

// Creates the file with mode 0600 when missing and brings an existing one to 0600.
std::expected<void, Error> prepareFile(const std::filesystem::path& file) {
  // No O_TRUNC, so an existing store keeps its content. SqliteStore::open calls this before SQLite
  // opens the file, because closing any descriptor of a file drops the POSIX locks this process
  // holds on it.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int failure = errno;
    // With O_CREAT a missing file is no error, so ENOENT means that a parent folder is missing.
    const auto kind = failure == ENOENT || failure == ENOTDIR  ? DataControllerError::noDirectory
                      : failure == ENOSPC || failure == EDQUOT ? DataControllerError::diskFull
                                                               : DataControllerError::readOnly;
    return std::unexpected(
        makeError(kind, "cannot open " + file.string() + ": " + std::strerror(failure)));
  }
  // The mode given to open counts only when the file is created, and the umask narrows it. fchmod
  // sets exactly 0600 in both cases.
  const int changed = ::fchmod(fd, 0600);
  ::close(fd);
  if (changed != 0) {
    return std::unexpected(
        makeError(DataControllerError::readOnly,
                  "cannot protect " + file.string() + ": " + std::strerror(errno)));
  }
  return {};
}

}  // namespace

SqliteStore::Statement::Statement(Statement&& other) noexcept
    : store_(other.store_), statement_(other.statement_) {
  // The moved-from handle must let go, or its destructor would reset the statement while the new
  // handle is using it.
  other.statement_ = nullptr;
}

SqliteStore::Statement::~Statement() {
  if (!statement_) return;
  // This resets but does not finalize, because the store keeps the statement for the next prepare
  // of the same text. The reset also ends the read or write the statement had open, so a handle
  // left alive can hold a lock. Clearing the bindings keeps old values out of the next use.
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

// Bind before the first step: SQLite refuses new bindings on a statement that has been stepped and
// not reset. A position that is never bound reads as NULL.
std::expected<void, Error> SqliteStore::Statement::bind(int position, const AttributeValue& value) {
  const int rc = std::visit(
      [&](const auto& v) -> int {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return sqlite3_bind_null(statement_, position);
        } else if constexpr (std::is_same_v<T, bool>) {
          return sqlite3_bind_int64(statement_, position, v ? 1 : 0);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          return sqlite3_bind_int64(statement_, position, v);
        } else if constexpr (std::is_same_v<T, double>) {
          return sqlite3_bind_double(statement_, position, v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          // SQLITE_TRANSIENT makes SQLite copy the bytes, so the value may go away before step. An
          // empty string is stored as empty text, not as NULL.
          return sqlite3_bind_text(statement_, position, v.data(), static_cast<int>(v.size()),
                                   SQLITE_TRANSIENT);
        } else if constexpr (std::is_same_v<T, Date>) {
          return sqlite3_bind_double(statement_, position, v.secondsSinceReferenceDate);
        } else if constexpr (std::is_same_v<T, Uuid>) {
          const std::string text = v.toString();
          // The copy is essential here, as the local text is destroyed when this branch returns.
          return sqlite3_bind_text(statement_, position, text.data(), static_cast<int>(text.size()),
                                   SQLITE_TRANSIENT);
        } else {
          return sqlite3_bind_blob(statement_, position, v.data(), static_cast<int>(v.size()),
                                   SQLITE_TRANSIENT);
        }
      },
      value);
  if (rc != SQLITE_OK) return std::unexpected(store_->errorFor(rc, "bind"));
  return {};
}

// For statements without rows, such as an INSERT, false is the success answer. Constraint failures
// and lock timeouts also surface here, as errors.
std::expected<bool, Error> SqliteStore::Statement::step() {
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return std::unexpected(store_->errorFor(rc, "step"));
}

int SqliteStore::Statement::columnCount() const {
  return sqlite3_column_count(statement_);
}

// The view points into memory owned by the statement, so copy the name if it has to outlive the
// handle.
std::string_view SqliteStore::Statement::columnName(int column) const {
  const char* name = sqlite3_column_name(statement_, column);
  return name ? std::string_view(name) : std::string_view();
}

// Ask this before reading the value: integer and real give 0 for NULL and text gives an empty
// string. The type is also no longer defined once a read has converted the column.
bool SqliteStore::Statement::isNull(int column) const {
  return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::int64_t SqliteStore::Statement::integer(int column) const {
  return sqlite3_column_int64(statement_, column);
}

double SqliteStore::Statement::real(int column) const {
  return sqlite3_column_double(statement_, column);
}

std::string SqliteStore::Statement::text(int column) const {
  // The order matters: sqlite3_column_text may convert the value to UTF-8, and
  // sqlite3_column_bytes then reports the size of that converted text. The result is copied
  // because SQLite's buffer lasts only until the next step or reset. Using the size keeps embedded
  // zero bytes.
  const auto* bytes = sqlite3_column_text(statement_, column);
  const int size = sqlite3_column_bytes(statement_, column);
  return bytes ? std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size))
               : std::string();
}

SqliteStore::SqliteStore(sqlite3* db, std::optional<std::filesystem::path> file)
    : db_(db), file_(std::move(file)) {}

SqliteStore::~SqliteStore() {
  // Finalizing comes first, because sqlite3_close_v2 keeps a connection open in the background for
  // as long as it has unfinalized statements.
  for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
  sqlite3_close_v2(db_);
}

// Call this right after the failing call, since both the errno and the message belong to the
// connection's most recent failure. The detail is added only when it says more than the generic
// text, as in "prepare: SQL logic error (no such table: X)". A null connection, which SQLite
// leaves when it cannot allocate one, gives the generic text alone.
Error SqliteStore::errorFor(int resultCode, std::string_view what) const {
  const int systemErrno = db_ ? sqlite3_system_errno(db_) : 0;
  std::string message = std::string(what) + ": " + sqlite3_errstr(resultCode);
  if (db_) {
    const char* detail = sqlite3_errmsg(db_);
    if (detail && std::string_view(detail) != sqlite3_errstr(resultCode)) {
      message += " (" + std::string(detail) + ")";
    }
  }
  return makeError(kindFor(resultCode, systemErrno), std::move(message));
}

std::expected<std::unique_ptr<SqliteStore>, Error> SqliteStore::open(
    const std::filesystem::path& file) {
  if (auto prepared = prepareFile(file); !prepared) return std::unexpected(prepared.error());
  sqlite3* db = nullptr;
  // SQLITE_OPEN_CREATE is left out because prepareFile has already made the file. NOMUTEX turns
  // off SQLite's own locking of the connection, so calls must not overlap.
  const int rc =
      sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  // The store takes the handle before rc is checked: SQLite usually returns a connection even when
  // opening fails, and it still has to be closed. The early returns below then close it through
  // the destructor.
  std::unique_ptr<SqliteStore> store(new SqliteStore(db, file));
  if (rc != SQLITE_OK) return std::unexpected(store->errorFor(rc, "open " + file.string()));
  if (auto ready = store->prepareSchema(); !ready) return std::unexpected(ready.error());
  return store;
}

std::expected<std::unique_ptr<SqliteStore>, Error> SqliteStore::openInMemory() {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(
      ":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  std::unique_ptr<SqliteStore> store(new SqliteStore(db, std::nullopt));
  if (rc != SQLITE_OK) return std::unexpected(store->errorFor(rc, "open in memory"));
  if (auto ready = store->prepareSchema(); !ready) return std::unexpected(ready.error());
  return store;
}

std::expected<void, Error> SqliteStore::prepareSchema() {
  // Set first, so that even the version read below waits up to 5000 ms for another connection's
  // lock before it reports busy.
  sqlite3_busy_timeout(db_, 5000);
  sqlite3_extended_result_codes(db_, 1);
  // The first read tells a file that is not a database from one that is.
  int current = 0;
  {
    auto version = prepare("PRAGMA user_version");
    if (!version) return std::unexpected(version.error());
    auto row = version->step();
    if (!row) return std::unexpected(row.error());
    current = static_cast<int>(version->integer(0));
  }  // the statement is reset here, ending its read
  if (current > kSchemaVersion) {
    return std::unexpected(makeError(DataControllerError::newerSchema,
                                     "the store has schema version " + std::to_string(current) +
                                         ", this release reads up to " +
                                         std::to_string(kSchemaVersion)));
  }
  // These run on every open, since synchronous and foreign_keys belong to the connection and not
  // to the file. They must come before the transaction: inside one, SQLite ignores foreign_keys
  // and cannot switch to WAL.
  for (const char* pragma :
       {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=ON"}) {
    if (auto done = execute(pragma); !done) return done;
  }
  if (current == kSchemaVersion) return {};
  // IMMEDIATE takes the write lock at once, so waiting for another writer happens here and not
  // halfway through the schema. SQLite's schema changes and user_version are transactional, so a
  // failure leaves the store at its former version.
  if (auto begun = beginImmediate(); !begun) return begun;
  // The error is passed by value, so it is complete before rollback makes further calls on the
  // connection.
  const auto fail = [&](Error error) -> std::expected<void, Error> {
    rollback();
    return std::unexpected(std::move(error));
  };
  // Versions apply in order; version 1 is the whole schema, later ones change it.
  if (current < 1) {
    for (const std::string& sql : tableStatements()) {
      if (auto done = execute(sql); !done) return fail(done.error());
    }
    // This follows the tables, because SQLite refuses a trigger or an index on a table that does
    // not exist. The delete rules chain: removing a pending event deletes the events it alone
    // owns, and each of those deletes fires the trigger that removes an application state no event
    // uses any more.
    for (const char* sql : kRulesAndIndexes) {
      if (auto done = execute(sql); !done) return fail(done.error());
    }
  }
  // A new file (version 0) runs both blocks, a version 1 store only this one, and a version 2
  // store has returned above. A further version needs its own block after this one and a higher
  // kSchemaVersion; the blocks already released must stay as they are, since existing stores have
  // run them.
  if (current < 2) {
    for (const char* sql : kVersion2) {
      if (auto done = execute(sql); !done) return fail(done.error());
    }
  }
  if (auto done = execute("PRAGMA user_version = " + std::to_string(kSchemaVersion)); !done) {
    return fail(done.error());
  }
  return commit();
}

// Handles for the same text share one sqlite3_stmt, so do not hold two at once: stepping or
// destroying one disturbs the other. Each new text stays in the map until the store closes, so
// pass changing values through bind and keep them out of the text. Only the first statement in the
// text is compiled.
std::expected<SqliteStore::Statement, Error> SqliteStore::prepare(const std::string& sql) {
  if (auto it = statements_.find(sql); it != statements_.end()) {
    return Statement(*this, it->second);
  }
  sqlite3_stmt* statement = nullptr;
  const int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()),
                                    SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
  if (rc != SQLITE_OK) return std::unexpected(errorFor(rc, "prepare"));
  statements_.emplace(sql, statement);
  return Statement(*this, statement);
}

std::expected<void, Error> SqliteStore::execute(const std::string& sql) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
  // The message is freed unread, because errorFor takes the same text from the connection.
  // sqlite3_free accepts null.
  sqlite3_free(message);
  if (rc != SQLITE_OK) return std::unexpected(errorFor(rc, "execute"));
  return {};
}

std::expected<void, Error> SqliteStore::run(const std::string& sql) {
  auto statement = prepare(sql);
  if (!statement) return std::unexpected(statement.error());
  // One step completes a statement without rows. The handle resets it on return, so the next BEGIN
  // or COMMIT can reuse it.
  if (auto done = statement->step(); !done) return std::unexpected(done.error());
  return {};
}

// SQLite turns autocommit off between BEGIN and the COMMIT or ROLLBACK that ends the transaction.
bool SqliteStore::inTransaction() const {
  return sqlite3_get_autocommit(db_) == 0;
}

void SqliteStore::rollback() {
  // SQLite may already have rolled back by itself after errors such as a full disk, and ROLLBACK
  // would then fail for want of a transaction.
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

std::int64_t SqliteStore::lastInsertRowId() const {
  return sqlite3_last_insert_rowid(db_);
}

std::expected<void, Error> SqliteStore::copyTo(const std::filesystem::path& target) {
  // The copy gets the store's protection before any byte is written into it.
  if (auto prepared = prepareFile(target); !prepared) return std::unexpected(prepared.error());
  // VACUUM INTO accepts an existing file only when it is empty, which is what prepareFile leaves
  // for a new target. A target that already has content is not truncated, so the step fails and
  // its data stays. SQLite also refuses VACUUM inside a transaction, so call this outside one.
  auto statement = prepare("VACUUM INTO ?");
  if (!statement) return std::unexpected(statement.error());
  if (auto bound = statement->bind(1, target.string()); !bound) return bound;
  if (auto done = statement->step(); !done) return std::unexpected(done.error());
  return {};
}

}  // namespace zanthe
