/*
 * Translates fetch requests into SQL, rebuilds object graphs from the rows, and writes a context's
 * pending work back in dependency order. A fetch goes from whereClause through loadRows, which
 * calls itself and loadByKey to follow relationships, and then folds in the pending lists in
 * memory. Three collections carry the state: registered_ maps a table and key to its one live
 * object, while inserted_ and deleted_ queue work for save. A row id on an object is the mark that
 * it is stored, so save hands them out while inserting and takes them back on failure. Calls that
 * touch the database first resolve the store through the slot and then join a transaction that is
 * already open, or start their own where they need one.
 */
#include "persistence/store/SqliteObjectContext.hpp"

#include <algorithm>
#include <functional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "persistence/DataControllerError.hpp"

namespace zanthe {
namespace {

// Each result is spliced directly into SQL text, so it must stay a fixed operator and never come
// from data. The final return covers a value outside the enumerators.
std::string_view symbol(Predicate::Operator op) {
  switch (op) {
    case Predicate::Operator::equal:
      return "=";
    case Predicate::Operator::notEqual:
      return "<>";
    case Predicate::Operator::less:
      return "<";
    case Predicate::Operator::lessOrEqual:
      return "<=";
    case Predicate::Operator::greater:
      return ">";
    case Predicate::Operator::greaterOrEqual:
      return ">=";
  }
  return "=";
}

// The predicate as an SQL condition with `?` for every value. Under a negation comparisons are
// wrapped so that a null column gives false, not NULL (which NOT would keep NULL), as in
// Predicate::evaluate.
std::expected<std::string, Error> conditionFor(const Predicate& predicate,
                                               const EntityDescription& entity,
                                               std::vector<AttributeValue>& parameters,
                                               bool negated) {
  // Values are appended to `parameters` in the order their `?` appear in the text, left to right.
  // Callers bind by position, so any new branch must append its text and its values in the same
  // order.
  return std::visit(
      [&](const auto& node) -> std::expected<std::string, Error> {
        using T = std::decay_t<decltype(node)>;
        if constexpr (std::is_same_v<T, Predicate::Comparison>) {
          if (!entity.attribute(node.key)) {
            return std::unexpected(
                makeError(DataControllerError::unknownName,
                          std::string(entity.name) + " has no attribute " + node.key));
          }
          const std::string column = sqlIdentifier(node.key);
          // SQL comparisons with NULL give NULL, so a null value needs IS NULL or IS NOT NULL and
          // takes no parameter. An ordering against null matches nothing, hence the constant 0,
          // which a surrounding NOT turns into 1.
          if (std::holds_alternative<std::monostate>(node.value)) {
            switch (node.op) {
              case Predicate::Operator::equal:
                return column + " IS NULL";
              case Predicate::Operator::notEqual:
                return column + " IS NOT NULL";
              default:
                return std::string("0");
            }
          }
          parameters.push_back(node.value);
          // A null column counts as different from a real value. The IS NULL arm makes the whole
          // condition 1 for such a row, so it never yields NULL and needs no wrapping under a
          // negation.
          if (node.op == Predicate::Operator::notEqual) {
            return "(" + column + " IS NULL OR " + column + " <> ?)";
          }
          std::string comparison = column + " " + std::string(symbol(node.op)) + " ?";
          // For a null column, `NOT (x < ?)` would be NULL and drop the row; with COALESCE it is
          // NOT (0), which keeps it. Under an even number of negations the bare comparison is
          // enough, because a NULL that reaches WHERE rejects the row just as false does.
          if (negated) return "COALESCE(" + comparison + ", 0)";
          return comparison;
        } else if constexpr (std::is_same_v<T, Predicate::Combination>) {
          const bool conjunction = node.kind == Predicate::Compound::conjunction;
          // With no operands the result is the neutral element: an empty AND accepts each row and
          // an empty OR accepts none. Emitting "()" instead would be a syntax error.
          if (node.operands.empty()) return std::string(conjunction ? "1" : "0");
          std::string text = "(";
          for (std::size_t i = 0; i < node.operands.size(); ++i) {
            if (i > 0) text += conjunction ? " AND " : " OR ";
            auto part = conditionFor(node.operands[i], entity, parameters, negated);
            if (!part) return part;
            text += *part;
          }
          return text + ")";
        } else {
          // Flipping `negated` instead of setting it keeps track of the parity: inside NOT (NOT
          // (x)) the comparison is built plain again. The node must hold an operand, since front()
          // is taken unchecked.
          auto inner = conditionFor(node.operand.front(), entity, parameters, !negated);
          if (!inner) return inner;
          return "NOT (" + *inner + ")";
        }
      },
      predicate.node());
}

// Reads a column by the attribute's declared kind, not by the type SQLite holds for it. Null is
// tested first, because SQLite's typed reads turn NULL into 0 or empty text and the difference
// would be lost.
AttributeValue columnValue(const SqliteStore::Statement& row, int column, AttributeKind kind) {
  if (row.isNull(column)) return {};
  switch (kind) {
    case AttributeKind::string:
    case AttributeKind::transformable:
      return row.text(column);
    case AttributeKind::date:
      return Date{row.real(column)};
    case AttributeKind::integer16:
      return row.integer(column);
    case AttributeKind::decimal:
    case AttributeKind::floatingPoint:
    case AttributeKind::doublePrecision:
      return row.real(column);
  }
  return {};
}

// In-memory counterpart of the ORDER BY that execute builds. A tie or an incomparable pair moves
// on to the next key: with (zone ascending, date descending), (1, 5) against (1, 9) ties on zone,
// then 5 is not greater than 9, so the result is false and the second object goes first. Full ties
// return false, as a sort comparator must.
bool sortsBefore(const ManagedObject& a, const ManagedObject& b,
                 const std::vector<SortDescriptor>& sorts) {
  for (const SortDescriptor& sort : sorts) {
    const auto o = compareAttributeValues(a.attributeValue(sort.key), b.attributeValue(sort.key));
    if (!o || *o == std::partial_ordering::equivalent) continue;
    return sort.ascending ? *o == std::partial_ordering::less
                          : *o == std::partial_ordering::greater;
  }
  return false;
}

// A set for quick identity checks. It holds bare pointers and owns nothing, so it is valid only
// while the objects are kept alive elsewhere.
std::unordered_set<const StoredObject*> addressesOf(
    const std::vector<std::shared_ptr<StoredObject>>& objects) {
  std::unordered_set<const StoredObject*> addresses;
  addresses.reserve(objects.size());
  for (const auto& object : objects) addresses.insert(object.get());
  return addresses;
}

// Applies to unsaved objects the same kind test that whereClause puts into SQL, so a request
// covers the same kinds in memory and in the store.
bool isStoredAs(const EntityDescription& requested, std::string_view kind) {
  return std::ranges::find(requested.storedKinds, kind) != requested.storedKinds.end();
}

// " WHERE ..." selecting the rows of `e` (its own kinds in a shared table) that match `predicate`,
// with `?` for every value appended to `parameters`.
std::expected<std::string, Error> whereClause(const EntityDescription& e,
                                              const std::optional<Predicate>& predicate,
                                              std::vector<AttributeValue>& parameters) {
  // Starting from a condition that is true lets each further one be added with AND, whether or not
  // another came before. A shared table with two kinds and a predicate gives ` WHERE 1 AND
  // "entity" IN (?, ?) AND ...`, with the kinds bound first.
  std::string sql = " WHERE 1";
  if (e.sharesTable()) {
    sql += " AND \"entity\" IN (";
    for (std::size_t i = 0; i < e.storedKinds.size(); ++i) {
      sql += i > 0 ? ", ?" : "?";
      parameters.emplace_back(std::string(e.storedKinds[i]));
    }
    sql += ")";
  }
  if (predicate) {
    auto condition = conditionFor(*predicate, e, parameters, false);
    if (!condition) return std::unexpected(condition.error());
    // No extra parentheses are needed: conditionFor already brackets combinations and the OR of a
    // not-equal, so an OR cannot escape and bypass the kind filter.
    sql += " AND " + *condition;
  }
  return sql;
}

}  // namespace

// A row copied out of the statement, so that loadRows can finish reading before it follows
// relationships. The names are views into the model's descriptions, not into SQLite's column
// names, which do not outlive the statement.
struct SqliteObjectContext::LoadedRow {
  std::int64_t key = 0;
  const EntityDescription* kind = nullptr;
  std::vector<std::pair<std::string_view, AttributeValue>> values;
  // Keys of the targets, not yet resolved to objects. A null reference has no entry here.
  std::vector<std::pair<std::string_view, std::int64_t>> toOne;
};

// The clock is kept by reference and must outlive the context. The slot is shared, so a store put
// into it later is seen by this context too.
SqliteObjectContext::SqliteObjectContext(std::shared_ptr<StoreSlot> slot,
                                         std::shared_ptr<Executor> queue, const Clock& clock)
    : slot_(std::move(slot)), queue_(std::move(queue)), clock_(clock) {}

// The slot keeps ownership and its store can be replaced, so the pointer is looked up for each
// operation and must not be kept between them. When opening failed, that original error is what
// callers receive.
std::expected<SqliteStore*, Error> SqliteObjectContext::store() const {
  if (slot_->store) return slot_->store.get();
  return std::unexpected(slot_->loadError.value_or(
      makeError(DataControllerError::storeNotLoaded, "the store is not open")));
}

// Works in two passes: copy the rows out, then turn them into objects and load what they refer to.
// The statement must select `pk`, since rows are identified by it, and results keep the
// statement's order.
std::expected<std::vector<std::shared_ptr<StoredObject>>, Error> SqliteObjectContext::loadRows(
    SqliteStore& store, const EntityDescription& table, const std::string& sql,
    const std::vector<AttributeValue>& parameters) {
  const ObjectModel& model = ObjectModel::shared();
  std::vector<LoadedRow> rows;
  {
    // The enclosing block ends the statement before any relationship is followed. Otherwise each
    // level of recursion would keep its own cursor open while running further queries.
    auto statement = store.prepare(sql);
    if (!statement) return std::unexpected(statement.error());
    // SQLite numbers parameters from 1, so parameters[0] is bound at index 1.
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      if (auto bound = statement->bind(static_cast<int>(i + 1), parameters[i]); !bound) {
        return std::unexpected(bound.error());
      }
    }
    while (true) {
      auto more = statement->step();
      if (!more) return std::unexpected(more.error());
      if (!*more) break;
      LoadedRow row;
      row.kind = &table;
      const int columns = statement->columnCount();
      // The kind has to be known before attributes can be decoded, as it decides which columns
      // mean what. A separate first pass over the columns makes this independent of their order in
      // the table.
      for (int c = 0; c < columns; ++c) {
        const std::string_view name = statement->columnName(c);
        if (name == "pk") {
          row.key = statement->integer(c);
        } else if (name == "entity") {
          const EntityDescription* kind = model.entity(statement->text(c));
          // A kind from another table would describe columns this row does not have. One such row
          // fails the whole load instead of being skipped.
          if (!kind || kind->table != table.table) {
            return std::unexpected(
                makeError(DataControllerError::decodingFailed,
                          "row of " + std::string(table.table) + " names an unknown kind"));
          }
          row.kind = kind;
        }
      }
      for (int c = 0; c < columns; ++c) {
        const std::string_view name = statement->columnName(c);
        // Columns that are neither an attribute nor a to-one of the row's kind, such as the
        // position in an owner's list, fall through and are ignored.
        if (const AttributeDescription* a = row.kind->attribute(name)) {
          row.values.emplace_back(a->name, columnValue(*statement, c, a->kind));
        } else if (const ToOneDescription* r = row.kind->toOneRelation(name)) {
          if (!statement->isNull(c)) row.toOne.emplace_back(r->name, statement->integer(c));
        }
      }
      rows.push_back(std::move(row));
    }
  }
  std::vector<std::shared_ptr<StoredObject>> objects;
  objects.reserve(rows.size());
  for (LoadedRow& row : rows) {
    // Keyed by table, not by entity name, because kinds that share a table also share its key
    // sequence.
    const auto registeredKey = std::make_pair(row.kind->table, row.key);
    // Looked up inside the loop, since loading the relationships of an earlier row may already
    // have registered this one. Returning the held object keeps its unsaved edits and gives
    // callers one object per row.
    if (auto it = registered_.find(registeredKey); it != registered_.end()) {
      objects.push_back(it->second);  // what this context holds wins over the store
      continue;
    }
    auto object = makeStoredObject(*row.kind);
    object->setRowId(row.key);
    for (auto& [name, value] : row.values) object->loadAttribute(name, std::move(value));
    // Registering before following relationships is what ends cycles. If row 7 has a member that
    // points back to 7, the member's lookup finds the half-filled object here; registered later,
    // the two would load each other without end.
    registered_.emplace(registeredKey, object);
    for (const auto& [relation, key] : row.toOne) {
      auto target = loadByKey(store, row.kind->toOneRelation(relation)->target, key);
      if (!target) return std::unexpected(target.error());
      object->loadToOne(relation, *target);
    }
    // Members are loaded eagerly, so one fetched row brings in the whole graph it reaches. The
    // position column restores the order of the list.
    for (const OrderedToManyDescription& relation : row.kind->toMany) {
      const EntityDescription* target = model.entity(relation.target);
      auto members = loadRows(store, *target,
                              "SELECT * FROM " + sqlIdentifier(target->table) + " WHERE " +
                                  sqlIdentifier(relation.ownerColumn) + " = ? ORDER BY " +
                                  sqlIdentifier(relation.positionColumn),
                              {AttributeValue(row.key)});
      if (!members) return std::unexpected(members.error());
      object->loadToMany(relation.name, std::move(*members));
    }
    objects.push_back(std::move(object));
  }
  return objects;
}

// Goes through registered_ first, which saves a query and lets loadRows close cycles. A null
// pointer is a successful result meaning that no such row exists; errors travel separately.
std::expected<std::shared_ptr<StoredObject>, Error> SqliteObjectContext::loadByKey(
    SqliteStore& store, std::string_view entityName, std::int64_t key) {
  const EntityDescription* entity = ObjectModel::shared().entity(entityName);
  if (auto it = registered_.find({entity->table, key}); it != registered_.end()) return it->second;
  auto rows = loadRows(store, *entity,
                       "SELECT * FROM " + sqlIdentifier(entity->table) + " WHERE \"pk\" = ?",
                       {AttributeValue(key)});
  if (!rows) return std::unexpected(rows.error());
  if (rows->empty()) return nullptr;  // a dangling reference reads as no target
  return rows->front();
}

std::expected<std::vector<std::shared_ptr<ManagedObject>>, Error> SqliteObjectContext::execute(
    const FetchRequest& request) {
  auto entity = ObjectModel::shared().requireEntity(request.entityName);
  if (!entity) return std::unexpected(entity.error());
  const EntityDescription& e = **entity;
  // Sort keys become column names in the SQL and are also read from objects in memory, so unknown
  // ones are refused before anything runs. Predicate keys get the same check in conditionFor.
  for (const SortDescriptor& sort : request.sortDescriptors) {
    if (!e.attribute(sort.key)) {
      return std::unexpected(makeError(DataControllerError::unknownName,
                                       std::string(e.name) + " has no attribute " + sort.key));
    }
  }
  auto opened = store();
  if (!opened) return std::unexpected(opened.error());

  std::vector<AttributeValue> parameters;
  auto where = whereClause(e, request.predicate, parameters);
  if (!where) return std::unexpected(where.error());
  std::string sql = "SELECT * FROM " + sqlIdentifier(e.table) + *where;
  // True when the rows alone may not be the answer: something is queued for deletion, or an
  // unsaved object is of a requested kind. It decides who applies the limit and whether a second
  // sort is needed.
  const bool merges = !deleted_.empty() || std::ranges::any_of(inserted_, [&](const auto& o) {
    return isStoredAs(e, o->entityName());
  });
  if (!request.sortDescriptors.empty()) {
    sql += " ORDER BY ";
    for (std::size_t i = 0; i < request.sortDescriptors.size(); ++i) {
      if (i > 0) sql += ", ";
      sql += sqlIdentifier(request.sortDescriptors[i].key) +
             (request.sortDescriptors[i].ascending ? " ASC" : " DESC");
    }
  }
  // With pending work the limit must wait until after the merge. For a limit of 2 over rows A, B,
  // C with A deleted here, LIMIT 2 would read A and B and leave only B, while reading all of them
  // gives B and C.
  if (request.fetchLimit && !merges) {
    sql += " LIMIT ?";
    parameters.emplace_back(static_cast<std::int64_t>(*request.fetchLimit));
  }
  // One read transaction for the rows and everything they reach (unless an operation's
  // transaction is open already): one lock, one state of the store.
  SqliteStore& db = **opened;
  // SQLite transactions do not nest, so one is begun only when none is open, and only its opener
  // may end it.
  const bool ownsRead = !db.inTransaction();
  if (ownsRead) {
    if (auto begun = db.beginDeferred(); !begun) return std::unexpected(begun.error());
  }
  auto rows = loadRows(db, e, sql, parameters);
  if (ownsRead) {
    if (!rows) {
      db.rollback();
    } else if (auto ended = db.commit(); !ended) {
      db.rollback();
      return std::unexpected(ended.error());
    }
  }
  if (!rows) return std::unexpected(rows.error());

  std::vector<std::shared_ptr<ManagedObject>> result;
  for (auto& object : *rows) {
    // Pointer comparison is enough, because loadRows hands back the registered object for a row
    // this context already holds.
    if (std::ranges::find(deleted_, object) != deleted_.end()) continue;
    result.push_back(std::move(object));
  }
  if (merges) {
    for (const auto& object : inserted_) {
      if (!isStoredAs(e, object->entityName())) continue;
      // The predicate runs in memory here and as SQL for stored rows, so evaluate and conditionFor
      // have to agree, above all on nulls.
      if (request.predicate && !request.predicate->evaluate(*object)) continue;
      result.push_back(object);
    }
    if (!request.sortDescriptors.empty()) {
      // Stored rows come first in `result`, and a stable sort leaves them ahead of unsaved objects
      // with equal keys. Without sort descriptors the unsaved objects simply follow the rows.
      std::ranges::stable_sort(result, [&](const auto& a, const auto& b) {
        return sortsBefore(*a, *b, request.sortDescriptors);
      });
    }
    if (request.fetchLimit && result.size() > *request.fetchLimit) {
      result.resize(*request.fetchLimit);
    }
  }
  return result;
}

// The new object has no row id and is not in registered_ until save writes it. Until then
// inserted_ is what makes fetches see it.
std::expected<std::shared_ptr<ManagedObject>, Error> SqliteObjectContext::insertNewObject(
    std::string_view entityName) {
  auto entity = ObjectModel::shared().requireEntity(entityName);
  if (!entity) return std::unexpected(entity.error());
  if (*entity && (*entity)->name == "TriggerEventAbstract") {
    return std::unexpected(makeError(DataControllerError::unknownName,
                                     "TriggerEventAbstract is abstract; insert one of its kinds"));
  }
  auto object = makeStoredObject(**entity);
  inserted_.push_back(object);
  return object;
}

// Objects of another implementation, objects already stored and objects already queued are
// silently ignored, so repeated calls do no harm. An object with a row id needs no insert, only
// its changes saved.
void SqliteObjectContext::insert(std::shared_ptr<ManagedObject> object) {
  auto stored = std::dynamic_pointer_cast<StoredObject>(std::move(object));
  if (!stored || stored->rowId()) return;
  if (std::ranges::find(inserted_, stored) != inserted_.end()) return;
  inserted_.push_back(std::move(stored));
}

void SqliteObjectContext::deleteObject(const std::shared_ptr<ManagedObject>& object) {
  auto stored = std::dynamic_pointer_cast<StoredObject>(object);
  if (!stored) return;
  // An object that was never stored has no row to remove, so taking it off the queue undoes the
  // insert completely.
  if (auto it = std::ranges::find(inserted_, stored); it != inserted_.end()) {
    inserted_.erase(it);
  } else if (stored->rowId() && std::ranges::find(deleted_, stored) == deleted_.end()) {
    deleted_.push_back(std::move(stored));
  }
}

// Edits are not queued anywhere; they are found by asking each registered object. The cost
// therefore grows with the number of objects loaded.
bool SqliteObjectContext::hasChanges() const {
  if (!inserted_.empty() || !deleted_.empty()) return true;
  return std::ranges::any_of(registered_,
                             [](const auto& entry) { return entry.second->hasChangedValues(); });
}

std::expected<void, Error> SqliteObjectContext::save() {
  if (!hasChanges()) return {};
  auto opened = store();
  if (!opened) return std::unexpected(opened.error());
  SqliteStore& db = **opened;

  // Objects to insert: the inserted ones, then every unsaved object they or changed objects
  // reach through their relationships.
  std::vector<std::shared_ptr<StoredObject>> fresh;
  std::unordered_set<const StoredObject*> seen;
  const std::unordered_set<const StoredObject*> deleted = addressesOf(deleted_);
  // A worklist that seeds the walk with unsaved and changed objects. Saving a new event that
  // refers to a new zone, for example, starts with the event, adds the zone when the event is
  // visited, and puts both in `fresh`.
  std::vector<std::shared_ptr<StoredObject>> pending(inserted_.begin(), inserted_.end());
  for (const auto& [key, object] : registered_) {
    if (object->hasChangedValues()) pending.push_back(object);
  }
  for (std::size_t next = 0; next < pending.size(); ++next) {
    // The shared pointer is copied, because the push_back calls below may reallocate `pending` and
    // would leave a reference dangling.
    auto object = pending[next];
    // Objects can be reached by several paths or through a cycle; the first visit counts and the
    // rest are dropped, which also bounds the loop.
    if (!seen.insert(object.get()).second) continue;
    // The walk stops at a deleted object, so new objects reachable only through it are not
    // inserted.
    if (deleted.contains(object.get())) continue;
    // Stored objects are not inserted again but are still walked, as they may lead to new ones.
    if (!object->rowId()) fresh.push_back(object);
    for (const ToOneDescription& r : object->entity().toOne) {
      if (auto target = object->toOne(r.name)) pending.push_back(std::move(target));
    }
    for (const OrderedToManyDescription& r : object->entity().toMany) {
      for (auto& member : object->toMany(r.name)) pending.push_back(std::move(member));
    }
  }

  // Inside an operation's transaction the changes join it (and a failure ends it); else they
  // are a transaction of their own.
  const bool ownsWrite = !db.inTransaction();
  if (ownsWrite) {
    // An immediate transaction takes SQLite's write lock at the start, so a competing writer shows
    // up here, before any row has been written.
    if (auto begun = db.beginImmediate(); !begun) return begun;
  }
  if (auto written = writeChanges(db, fresh); !written) {
    db.rollback();
    // The row ids were given out by inserts that are now undone. Left in place they would make
    // these objects look stored, and a later save would update missing rows instead of inserting.
    // The queues are untouched, so the save can be tried again.
    for (const auto& object : fresh) object->setRowId(std::nullopt);
    return written;
  }
  if (ownsWrite) {
    if (auto committed = db.commit(); !committed) {
      db.rollback();
      for (const auto& object : fresh) object->setRowId(std::nullopt);
      return committed;
    }
  }

  // Remembered now because deleted_ is emptied before the answer is needed.
  const bool deletedRows = !deleted_.empty();
  for (const auto& object : fresh) {
    object->clearChanges();
    // Registration makes later fetches of these rows return the objects the caller already holds.
    registered_.emplace(std::make_pair(object->entity().table, *object->rowId()), object);
  }
  for (auto& [key, object] : registered_) object->clearChanges();
  inserted_.clear();
  deleted_.clear();
  // Deletions may have taken dependent rows with them; later fetches read the store afresh.
  if (deletedRows) registered_.clear();
  return {};
}

std::expected<void, Error> SqliteObjectContext::performTransaction(
    const std::function<std::expected<void, Error>()>& work) {
  auto opened = store();
  if (!opened) return std::unexpected(opened.error());
  SqliteStore& db = **opened;
  // A nested call just runs its work; commit and rollback are left to the outermost one, so an
  // inner success is not final until that commits.
  if (db.inTransaction()) return work();
  if (auto begun = db.beginImmediate(); !begun) return begun;
  auto done = work();
  if (!done) {
    db.rollback();
    return done;
  }
  if (auto committed = db.commit(); !committed) {
    db.rollback();
    return committed;
  }
  return {};
}

// Without an open transaction this single statement is its own, by SQLite's autocommit; inside
// performTransaction it is undone with the rest. The sort and limit of the request play no part.
std::expected<void, Error> SqliteObjectContext::deleteMatching(const FetchRequest& request) {
  auto entity = ObjectModel::shared().requireEntity(request.entityName);
  if (!entity) return std::unexpected(entity.error());
  auto opened = store();
  if (!opened) return std::unexpected(opened.error());
  std::vector<AttributeValue> parameters;
  auto where = whereClause(**entity, request.predicate, parameters);
  if (!where) return std::unexpected(where.error());
  auto statement = (*opened)->prepare("DELETE FROM " + sqlIdentifier((*entity)->table) + *where);
  if (!statement) return std::unexpected(statement.error());
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (auto bound = statement->bind(static_cast<int>(i + 1), parameters[i]); !bound) {
      return bound;
    }
  }
  // A DELETE returns no rows, so one step runs it to the end.
  if (auto done = statement->step(); !done) return std::unexpected(done.error());
  // The delete rules may have taken rows this context holds; later fetches read afresh.
  registered_.clear();
  return {};
}

// Inserts first, then updates, then deletions. The caller must have a transaction open and must
// roll back on error, since this returns at the first failure with earlier statements already run
// and row ids already assigned to some of `fresh`.
std::expected<void, Error> SqliteObjectContext::writeChanges(
    SqliteStore& db, const std::vector<std::shared_ptr<StoredObject>>& fresh) {
  // Prepares, binds and runs one statement that returns no rows. The statement is finished when
  // the lambda returns, before the next one starts.
  const auto run =
      [&](const std::string& sql,
          const std::vector<AttributeValue>& parameters) -> std::expected<void, Error> {
    auto statement = db.prepare(sql);
    if (!statement) return std::unexpected(statement.error());
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      if (auto bound = statement->bind(static_cast<int>(i + 1), parameters[i]); !bound) {
        return bound;
      }
    }
    auto done = statement->step();
    if (!done) return std::unexpected(done.error());
    return {};
  };

  // Where each fresh object stands in an ordered relationship of a fresh owner.
  struct Placement {
    const OrderedToManyDescription* relation;
    const StoredObject* owner;
    // Zero-based index in the owner's full list, counting members that are already stored.
    std::int64_t position;
  };
  const std::unordered_set<const StoredObject*> freshObjects = addressesOf(fresh);
  std::unordered_map<const StoredObject*, std::vector<Placement>> placements;
  for (const auto& owner : fresh) {
    for (const OrderedToManyDescription& m : owner->entity().toMany) {
      if (!owner->changedValues().contains(m.name)) continue;
      const auto members = owner->toMany(m.name);
      for (std::size_t i = 0; i < members.size(); ++i) {
        // Stored members are skipped but still use up their index. For the list [stored S, new F],
        // F is placed at 1 here and S is moved to 0 by the update pass.
        if (!freshObjects.contains(members[i].get())) continue;
        placements[members[i].get()].push_back({&m, owner.get(), static_cast<std::int64_t>(i)});
      }
    }
  }
  // Rows in an order that puts a row after the rows it refers to and after its owners, so that
  // its insert names their keys at once and the row is written once. What a cycle leaves unnamed
  // is set afterwards, like the relationships of rows stored before.
  std::vector<StoredObject*> order;
  order.reserve(fresh.size());
  std::unordered_set<const StoredObject*> visited;
  const std::function<void(StoredObject*)> visit = [&](StoredObject* object) {
    // Marking before descending ends cycles. An object met again on the way down is not in `order`
    // yet, so it has no row id when the other is inserted, and that link is left to the update
    // pass.
    if (!visited.insert(object).second) return;
    for (const ToOneDescription& r : object->entity().toOne) {
      if (auto target = object->toOne(r.name); target && freshObjects.contains(target.get())) {
        visit(target.get());
      }
    }
    if (const auto it = placements.find(object); it != placements.end()) {
      for (const Placement& p : it->second) visit(const_cast<StoredObject*>(p.owner));
    }
    // Appended only after its targets and owners. If new N lists A and B, and A refers to Z, then
    // starting from A gives Z, N, A, B.
    order.push_back(object);
  };
  for (const auto& object : fresh) visit(object.get());

  // (object, column, owner) of every relationship the inserts wrote.
  std::set<std::tuple<const StoredObject*, std::string_view, const StoredObject*>> written;
  // Read once, so all objects dated by one save carry the same moment.
  const Date now = clock_.now();
  for (StoredObject* object : order) {
    const EntityDescription& e = object->entity();
    // Set before the attributes are collected below, so the date goes into the same INSERT. A date
    // the caller has already given is kept.
    if (e.attribute(kCreationDateAttribute) &&
        std::holds_alternative<std::monostate>(object->attributeValue(kCreationDateAttribute))) {
      object->setAttributeValue(kCreationDateAttribute, now);
    }
    // `columns`, `values` and `parameters` must grow together. The NULL key lets SQLite choose
    // one, as in `INSERT INTO t ("pk", "entity", "a") VALUES (NULL, ?, ?)` with two parameters.
    std::string columns = "\"pk\"";
    std::string values = "NULL";
    std::vector<AttributeValue> parameters;
    if (e.sharesTable()) {
      columns += ", \"entity\"";
      values += ", ?";
      parameters.emplace_back(std::string(e.name));
    }
    for (const AttributeDescription& a : e.attributes) {
      AttributeValue value = object->attributeValue(a.name);
      if (std::holds_alternative<std::monostate>(value)) continue;
      columns += ", " + sqlIdentifier(a.name);
      values += ", ?";
      parameters.push_back(std::move(value));
    }
    // A to-one and an owner's list may use the same column, and this lets each be named only once.
    // The to-one goes first; the placement is then not recorded in `written`, so the update pass
    // still stores the position.
    std::set<std::string_view> relationColumns;
    for (const ToOneDescription& r : e.toOne) {
      auto target = object->toOne(r.name);
      // A target without a row id is part of a cycle or is not being stored; the update pass deals
      // with it once the inserts are done.
      if (!target || !target->rowId() || !object->changedValues().contains(r.name)) continue;
      if (!relationColumns.insert(r.name).second) continue;
      columns += ", " + sqlIdentifier(r.name);
      values += ", ?";
      parameters.emplace_back(*target->rowId());
      written.emplace(object, r.name, nullptr);
    }
    if (const auto it = placements.find(object); it != placements.end()) {
      for (const Placement& p : it->second) {
        if (!p.owner->rowId() || !relationColumns.insert(p.relation->ownerColumn).second) continue;
        columns += ", " + sqlIdentifier(p.relation->ownerColumn) + ", " +
                   sqlIdentifier(p.relation->positionColumn);
        values += ", ?, ?";
        parameters.emplace_back(*p.owner->rowId());
        parameters.emplace_back(p.position);
        written.emplace(object, p.relation->ownerColumn, p.owner);
      }
    }
    if (auto inserted = run(
            "INSERT INTO " + sqlIdentifier(e.table) + " (" + columns + ") VALUES (" + values + ")",
            parameters);
        !inserted) {
      return inserted;
    }
    // Assigned at once, because rows later in `order` name this key in their own inserts.
    object->setRowId(db.lastInsertRowId());
  }

  // New objects go through the update pass as well, for the links their inserts could not name
  // yet. Changes to objects about to be deleted are not written.
  std::vector<std::shared_ptr<StoredObject>> changed = fresh;
  const std::unordered_set<const StoredObject*> deleted = addressesOf(deleted_);
  for (const auto& [key, object] : registered_) {
    if (object->hasChangedValues() && !deleted.contains(object.get())) changed.push_back(object);
  }
  const ObjectModel& model = ObjectModel::shared();
  for (const auto& object : changed) {
    const EntityDescription& e = object->entity();
    const bool isFresh = freshObjects.contains(object.get());
    std::string assignments;
    std::vector<AttributeValue> parameters;
    for (const std::string& name : object->changedValues()) {
      if (const AttributeDescription* a = e.attribute(name)) {
        if (isFresh) continue;  // written by the insert
        assignments += (assignments.empty() ? "" : ", ") + sqlIdentifier(a->name) + " = ?";
        parameters.push_back(object->attributeValue(a->name));
      } else if (const ToOneDescription* r = e.toOneRelation(name)) {
        // The null owner marks a to-one in `written`; entries for list membership carry the
        // owner's address.
        if (written.contains({object.get(), r->name, nullptr})) continue;
        auto target = object->toOne(r->name);
        assignments += (assignments.empty() ? "" : ", ") + sqlIdentifier(r->name) + " = ?";
        // A cleared relationship, or a target that has no row, is stored as NULL.
        parameters.push_back(target && target->rowId() ? AttributeValue(*target->rowId())
                                                       : AttributeValue{});
      } else if (const OrderedToManyDescription* m = e.toManyRelation(name)) {
        const EntityDescription* target = model.entity(m->target);
        // List membership lives in the members' rows, so a changed list updates those and not the
        // owner. Positions are rewritten for the whole list, because one insertion or move can
        // shift all that follow.
        const auto members = object->toMany(m->name);
        for (std::size_t i = 0; i < members.size(); ++i) {
          if (!members[i]->rowId()) continue;  // deleted in this context
          if (written.contains({members[i].get(), m->ownerColumn, object.get()})) continue;
          if (auto placed = run(
                  "UPDATE " + sqlIdentifier(target->table) + " SET " +
                      sqlIdentifier(m->ownerColumn) + " = ?, " + sqlIdentifier(m->positionColumn) +
                      " = ? WHERE \"pk\" = ?",
                  {AttributeValue(*object->rowId()), AttributeValue(static_cast<std::int64_t>(i)),
                   AttributeValue(*members[i]->rowId())});
              !placed) {
            return placed;
          }
        }
      }
    }
    // Reached with nothing to assign when only lists changed, or when the insert already wrote it
    // all; an UPDATE with an empty SET would not parse.
    if (assignments.empty()) continue;
    // The key is bound last, to match the `?` of the WHERE clause after those of the assignments.
    parameters.emplace_back(*object->rowId());
    if (auto updated =
            run("UPDATE " + sqlIdentifier(e.table) + " SET " + assignments + " WHERE \"pk\" = ?",
                parameters);
        !updated) {
      return updated;
    }
  }

  // Deletions come last, so links changed in this save have already been moved off these rows when
  // their delete rules take effect. deleteObject queues only objects with a row id, which makes
  // the dereference below valid.
  for (const auto& object : deleted_) {
    if (auto removed =
            run("DELETE FROM " + sqlIdentifier(object->entity().table) + " WHERE \"pk\" = ?",
                {AttributeValue(*object->rowId())});
        !removed) {
      return removed;
    }
  }
  return {};
}

}  // namespace zanthe
