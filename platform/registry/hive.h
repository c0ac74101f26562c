#pragma once
// Private to the registry: the hive files and the SQLite connections that serve them.
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/error.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform::registry {

// Every statement the registry runs, prepared once per connection.
enum class Sql {
    KeyTime,
    Child,
    AddChild,
    Touch,
    ChildInfo,
    ChildAt,
    HasChild,
    DeleteTree,
    Value,
    SetValue,
    DeleteValue,
    ValueInfo,
    ValueAt,
    Begin,
    BeginRead,
    Commit,
    Rollback,
    Savepoint,
    Release,
    RollbackTo,
    Count_,
};

// One run of a prepared statement; reset and unbound when it goes out of scope.
class Query {
public:
    explicit Query(sqlite3_stmt* statement) : s_(statement) {}
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Query& bind(int index, int64_t value);
    Query& bind(int index, std::string_view text);
    Query& bindBlob(int index, std::span<const uint8_t> data);
    int step();  // SQLITE_ROW, SQLITE_DONE or an error
    // step() of a statement that answers no row: 0 or the host error.
    HostError run();

    int64_t integer(int column) const;
    std::string text(int column) const;
    std::span<const uint8_t> blob(int column) const;

private:
    sqlite3_stmt* s_;
};

// The host error for an SQLite result code.
HostError fromSqlite(int rc);

// One thread's connection to one hive file. Holds the statement cache and the
// depth of the running Transaction.
class Connection {
public:
    // Opens the file and readies it: busy timeout, rollback journal, schema (created
    // when a writable connection finds none; a reader finding none: kErrorFileNotFound; a
    // layout this build does not know: kErrorInvalidData).
    static HostError open(const std::filesystem::path& file, bool writable, std::unique_ptr<Connection>& out);
    Connection(sqlite3* db, bool writable, dev_t dev, ino_t ino) : db_(db), writable_(writable), dev_(dev), ino_(ino) {}
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool writable() const { return writable_; }
    bool inTransaction() const { return depth_ > 0; }
    // A number that names the state of the hive this connection sees: a fresh one at
    // the start of every transaction and at every change, unique in the process. Two
    // calls that see the same number see the same hive.
    uint64_t state() const { return state_; }
    bool sameFile(dev_t dev, ino_t ino) const { return dev == dev_ && ino == ino_; }
    // Forgets the handle without closing it: a forked child must not close what its
    // parent's connection uses (closing would drop the parent's POSIX locks).
    void abandon() { db_ = nullptr; }

    Query query(Sql which);
    int64_t lastInsertId() const;
    int changes() const;

    // Runs f as one atomic change: its own immediate transaction, or a savepoint of
    // the running one. f answers 0 or a host error; an error undoes what f did.
    template <class F>
    HostError write(F&& f) {
        if (!writable_) return kErrorAccessDenied;
        if (const HostError err = beginAtomic()) return err;
        newState();
        // The first change inside a read snapshot takes the write lock: it does not wait
        // for it, since a writer holding it may be waiting for this snapshot to end.
        const bool upgrading = readOnly_;
        if (upgrading) waitForLocks(false);
        const HostError err = f();
        if (upgrading) {
            waitForLocks(true);
            readOnly_ = static_cast<bool>(err);
        }
        const HostError result = endAtomic(err);
        newState();
        return result;
    }
    // Runs f in one read transaction, so that it sees one state of the hive.
    template <class F>
    HostError read(F&& f) {
        if (depth_ > 0) return f();
        if (const HostError err = query(Sql::BeginRead).run()) return err;
        newState();
        const HostError err = f();
        query(Sql::Commit).run();
        return err;
    }

    // Transaction: the outermost begins and ends the SQLite transaction; inner ones
    // join it, and one that ends without commit dooms the whole. beginRead opens a
    // deferred one (the shared lock at its first read; a write inside upgrades it),
    // which a read-only connection may hold too.
    HostError begin();
    HostError beginRead();
    HostError end(bool commit);

private:
    HostError beginAtomic();
    HostError endAtomic(HostError err);
    void waitForLocks(bool wait);
    void newState();

    sqlite3* db_;
    bool writable_;
    dev_t dev_;
    ino_t ino_;
    int depth_ = 0;
    bool doomed_ = false;
    bool readOnly_ = false;  // the running transaction is a read snapshot that has not written
    uint64_t state_ = 0;
    std::array<sqlite3_stmt*, size_t(Sql::Count_)> statements_{};
};

// One hive as the keys opened from it know it: which file, whose it is.
class HiveStore {
public:
    enum class Kind { Machine, User, UsersRoot };

    static std::shared_ptr<HiveStore> machine();
    static std::shared_ptr<HiveStore> user(const std::string& sid);
    static std::shared_ptr<HiveStore> usersRoot();

    Kind kind() const { return kind_; }
    const std::filesystem::path& file() const { return file_; }

    // This thread's connection to the hive, opened (and the file created where this
    // process may) on first use. write: the caller needs a writable one.
    HostError connect(bool write, Connection*& out) const;

    // The SIDs that have a hive, in case-insensitive order.
    static std::vector<std::string> sids();

    HiveStore(Kind kind, std::filesystem::path file, uid_t owner)
        : kind_(kind), file_(std::move(file)), owner_(owner) {}

private:
    HostError openFile(bool write, std::unique_ptr<Connection>& out) const;

    Kind kind_;
    std::filesystem::path file_;
    uid_t owner_;  // for a user hive: the uid its SID names
};

// A SID that may name a hive file: letters, digits and '-' only, so it cannot leave
// the users folder.
bool validSid(std::string_view sid);

}  // namespace platform::registry
