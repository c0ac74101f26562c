/*
 * Carries out registry calls as SQL statements on a hive's SQLite database. A Key holds a shared
 * hive store, a row id and an access level; its database calls take this thread's connection from
 * the store, make sure the row still exists and then run their statements inside one read or one
 * write. HKEY_USERS has no rows of its own, so the methods test for Kind::UsersRoot early and
 * answer from the list of SIDs, forward to a user's hive, or refuse. Transaction and ReadSnapshot
 * begin work on the thread's connection that later key calls join, so each must end on the thread
 * that began it.
 */
#include "platform/registry/registry.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/core/error.h"
#include "platform/core/user.h"
#include "platform/registry/hive.h"

namespace platform::registry {

namespace {

// Row id of a hive's top key, where every path given with a Hive starts. HKEY_USERS uses 0
// instead, the same number findChild gives for no key.
constexpr int64_t kRootId = 1;
constexpr size_t kMaxKeyNameChars = 255;
constexpr size_t kMaxValueNameChars = 16383;

// Characters of UTF-8 text: bytes that do not continue a sequence (as SQLite's length()).
size_t chars(std::string_view text) {
    // A UTF-8 continuation byte has the top bits 10 and is skipped. The two bytes C3 A9 count as
    // one character: C3 & C0 is C0, A9 & C0 is 80.
    return size_t(std::count_if(text.begin(), text.end(), [](char c) { return (uint8_t(c) & 0xC0) != 0x80; }));
}

// An empty name passes. The limit is in characters, so a name may take more bytes than
// kMaxValueNameChars.
bool validValueName(std::string_view name) {
    return chars(name) <= kMaxValueNameChars && name.find('\0') == std::string_view::npos;
}

// The levels of a "\"-separated key path; false when one is empty or too long.
bool splitPath(std::string_view path, std::vector<std::string_view>& levels) {
    // The levels are views into path, so they may be used only while the caller's text lives.
    levels.clear();
    // An empty path is valid and gives no levels, meaning the starting key itself. A caller that
    // needs a last level must test for this.
    if (path.empty()) return true;
    for (size_t start = 0;;) {
        // Without a further separator find gives npos, which min turns into the end of the path.
        // For "a\b" the ends are 1 and 3, and 3 is the size, so the loop stops. For "a\" the
        // second level is empty and the path is refused, as are a leading and a doubled separator.
        const size_t end = std::min(path.find('\\', start), path.size());
        const std::string_view level = path.substr(start, end - start);
        if (level.empty() || chars(level) > kMaxKeyNameChars || level.find('\0') != std::string_view::npos)
            return false;
        levels.push_back(level);
        if (end == path.size()) return true;
        start = end + 1;
    }
}

// Signed, as SQLite stores integers; the readers cast back to unsigned for FileTime::from.
int64_t now() { return int64_t(clock().now().value()); }

// The tests' fault point and the number of changes made since it was set.
struct FaultPoint {
    // Lets beforeWrite return without taking the lock while no fault is set.
    std::atomic<bool> set{false};
    std::mutex lock;
    WriteFault fault;
    uint64_t writes = 0;

    HostError beforeWrite() {
        if (!set.load(std::memory_order_acquire)) return kErrorSuccess;
        WriteFault f;
        uint64_t nth = 0;
        {
            std::lock_guard guard(lock);
            // The function is copied under the lock and called after it is released, so it may be
            // slow or call setWriteFault itself without a deadlock.
            f = fault;
            nth = ++writes;
        }
        // The point can be removed between the flag test and the lock. The copy is then empty, and
        // calling it would throw.
        return f ? f(nth) : kErrorSuccess;
    }
};

FaultPoint& faultPoint() {
    static FaultPoint point;
    return point;
}

// kErrorKeyDeleted unless the key still exists; its last-write time in *lastWrite.
HostError alive(Connection& c, int64_t id, int64_t* lastWrite = nullptr) {
    Query q = c.query(Sql::KeyTime);
    const int rc = q.bind(1, id).step();
    // No row means that the key is gone; other results are database errors. *lastWrite is written
    // only on success.
    if (rc == SQLITE_DONE) return kErrorKeyDeleted;
    if (rc != SQLITE_ROW) return fromSqlite(rc);
    if (lastWrite) *lastWrite = q.integer(0);
    return kErrorSuccess;
}

// The direct subkey's id, or 0 when there is none.
HostError findChild(Connection& c, int64_t parent, std::string_view name, int64_t& id) {
    Query q = c.query(Sql::Child);
    const int rc = q.bind(1, parent).bind(2, name).step();
    // A missing child is a success with id 0, so callers must test id as well as the error. id is
    // also 0 after a failure.
    id = rc == SQLITE_ROW ? q.integer(0) : 0;
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? kErrorSuccess : fromSqlite(rc);
}

HostError walk(Connection& c, int64_t from, std::span<const std::string_view> levels, int64_t& id) {
    // With no levels the result is the starting key, without a look at whether it exists; withKey
    // does that beforehand.
    id = from;
    for (const std::string_view level : levels) {
        // id is both the parent and the result here. This works because findChild takes the parent
        // by value.
        if (const HostError err = findChild(c, id, level, id)) return err;
        if (id == 0) return kErrorFileNotFound;
    }
    return kErrorSuccess;
}

HostError touch(Connection& c, int64_t id) { return c.query(Sql::Touch).bind(1, id).bind(2, now()).run(); }

// A key's direct subkey and the key it hangs from, found by a non-empty path.
HostError walkToLast(Connection& c, int64_t from, std::span<const std::string_view> levels, int64_t& parent,
                     int64_t& id) {
    // levels must not be empty, or size() - 1 would wrap around. For "a\b\c" the walk over a and b
    // gives the parent, and c is then looked up below it.
    if (const HostError err = walk(c, from, levels.first(levels.size() - 1), parent)) return err;
    if (const HostError err = findChild(c, parent, levels.back(), id)) return err;
    return id == 0 ? kErrorFileNotFound : kErrorSuccess;
}

// The row at index of an enumeration statement, handed to take.
template <class F>
HostError rowAt(Connection& c, Sql which, int64_t id, uint32_t index, F&& take) {
    // The statement runs anew for each index, so a key or value added or removed between two calls
    // can shift the rows and make a caller skip or repeat one.
    Query q = c.query(which);
    const int rc = q.bind(1, id).bind(2, int64_t(index)).step();
    if (rc == SQLITE_DONE) return kErrorNoMoreItems;
    if (rc != SQLITE_ROW) return fromSqlite(rc);
    take(q);
    return kErrorSuccess;
}

// The part of a path after its first level.
std::string_view afterFirst(std::string_view path, std::string_view first) {
    // A path longer than its first level has a separator right after it, hence the + 1: "S\a\b"
    // with "S" gives "a\b", and "S" alone gives an empty path. Call it only with a path that
    // splitPath accepted.
    return path.size() > first.size() ? path.substr(first.size() + 1) : std::string_view();
}

// Set once this thread's known hives have been destroyed (at the thread's or the process's
// end); a library's unload runs after that and must not touch them.
thread_local bool t_knownGone = false;

// The hives of this thread's last machine folder and user, so that opening a key does not
// build the hive's path again.
struct KnownHives {
    std::string folder;
    // No user has this id, so the first current() is false and renew() fills the hives in.
    uid_t euid = uid_t(-1);
    std::shared_ptr<HiveStore> machine, user;

    // The flag is a plain bool with no destructor, so it can still be read after this object is
    // gone.
    ~KnownHives() { t_knownGone = true; }

    // The environment and the effective user can both change while the process runs, so they are
    // compared at every use. An unset variable counts as an empty folder.
    bool current() const {
        const char* now = std::getenv("VERADYN_MACHINE");
        return euid == ::geteuid() && folder == (now ? now : "");
    }
    void renew() {
        const char* now = std::getenv("VERADYN_MACHINE");
        folder = now ? now : "";
        euid = ::geteuid();
        machine = HiveStore::machine();
        user = HiveStore::user(userSid());
    }
};

std::shared_ptr<HiveStore> storeOf(Hive hive) {
    // Answered before the flag is tested, because this store is not kept in the thread's
    // KnownHives.
    if (hive == Hive::Users) return HiveStore::usersRoot();
    if (t_knownGone) return nullptr;  // a key without a store answers every call with an error
    // One object per thread, built at its first use, so no lock is needed around it.
    thread_local KnownHives known;
    if (!known.current()) known.renew();
    return hive == Hive::LocalMachine ? known.machine : known.user;
}

}  // namespace

Key::Key() = default;
Key::~Key() = default;
// Written by hand because an atomic member cannot be moved. The source loses its store and so
// becomes an invalid key; its id and access stay but no longer matter.
Key::Key(Key&& other) noexcept
    : store_(std::move(other.store_)), id_(other.id_), access_(other.access_), aliveIn_(other.aliveIn_.load()) {}
Key& Key::operator=(Key&& other) noexcept {
    store_ = std::move(other.store_);
    id_ = other.id_;
    access_ = other.access_;
    aliveIn_.store(other.aliveIn_.load());
    return *this;
}
Key::Key(std::shared_ptr<HiveStore> store, int64_t id, Access access)
    : store_(std::move(store)), id_(id), access_(access) {}

// A read-only handle is refused here whatever the process may do with the file; the store then
// decides whether this process may have a writing connection.
HostError Key::connect(bool write, Connection*& out) const {
    if (!store_) return kErrorInvalidHandle;
    if (write && access_ != Access::All) return kErrorAccessDenied;
    return store_->connect(write, out);
}

HostError Key::withKey(bool write, const std::function<HostError(Connection&)>& f) const {
    Connection* c = nullptr;
    if (const HostError err = connect(write, c)) return err;
    const auto body = [&]() -> HostError {
        // The fault point is asked inside the write and ahead of the existence check, so a change
        // that then fails because the key is gone is counted too.
        if (write)
            if (const HostError err = faultPoint().beforeWrite()) return err;
        // A write always looks the key up, in the same atomic change as its statements, so the key
        // cannot vanish in between. A read skips the lookup when the hive's state is the
        // remembered one: with 7 remembered, state 7 goes straight to f, while state 8 runs the
        // query and remembers 8. Relaxed order is enough because no other data is published
        // through aliveIn_.
        if (write || aliveIn_.load(std::memory_order_relaxed) != c->state()) {
            if (const HostError err = alive(*c, id_)) return err;
            if (!write) aliveIn_.store(c->state(), std::memory_order_relaxed);
        }
        return f(*c);
    };
    return write ? c->write(body) : c->read(body);
}

HostError Key::open(Hive hive, std::string_view path, Access access, Key& out) {
    // A temporary handle to start from. If storeOf gave no store, openSubKey answers
    // kErrorInvalidHandle.
    const Key root(storeOf(hive), hive == Hive::Users ? 0 : kRootId, access);
    return root.openSubKey(path, access, out);
}

HostError Key::create(Hive hive, std::string_view path, Key& out, bool* created) {
    const Key root(storeOf(hive), hive == Hive::Users ? 0 : kRootId, Access::All);
    return root.createSubKey(path, out, created);
}

HostError Key::openSubKey(std::string_view path, Access access, Key& out) const {
    // Cleared first, so that a failed open leaves an invalid key and not the one out held before.
    out = Key();
    if (!store_) return kErrorInvalidHandle;
    std::vector<std::string_view> levels;
    if (!splitPath(path, levels)) return kErrorInvalidParameter;
    if (store_->kind() == HiveStore::Kind::UsersRoot) {
        if (levels.empty()) {
            out = Key(store_, 0, access);
            return kErrorSuccess;
        }
        // Tested before the text is used to pick a hive. A name that is no SID cannot be a subkey
        // here, so it is reported as missing.
        if (!validSid(levels[0])) return kErrorFileNotFound;
        const Key hiveRoot(HiveStore::user(std::string(levels[0])), kRootId, access);
        return hiveRoot.openSubKey(afterFirst(path, levels[0]), access, out);
    }
    // The new handle's access is the subkey's own, whatever this handle's is.
    Connection* c = nullptr;
    // Asking for the wanted access up front makes a refused write fail at opening and not at the
    // first change. The walk itself only reads.
    if (const HostError err = store_->connect(access == Access::All, c)) return err;
    int64_t id = 0;
    // An empty path walks no level and yields another handle to this same key, once withKey has
    // found that it exists.
    const HostError err = withKey(false, [&](Connection& c) { return walk(c, id_, levels, id); });
    if (err == kErrorSuccess) {
        out = Key(store_, id, access);
        out.aliveIn_.store(c->state(), std::memory_order_relaxed);  // found in that state
    }
    return err;
}

HostError Key::createSubKey(std::string_view path, Key& out, bool* created) const {
    out = Key();
    if (created) *created = false;
    if (!store_) return kErrorInvalidHandle;
    std::vector<std::string_view> levels;
    if (!splitPath(path, levels)) return kErrorInvalidParameter;
    if (store_->kind() == HiveStore::Kind::UsersRoot) {
        if (levels.empty()) {
            out = Key(store_, 0, Access::All);
            return kErrorSuccess;
        }
        if (!validSid(levels[0])) return kErrorAccessDenied;  // no hive is made through HKEY_USERS
        const Key hiveRoot(HiveStore::user(std::string(levels[0])), kRootId, Access::All);
        return hiveRoot.createSubKey(afterFirst(path, levels[0]), out, created);
    }
    // Both are set inside the write but reach the caller only after it has succeeded, so no handle
    // is given out for a key that did not land.
    int64_t id = id_;
    bool made = false;
    // One level at a time, each new key moving its parent's last-write time.
    const HostError err = withKey(true, [&](Connection& c) -> HostError {
        // With only a present, "a\b\c" finds a, adds b and touches a, then adds c and touches b.
        // All levels share one write, so a failure at c leaves no b behind. When every level
        // exists, no row is changed.
        for (const std::string_view level : levels) {
            int64_t child = 0;
            if (const HostError e = findChild(c, id, level, child)) return e;
            // Overwritten at each level, so it ends up telling about the last one. An empty path
            // leaves it false.
            made = child == 0;
            if (made) {
                if (const HostError e = c.query(Sql::AddChild).bind(1, id).bind(2, level).bind(3, now()).run();
                    e != kErrorSuccess)
                    return e;
                // Read straight after the insert, before another statement runs on this
                // connection.
                child = c.lastInsertId();
                if (const HostError e = touch(c, id)) return e;
            }
            id = child;
        }
        return kErrorSuccess;
    });
    if (err != kErrorSuccess) return err;
    out = Key(store_, id, Access::All);
    if (created) *created = made;
    return kErrorSuccess;
}

HostError Key::readValue(std::string_view name, uint32_t& type, std::vector<uint8_t>& data) const {
    if (!store_) return kErrorInvalidHandle;
    if (!validValueName(name)) return kErrorInvalidParameter;
    // HKEY_USERS itself holds no values.
    if (store_->kind() == HiveStore::Kind::UsersRoot) return kErrorFileNotFound;
    return withKey(false, [&](Connection& c) -> HostError {
        Query q = c.query(Sql::Value);
        const int rc = q.bind(1, id_).bind(2, name).step();
        // The value is missing while the key exists; a deleted key has already been answered with
        // kErrorKeyDeleted by withKey. type and data are set only when a row was found.
        if (rc == SQLITE_DONE) return kErrorFileNotFound;
        if (rc != SQLITE_ROW) return fromSqlite(rc);
        type = uint32_t(q.integer(0));
        const auto bytes = q.blob(1);
        data.assign(bytes.begin(), bytes.end());
        return kErrorSuccess;
    });
}

HostError Key::queryValue(std::string_view name, uint32_t* type, void* data, uint32_t* size) const {
    // A buffer without its size could not be checked for room.
    if (data && !size) return kErrorInvalidParameter;
    uint32_t storedType = 0;
    std::vector<uint8_t> bytes;
    if (const HostError err = readValue(name, storedType, bytes)) return err;
    if (type) *type = storedType;
    if (!size) return kErrorSuccess;
    // The cast loses nothing for values written by setValue, which refuses more than INT_MAX
    // bytes.
    const uint32_t needed = uint32_t(bytes.size());
    // For a 10-byte value and *size 4, *size becomes 10 and the buffer is left untouched, though
    // *type is already set. With data null this test is skipped and the call succeeds with the
    // size alone.
    if (data && *size < needed) {
        *size = needed;
        return kErrorMoreData;
    }
    if (data && needed) std::memcpy(data, bytes.data(), needed);
    *size = needed;
    return kErrorSuccess;
}

HostError Key::readDword(std::string_view name, uint32_t& value) const {
    uint32_t type = 0;
    std::vector<uint8_t> bytes;
    if (const HostError err = readValue(name, type, bytes)) return err;
    // The stored type does not guarantee the length, since setValue takes any bytes with any type.
    // Without the size test the next line could read past the end.
    if (type != REG_DWORD || bytes.size() != 4) return kErrorInvalidData;
    // Lowest byte first, whatever the processor's own order: 78 56 34 12 gives 0x12345678. Each
    // byte is widened before its shift so that the top one cannot run into an int's sign bit.
    value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    return kErrorSuccess;
}

HostError Key::readString(std::string_view name, std::string& value) const {
    uint32_t type = 0;
    std::vector<uint8_t> bytes;
    if (const HostError err = readValue(name, type, bytes)) return err;
    // Only REG_SZ is accepted; REG_EXPAND_SZ gives kErrorInvalidData as well.
    if (type != REG_SZ) return kErrorInvalidData;
    // Bytes 61 62 00 63 give "ab". Data with no NUL is taken whole, since find then returns the
    // end.
    const auto end = std::find(bytes.begin(), bytes.end(), uint8_t(0));
    value.assign(bytes.begin(), end);
    return kErrorSuccess;
}

HostError Key::setValue(std::string_view name, uint32_t type, std::span<const uint8_t> data) const {
    if (!store_) return kErrorInvalidHandle;
    // SQLite takes a value's size as an int; a larger one would not be stored as given.
    if (!validValueName(name) || data.size() > size_t(INT_MAX)) return kErrorInvalidParameter;
    if (store_->kind() == HiveStore::Kind::UsersRoot) return kErrorAccessDenied;
    // The value and the key's last-write time change in the same write, so neither lands without
    // the other.
    return withKey(true, [&](Connection& c) {
        const HostError e =
            c.query(Sql::SetValue).bind(1, id_).bind(2, name).bind(3, int64_t(type)).bindBlob(4, data).run();
        return e != kErrorSuccess ? e : touch(c, id_);
    });
}

HostError Key::setDword(std::string_view name, uint32_t value) const {
    // The byte order that readDword puts together again, fixed so that the stored bytes do not
    // depend on the processor.
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    return setValue(name, REG_DWORD, bytes);
}

HostError Key::setString(std::string_view name, std::string_view value) const {
    // "ab" is stored as three bytes. A NUL inside the text is stored too, but readString stops at
    // it.
    std::vector<uint8_t> bytes(value.begin(), value.end());
    bytes.push_back(0);
    return setValue(name, REG_SZ, bytes);
}

HostError Key::deleteValue(std::string_view name) const {
    if (!store_) return kErrorInvalidHandle;
    if (!validValueName(name)) return kErrorInvalidParameter;
    if (store_->kind() == HiveStore::Kind::UsersRoot) return kErrorAccessDenied;
    return withKey(true, [&](Connection& c) {
        if (const HostError e = c.query(Sql::DeleteValue).bind(1, id_).bind(2, name).run()) return e;
        // Deleting a name that is not there is no SQL error, so the row count decides. It must be
        // read before touch, whose own statement would replace it.
        return c.changes() == 0 ? HostError(kErrorFileNotFound) : touch(c, id_);
    });
}

HostError Key::deleteSubKey(std::string_view name) const { return deleteKey(name, false); }

HostError Key::deleteTree(std::string_view name) const { return deleteKey(name, true); }

HostError Key::deleteKey(std::string_view path, bool withSubKeys) const {
    if (!store_) return kErrorInvalidHandle;
    std::vector<std::string_view> levels;
    // An empty path would name this key itself, which cannot be deleted through its own handle;
    // walkToLast also relies on there being a last level.
    if (!splitPath(path, levels) || levels.empty()) return kErrorInvalidParameter;
    if (store_->kind() == HiveStore::Kind::UsersRoot) return kErrorAccessDenied;
    return withKey(true, [&](Connection& c) -> HostError {
        int64_t parent = 0;
        int64_t id = 0;
        // The path may have several levels, so parent can be a key below this one.
        if (const HostError e = walkToLast(c, id_, levels, parent, id)) return e;
        if (!withSubKeys) {
            // The query lives only in this block and is gone before the delete runs. The test and
            // the delete share one write, so no subkey can appear between them.
            Query q = c.query(Sql::HasChild);
            const int rc = q.bind(1, id).step();
            if (rc == SQLITE_ROW) return kErrorAccessDenied;  // as the host refuses it
            if (rc != SQLITE_DONE) return fromSqlite(rc);
        }
        // Serves both kinds of deletion: without withSubKeys the key has just been shown to have
        // nothing below it.
        if (const HostError e = c.query(Sql::DeleteTree).bind(1, id).run()) return e;
        // The parent lost a subkey, so its time moves; the deleted key has none left to move.
        return touch(c, parent);
    });
}

HostError Key::enumSubKey(uint32_t index, std::string& name, FileTime* lastWrite) const {
    if (!store_) return kErrorInvalidHandle;
    if (store_->kind() == HiveStore::Kind::UsersRoot) {
        // The list is fetched at each call, so a hive added or removed meanwhile can shift the
        // indexes. No last-write time is kept for these entries, hence the zero one.
        const auto sids = HiveStore::sids();
        if (index >= sids.size()) return kErrorNoMoreItems;
        name = sids[index];
        if (lastWrite) *lastWrite = FileTime{};
        return kErrorSuccess;
    }
    return withKey(false, [&](Connection& c) {
        return rowAt(c, Sql::ChildAt, id_, index, [&](const Query& q) {
            name = q.text(0);
            if (lastWrite) *lastWrite = FileTime::from(uint64_t(q.integer(1)));
        });
    });
}

HostError Key::enumValue(uint32_t index, std::string& name, uint32_t* type, std::vector<uint8_t>* data) const {
    if (!store_) return kErrorInvalidHandle;
    if (store_->kind() == HiveStore::Kind::UsersRoot) return kErrorNoMoreItems;
    return withKey(false, [&](Connection& c) {
        return rowAt(c, Sql::ValueAt, id_, index, [&](const Query& q) {
            // The name is always given, while type and data are filled only when asked for. All
            // three come from the same row.
            name = q.text(0);
            if (type) *type = uint32_t(q.integer(1));
            if (data) {
                const auto bytes = q.blob(2);
                data->assign(bytes.begin(), bytes.end());
            }
        });
    });
}

HostError Key::info(KeyInfo& out) const {
    out = KeyInfo{};
    if (!store_) return kErrorInvalidHandle;
    if (store_->kind() == HiveStore::Kind::UsersRoot) {
        // Only the subkey fields are filled; the value fields and the last-write time stay zero.
        for (const auto& sid : HiveStore::sids()) {
            ++out.subKeys;
            out.maxSubKeyLen = std::max(out.maxSubKeyLen, uint32_t(chars(sid)));
        }
        return kErrorSuccess;
    }
    return withKey(false, [&](Connection& c) -> HostError {
        int64_t lastWrite = 0;
        // Looked up again because withKey may have skipped its own check, and it does not hand on
        // the time.
        if (const HostError e = alive(c, id_, &lastWrite)) return e;
        out.lastWrite = FileTime::from(uint64_t(lastWrite));
        Query children = c.query(Sql::ChildInfo);
        // Here a statement without a row is a failure, unlike in findChild, where it means that
        // nothing was found. Fields filled before a failure keep their values.
        if (const int rc = children.bind(1, id_).step(); rc != SQLITE_ROW) return fromSqlite(rc);
        out.subKeys = uint32_t(children.integer(0));
        out.maxSubKeyLen = uint32_t(children.integer(1));
        Query values = c.query(Sql::ValueInfo);
        if (const int rc = values.bind(1, id_).step(); rc != SQLITE_ROW) return fromSqlite(rc);
        out.values = uint32_t(values.integer(0));
        out.maxValueNameLen = uint32_t(values.integer(1));
        out.maxValueLen = uint32_t(values.integer(2));
        return kErrorSuccess;
    });
}

HostError Key::lastWriteTime(FileTime& out) const {
    out = FileTime{};
    if (!store_) return kErrorInvalidHandle;
    // Success with a zero time, as HKEY_USERS has no row to take one from.
    if (store_->kind() == HiveStore::Kind::UsersRoot) return kErrorSuccess;
    Connection* c = nullptr;
    // Goes round withKey because alive gives both the existence check and the time; through
    // withKey the same query could run twice.
    if (const HostError err = connect(false, c)) return err;
    return c->read([&]() -> HostError {
        int64_t lastWrite = 0;
        if (const HostError e = alive(*c, id_, &lastWrite)) return e;
        out = FileTime::from(uint64_t(lastWrite));
        return kErrorSuccess;
    });
}

// Needs only read access, so a read-only handle can call it too.
HostError Key::flush() const {
    if (!store_) return kErrorInvalidHandle;
    if (store_->kind() == HiveStore::Kind::UsersRoot) return kErrorSuccess;
    // Every commit is already synchronous (synchronous = FULL): what is left to
    // tell is whether the key still exists.
    return withKey(false, [](Connection&) { return HostError(kErrorSuccess); });
}

Transaction::Transaction(Hive hive) {
    if (hive == Hive::Users) {
        status_ = kErrorInvalidParameter;  // HKEY_USERS is no hive of its own
    } else {
        store_ = storeOf(hive);
        Connection* c = nullptr;
        // A writing connection is asked for at once, so a process that may not write the hive
        // learns it from status() and not at its first change.
        status_ = store_->connect(true, c);
        if (status_ == kErrorSuccess) status_ = c->begin();
    }
    // A transaction that never began counts as done, so the destructor will not try to end it.
    done_ = status_ != kErrorSuccess;
}

Transaction::~Transaction() {
    Connection* c = nullptr;
    // Skipped after commit(), even one that failed.
    if (!done_ && store_->connect(true, c) == kErrorSuccess) static_cast<void>(c->end(false));  // rolled back
}

HostError Transaction::commit() {
    // After a failed start this repeats that error; a second commit() gets kErrorInvalidHandle.
    if (done_) return status_ != kErrorSuccess ? status_ : kErrorInvalidHandle;
    // Set before the connection is taken, so that end is called at most once for this transaction.
    done_ = true;
    Connection* c = nullptr;
    if (const HostError err = store_->connect(true, c)) return err;
    return c->end(true);
}

ReadSnapshot::ReadSnapshot(Hive hive) {
    if (hive == Hive::Users) {
        status_ = kErrorInvalidParameter;  // HKEY_USERS is no hive of its own
        return;
    }
    store_ = storeOf(hive);
    Connection* c = nullptr;
    status_ = store_->connect(false, c);
    // Only a reading connection is needed, so a snapshot also works on a hive that this process
    // may not write.
    if (status_ == kErrorSuccess) status_ = c->beginRead();
}

ReadSnapshot::~ReadSnapshot() {
    Connection* c = nullptr;
    // What did not land here (a broken profile's deletion) is met and done again by a later read.
    if (status_ == kErrorSuccess && store_->connect(false, c) == kErrorSuccess) static_cast<void>(c->end(true));
}

void setWriteFault(WriteFault fault) {
    FaultPoint& point = faultPoint();
    std::lock_guard guard(point.lock);
    point.fault = std::move(fault);
    // The next change is number 1 again, as beforeWrite counts up before it uses the number.
    point.writes = 0;
    // Stored last, with release order, to pair with the acquire load in beforeWrite. An empty
    // function clears the flag and so brings back the path without the lock.
    point.set.store(bool(point.fault), std::memory_order_release);
}

}  // namespace platform::registry
