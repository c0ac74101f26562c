#include "platform/registry/hive.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>

#include "platform/core/fd.h"
#include "platform/core/machine.h"
#include "platform/core/user.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "platform/time/clock.h"

namespace platform::registry {

namespace {

// Long enough for another process's whole transaction; SQLite waits on the file lock.
constexpr int kBusyMillis = 10000;
constexpr int kSchemaVersion = 1;
constexpr unsigned kMachineHiveMode = 0644;  // others read the machine hive
constexpr unsigned kUserHiveMode = 0600;

// Names compare as COLLATE NOCASE does: ASCII letters folded to lower case, the same
// order as platform::compareNoCase, which the SID listing uses.
constexpr const char* kSchema = R"sql(
CREATE TABLE keys(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    parent INTEGER REFERENCES keys(id) ON DELETE CASCADE,
    name TEXT NOT NULL COLLATE NOCASE,
    last_write INTEGER NOT NULL,
    UNIQUE(parent, name));
CREATE TABLE vals(
    key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,
    name TEXT NOT NULL COLLATE NOCASE,
    type INTEGER NOT NULL,
    data BLOB NOT NULL,
    PRIMARY KEY(key, name)) WITHOUT ROWID;
INSERT INTO keys(id, parent, name, last_write) VALUES(1, NULL, '', 0);
PRAGMA user_version = 1;
)sql";

// AUTOINCREMENT keeps ids of deleted keys from coming back, so a stale handle can
// never reach a key created later.
constexpr std::array<const char*, size_t(Sql::Count_)> kSql = {
    "SELECT last_write FROM keys WHERE id = ?1",
    "SELECT id FROM keys WHERE parent = ?1 AND name = ?2",
    "INSERT INTO keys(parent, name, last_write) VALUES(?1, ?2, ?3)",
    "UPDATE keys SET last_write = ?2 WHERE id = ?1",
    "SELECT count(*), ifnull(max(length(name)), 0) FROM keys WHERE parent = ?1",
    "SELECT name, last_write FROM keys WHERE parent = ?1 ORDER BY name LIMIT 1 OFFSET ?2",
    "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1",
    "DELETE FROM keys WHERE id IN (WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL "
    "SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id) SELECT id FROM tree)",
    "SELECT type, data FROM vals WHERE key = ?1 AND name = ?2",
    "INSERT INTO vals(key, name, type, data) VALUES(?1, ?2, ?3, ?4) "
    "ON CONFLICT(key, name) DO UPDATE SET type = excluded.type, data = excluded.data",
    "DELETE FROM vals WHERE key = ?1 AND name = ?2",
    "SELECT count(*), ifnull(max(length(name)), 0), ifnull(max(length(data)), 0) FROM vals WHERE key = ?1",
    "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY name LIMIT 1 OFFSET ?2",
    "BEGIN IMMEDIATE",
    "BEGIN",
    "COMMIT",
    "ROLLBACK",
    "SAVEPOINT op",
    "RELEASE op",
    "ROLLBACK TO op",
};

std::filesystem::path registryFolder() { return machineFolder() / "registry"; }
std::filesystem::path usersFolder() { return registryFolder() / "users"; }

// registry/ and registry/users/ (0755): only an administrator's process makes files there.
HostError ensureRegistryFolders() { return ensureUserArea(usersFolder()); }

// Creates a file with exactly this mode, given to owner; one that already exists is left alone.
HostError createFile(const std::filesystem::path& file, unsigned mode, uid_t owner = ::geteuid()) {
    const UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fd) return errno == EEXIST ? kErrorSuccess : fromErrno(errno);
    if (::fchmod(fd.get(), mode) != 0 || (owner != ::geteuid() && ::fchown(fd.get(), owner, gid_t(-1)) != 0)) {
        const int err = errno;
        ::unlink(file.c_str());
        return fromErrno(err);
    }
    return kErrorSuccess;
}

std::filesystem::path journalOf(const std::filesystem::path& hive) { return hive.string() + "-journal"; }

// A user hive or journal that is a plain file of its user; kErrorFileNotFound when missing.
HostError checkUserFile(const std::filesystem::path& file, uid_t owner) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) return errno == ENOENT ? kErrorFileNotFound : fromErrno(errno);
    return S_ISREG(st.st_mode) && st.st_uid == owner ? kErrorSuccess : kErrorAccessDenied;
}

// This thread's open hives by file path, so that a test that moves VERADYN_MACHINE
// gets fresh ones. One connection per thread and hive: a Transaction is the calling
// thread's, and SQLite's own file locks keep threads and processes apart alike.
// Forks of this process, counted by a handler in the child, so that a connection can
// tell cheaply that it may be its parent's.
std::atomic<uint64_t> g_forks{0};

uint64_t forksSoFar() {
    static std::once_flag registered;
    std::call_once(registered, [] { ::pthread_atfork(nullptr, nullptr, [] { ++g_forks; }); });
    return g_forks.load();
}

// Set once this thread's cache has been destroyed (at the thread's or the process's end); a
// library's unload runs after that, and its registry calls must not touch the cache.
thread_local bool t_connectionsGone = false;

struct ConnectionCache {
    pid_t pid = ::getpid();
    uid_t euid = ::geteuid();
    uint64_t forks = forksSoFar();
    std::map<std::string, std::unique_ptr<Connection>> open;

    ~ConnectionCache() {
        forgetInheritedOnes();
        t_connectionsGone = true;
    }

    void forgetInheritedOnes() {
        if (forks == forksSoFar() || pid == ::getpid()) {
            forks = forksSoFar();
            return;
        }
        forks = forksSoFar();
        for (auto& [file, connection] : open) connection->abandon();
        open.clear();
        pid = ::getpid();
    }

    // Current for this process and user: a forked child or a changed user starts anew,
    // so that rights decided for one are never used by the other. A transaction runs on
    // in the process that began it, whoever it runs as.
    ConnectionCache& current(bool inTransactionOnly = false) {
        forgetInheritedOnes();
        if (inTransactionOnly) return *this;
        if (euid != ::geteuid()) {
            std::erase_if(open, [](const auto& entry) { return !entry.second->inTransaction(); });
            euid = ::geteuid();
        }
        return *this;
    }

    // Closes idle connections whose file has gone (an earlier test's machine folder).
    void sweep() {
        std::erase_if(open, [](const auto& entry) {
            struct stat st {};
            return !entry.second->inTransaction() &&
                   (::stat(entry.first.c_str(), &st) != 0 || !entry.second->sameFile(st.st_dev, st.st_ino));
        });
    }
};

thread_local ConnectionCache t_connections;

HostError exec(sqlite3* db, const char* sql) { return fromSqlite(sqlite3_exec(db, sql, nullptr, nullptr, nullptr)); }

int64_t userVersion(sqlite3* db, int& rc) {
    sqlite3_stmt* statement = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr);
    int64_t version = 0;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            version = sqlite3_column_int64(statement, 0);
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(statement);
    return version;
}

}  // namespace

// --- Query ---

Query::~Query() {
    if (!s_) return;
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
}

Query& Query::bind(int index, int64_t value) {
    if (s_) sqlite3_bind_int64(s_, index, value);
    return *this;
}

Query& Query::bind(int index, std::string_view text) {
    if (s_) sqlite3_bind_text(s_, index, text.empty() ? "" : text.data(), int(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Query& Query::bindBlob(int index, std::span<const uint8_t> data) {
    // A null pointer would bind NULL; an empty value is a zero-length blob.
    if (s_) sqlite3_bind_zeroblob(s_, index, 0);
    if (s_ && !data.empty()) sqlite3_bind_blob(s_, index, data.data(), int(data.size()), SQLITE_TRANSIENT);
    return *this;
}

int Query::step() { return s_ ? sqlite3_step(s_) : SQLITE_MISUSE; }

HostError Query::run() {
    const int rc = step();
    return (rc == SQLITE_DONE || rc == SQLITE_ROW) ? kErrorSuccess : fromSqlite(rc);
}

int64_t Query::integer(int column) const { return sqlite3_column_int64(s_, column); }

std::string Query::text(int column) const {
    const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(s_, column));
    return chars ? std::string(chars, size_t(sqlite3_column_bytes(s_, column))) : std::string();
}

std::span<const uint8_t> Query::blob(int column) const {
    const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(s_, column));
    return bytes ? std::span<const uint8_t>(bytes, size_t(sqlite3_column_bytes(s_, column)))
                 : std::span<const uint8_t>();
}

HostError fromSqlite(int rc) {
    switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE: return kErrorSuccess;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return kErrorTimeout;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN: return kErrorAccessDenied;
    case SQLITE_NOMEM: return kErrorNotEnoughMemory;
    case SQLITE_FULL:
    case SQLITE_IOERR: return kErrorWriteFault;
    case SQLITE_TOOBIG:
    case SQLITE_RANGE: return kErrorInvalidParameter;
    default: return kErrorInvalidData;
    }
}

// --- Connection ---

HostError Connection::open(const std::filesystem::path& file, bool writable, std::unique_ptr<Connection>& out) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return fromErrno(errno);
    sqlite3* db = nullptr;
    const int flags = (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    auto connection = std::make_unique<Connection>(db, writable, st.st_dev, st.st_ino);
    if (rc != SQLITE_OK) return fromSqlite(rc);
    sqlite3_busy_timeout(db, kBusyMillis);
    // A rollback journal, kept between transactions, so that readers without write access
    // can use the hive and the journal stays the hive owner's file; emptied after each commit
    // (TRUNCATE), so that a read's check for a journal to play back costs no open of it.
    if (const HostError err =
            exec(db, "PRAGMA foreign_keys = ON; PRAGMA journal_mode = TRUNCATE; PRAGMA synchronous = FULL");
        err != kErrorSuccess)
        return err;
    // Version 0 is a file without a schema yet (a writer builds it); any other but ours is a
    // layout this build does not know and must neither use nor rebuild.
    int vrc = SQLITE_OK;
    const int64_t version = userVersion(db, vrc);
    if (vrc != SQLITE_OK) return fromSqlite(vrc);
    if (version != kSchemaVersion) {
        if (version != 0) return kErrorInvalidData;
        if (!writable) return kErrorFileNotFound;
        if (const HostError err = exec(db, "BEGIN IMMEDIATE")) return err;
        HostError err = kErrorSuccess;
        const int64_t now = userVersion(db, vrc);  // another writer may have built it meanwhile
        if (vrc != SQLITE_OK) {
            err = fromSqlite(vrc);
        } else if (now == 0) {
            err = exec(db, kSchema);
            if (err == kErrorSuccess)
                err = connection->query(Sql::Touch).bind(1, 1).bind(2, int64_t(clock().now().value())).run();
        } else if (now != kSchemaVersion) {
            err = kErrorInvalidData;
        }
        if (err == kErrorSuccess) err = exec(db, "COMMIT");
        if (err != kErrorSuccess) {
            exec(db, "ROLLBACK");
            return err;
        }
    }
    out = std::move(connection);
    return kErrorSuccess;
}

Connection::~Connection() {
    if (!db_) return;
    for (sqlite3_stmt* statement : statements_) sqlite3_finalize(statement);
    sqlite3_close_v2(db_);
}

Query Connection::query(Sql which) {
    sqlite3_stmt*& statement = statements_[size_t(which)];
    if (!statement) sqlite3_prepare_v3(db_, kSql[size_t(which)], -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    return Query(statement);
}

int64_t Connection::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }

int Connection::changes() const { return sqlite3_changes(db_); }

HostError Connection::beginAtomic() { return query(depth_ > 0 ? Sql::Savepoint : Sql::Begin).run(); }

HostError Connection::endAtomic(HostError err) {
    if (depth_ > 0) {
        if (err != kErrorSuccess) query(Sql::RollbackTo).run();
        query(Sql::Release).run();
        return err;
    }
    if (err == kErrorSuccess) err = query(Sql::Commit).run();
    if (err != kErrorSuccess) query(Sql::Rollback).run();
    return err;
}

HostError Connection::begin() {
    if (depth_ == 0) {
        if (!writable_) return kErrorAccessDenied;
        if (const HostError err = query(Sql::Begin).run()) return err;
        doomed_ = false;
        readOnly_ = false;
        newState();
    }
    ++depth_;
    return kErrorSuccess;
}

HostError Connection::beginRead() {
    if (depth_ == 0) {
        if (const HostError err = query(Sql::BeginRead).run()) return err;
        doomed_ = false;
        readOnly_ = true;
        newState();
    }
    ++depth_;
    return kErrorSuccess;
}

void Connection::newState() {
    static std::atomic<uint64_t> states{0};
    state_ = ++states;
}

void Connection::waitForLocks(bool wait) { sqlite3_busy_timeout(db_, wait ? kBusyMillis : 0); }

HostError Connection::end(bool commit) {
    if (depth_ == 0) return kErrorInvalidHandle;
    if (!commit) doomed_ = true;
    if (--depth_ > 0) return kErrorSuccess;
    readOnly_ = false;
    newState();
    if (doomed_) {
        query(Sql::Rollback).run();
        // Committing what a joined transaction gave up would land half a change.
        return commit ? kErrorWriteFault : kErrorSuccess;
    }
    if (const HostError err = query(Sql::Commit).run()) {
        query(Sql::Rollback).run();
        return err;
    }
    return kErrorSuccess;
}

// --- HiveStore ---

std::shared_ptr<HiveStore> HiveStore::machine() {
    return std::make_shared<HiveStore>(Kind::Machine, registryFolder() / "HKLM.db", uid_t(-1));
}

std::shared_ptr<HiveStore> HiveStore::user(const std::string& sid) {
    return std::make_shared<HiveStore>(Kind::User, usersFolder() / (sid + ".db"), uidOfSid(sid));
}

std::shared_ptr<HiveStore> HiveStore::usersRoot() {
    return std::make_shared<HiveStore>(Kind::UsersRoot, usersFolder(), uid_t(-1));
}

HostError HiveStore::connect(bool write, Connection*& out) const {
    out = nullptr;
    if (t_connectionsGone) return kErrorNotReady;
    // A connection in a transaction serves without the checks of the file and the user.
    if (auto it = t_connections.current(true).open.find(file_.native());
        it != t_connections.open.end() && it->second->inTransaction()) {
        if (write && !it->second->writable()) return kErrorAccessDenied;
        out = it->second.get();
        return kErrorSuccess;
    }
    ConnectionCache& cache = t_connections.current();
    if (auto it = cache.open.find(file_.native()); it != cache.open.end()) {
        Connection& connection = *it->second;
        struct stat st {};
        if (::stat(file_.c_str(), &st) == 0 && connection.sameFile(st.st_dev, st.st_ino) &&
            (!write || connection.writable())) {
            out = &connection;
            return kErrorSuccess;
        }
        cache.open.erase(it);
    }
    cache.sweep();
    std::unique_ptr<Connection> connection;
    if (const HostError err = openFile(write, connection)) return err;
    out = connection.get();
    cache.open[file_.string()] = std::move(connection);
    return kErrorSuccess;
}

HostError HiveStore::openFile(bool write, std::unique_ptr<Connection>& out) const {
    if (kind_ == Kind::UsersRoot) return kErrorInvalidHandle;
    const bool mine = kind_ == Kind::User && owner_ == ::geteuid();
    struct stat st {};
    if (::lstat(file_.c_str(), &st) != 0) {
        if (errno != ENOENT) return fromErrno(errno);
        // The machine hive is created by a writer that may; a user hive for its user by a
        // process that may write the users folder (an ordinary user's was made for it).
        if (kind_ == Kind::Machine ? !write : !mine) return kErrorFileNotFound;
        const HostError err = kind_ == Kind::Machine ? ensureRegistryFolders() : createUserHive(owner_);
        if (err != kErrorSuccess) return !write && kind_ == Kind::User ? kErrorFileNotFound : err;
        if (kind_ == Kind::Machine)
            if (const HostError made = createFile(file_, kMachineHiveMode)) return made;
        if (::lstat(file_.c_str(), &st) != 0) return fromErrno(errno);
    }
    if (!S_ISREG(st.st_mode)) return kErrorAccessDenied;
    bool writable = ::access(file_.c_str(), W_OK) == 0 && ::access(file_.parent_path().c_str(), W_OK) == 0;
    if (kind_ == Kind::User) {
        // A hive (or its journal, which SQLite would play back into it) that is not its
        // user's own is refused.
        if (st.st_uid != owner_) return kErrorAccessDenied;
        const std::filesystem::path journal = journalOf(file_);
        const HostError found = checkUserFile(journal, owner_);
        if (found == kErrorFileNotFound) {
            // Writing would make a journal; only one that is the user's own may serve.
            writable = writable && mine && createFile(journal, kUserHiveMode) == kErrorSuccess &&
                       checkUserFile(journal, owner_) == kErrorSuccess;
        } else if (found != kErrorSuccess) {
            return found;
        } else {
            // The journal is the user's: writing needs only the hive, not the folder.
            writable = ::access(file_.c_str(), W_OK) == 0 && ::access(journal.c_str(), W_OK) == 0;
        }
    }
    if (write && !writable) return kErrorAccessDenied;
    return Connection::open(file_, writable, out);
}

std::vector<std::string> HiveStore::sids() {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(usersFolder(), ec)) {
        const auto& file = entry.path();
        if (file.extension() != ".db" || !entry.is_regular_file(ec)) continue;
        std::string sid = file.stem().string();
        if (validSid(sid)) found.push_back(std::move(sid));
    }
    std::sort(found.begin(), found.end(),
              [](const std::string& a, const std::string& b) { return compareNoCase(a, b) < 0; });
    return found;
}

HostError createUserHive(uid_t uid) {
    if (const HostError err = ensureRegistryFolders()) return err;
    const std::filesystem::path hive = usersFolder() / (sidOf(uid) + ".db");
    for (const auto& file : {hive, journalOf(hive)}) {
        if (const HostError err = createFile(file, kUserHiveMode, uid)) return err;
        if (const HostError err = checkUserFile(file, uid)) return err;
    }
    return kErrorSuccess;
}

bool validSid(std::string_view sid) {
    return !sid.empty() && sid.size() <= 255 && std::all_of(sid.begin(), sid.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
    });
}

}  // namespace platform::registry
