#pragma once
// The registry: hives of keys with typed values, kept in one SQLite database per hive
// below $VERADYN_MACHINE/registry/ (HKLM.db; users/<SID>.db per user).
//
// What must stay true:
// - Names of keys and values keep their case but compare without it; enumeration runs
//   in case-insensitive name order.
// - Values are stored byte-exact with the size they were written with.
// - Every change of a key's values or subkeys moves its last-write time, taken from
//   platform::clock().
// - A handle whose key was deleted (by this or another process) fails with
//   kErrorKeyDeleted and never brings the key back.
// - The machine hive opens for writing only in a process that may write its file.
//   A user hive is the user's own file (0600) with its journal, made by an administrator's
//   process (createUserHive, or the user's own where it may write the users folder); no
//   ordinary user can make a file that stands where another user's hive belongs.
// - Key paths and names reach SQL only as bound parameters.
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/error.h"
#include "platform/core/export.h"
#include "platform/time/clock.h"

namespace platform::registry {

enum class Hive {
    LocalMachine,  // HKEY_LOCAL_MACHINE
    CurrentUser,   // HKEY_CURRENT_USER: the calling user's hive
    Users,         // HKEY_USERS: its subkeys are the SIDs that have a hive
};

enum class Access {
    Read,  // KEY_READ
    All,   // KEY_ALL_ACCESS
};

enum ValueType : uint32_t {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_MULTI_SZ = 7,
};

struct KeyInfo {
    uint32_t subKeys = 0;
    uint32_t maxSubKeyLen = 0;  // characters of the longest subkey name
    uint32_t values = 0;
    uint32_t maxValueNameLen = 0;  // characters of the longest value name
    uint32_t maxValueLen = 0;      // bytes of the longest value
    FileTime lastWrite{};
};

class HiveStore;   // one hive database, shared by the keys opened from it
class Connection;  // a thread's open connection to a hive

// An open key. Move-only; closing happens in the destructor. A default-constructed
// Key is no key: every call on it answers kErrorInvalidHandle.
class VDPLATFORM_API Key {
public:
    Key();
    ~Key();
    Key(Key&&) noexcept;
    Key& operator=(Key&&) noexcept;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    // Opens an existing key; path is relative to the hive's root, "\"-separated, and may be
    // empty for the root itself. Missing: kErrorFileNotFound. Write access refused:
    // kErrorAccessDenied. For Hive::Users the first level names the SID.
    [[nodiscard]] static HostError open(Hive hive, std::string_view path, Access access, Key& out);
    // Opens a key, creating every missing level (always with all access).
    // created, when given, tells whether the last level was new.
    [[nodiscard]] static HostError create(Hive hive, std::string_view path, Key& out, bool* created = nullptr);

    [[nodiscard]] HostError openSubKey(std::string_view path, Access access, Key& out) const;
    [[nodiscard]] HostError createSubKey(std::string_view path, Key& out, bool* created = nullptr) const;

    bool valid() const { return store_ != nullptr; }
    bool writable() const { return access_ == Access::All; }
    explicit operator bool() const { return valid(); }

    // RegQueryValueEx: with data null, only *size is set. A buffer smaller than the
    // value gives kErrorMoreData with *size set to what it needs. Missing: kErrorFileNotFound.
    [[nodiscard]] HostError queryValue(std::string_view name, uint32_t* type, void* data, uint32_t* size) const;
    // The whole value in one call.
    [[nodiscard]] HostError readValue(std::string_view name, uint32_t& type, std::vector<uint8_t>& data) const;
    HostError readDword(std::string_view name, uint32_t& value) const;      // REG_DWORD of 4 bytes
    HostError readString(std::string_view name, std::string& value) const;  // REG_SZ, up to its NUL

    [[nodiscard]] HostError setValue(std::string_view name, uint32_t type, std::span<const uint8_t> data) const;
    [[nodiscard]] HostError setDword(std::string_view name, uint32_t value) const;
    [[nodiscard]] HostError setString(std::string_view name, std::string_view value) const;  // stored with its NUL

    [[nodiscard]] HostError deleteValue(std::string_view name) const;
    // Deletes a direct subkey that has no subkeys of its own (else kErrorAccessDenied).
    [[nodiscard]] HostError deleteSubKey(std::string_view name) const;
    // Deletes a subkey with everything below it.
    [[nodiscard]] HostError deleteTree(std::string_view name) const;

    // By index in case-insensitive name order; past the end: kErrorNoMoreItems.
    [[nodiscard]] HostError enumSubKey(uint32_t index, std::string& name, FileTime* lastWrite = nullptr) const;
    [[nodiscard]] HostError enumValue(uint32_t index, std::string& name, uint32_t* type = nullptr,
                                      std::vector<uint8_t>* data = nullptr) const;

    [[nodiscard]] HostError info(KeyInfo& out) const;
    // The key's last-write time alone (info() in one query).
    [[nodiscard]] HostError lastWriteTime(FileTime& out) const;
    // Makes every change of this key's hive durable.
    [[nodiscard]] HostError flush() const;

private:
    Key(std::shared_ptr<HiveStore> store, int64_t id, Access access);
    HostError connect(bool write, Connection*& out) const;
    // Runs f on this thread's connection once the key is known to exist: in one read
    // transaction, or (write) as one atomic change.
    HostError withKey(bool write, const std::function<HostError(Connection&)>& f) const;
    HostError deleteKey(std::string_view path, bool withSubKeys) const;

    std::shared_ptr<HiveStore> store_;
    int64_t id_ = 0;
    Access access_ = Access::Read;
    // The hive state (Connection::state) in which the key was last seen to exist: calls
    // that see the same state need not look again.
    mutable std::atomic<uint64_t> aliveIn_{0};
    friend class Transaction;
};

// All changes that this thread makes to one hive between construction and commit()
// land together or not at all. Not committed when destroyed: rolled back. Nested
// transactions of one hive join the outer one; an inner one that is not committed
// makes the outer commit() roll back and answer kErrorWriteFault. Other processes
// and threads wait (several seconds at most) while one is open.
class VDPLATFORM_API Transaction {
public:
    explicit Transaction(Hive hive);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    HostError status() const { return status_; }  // 0 when the transaction began
    [[nodiscard]] HostError commit();

private:
    std::shared_ptr<HiveStore> store_;
    HostError status_;
    bool done_ = false;
};

// The machine's set-up for one user: its hive and journal, empty, owned by uid with mode
// 0600, and the users folder (0755) when missing. Needs a process that may write the users
// folder (and, for a uid other than its own, give files away: root). A file of that name that
// is not uid's own is refused (kErrorAccessDenied).
[[nodiscard]] VDPLATFORM_API HostError createUserHive(uid_t uid);
// One read transaction of this thread on a hive: every call on keys of the hive made
// meanwhile sees one state of it and runs without a transaction or file check of its
// own. Changes made meanwhile join it and land when it ends. Nests with Transaction and
// with itself. Other processes' writers wait (several seconds at most) to commit while
// one is open, so it is held for one short piece of work. A snapshot that could not
// begin (status() not 0) changes nothing: the calls run as without one.
class VDPLATFORM_API ReadSnapshot {
public:
    explicit ReadSnapshot(Hive hive);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

    [[nodiscard]] HostError status() const { return status_; }

private:
    std::shared_ptr<HiveStore> store_;
    HostError status_;
};

// Fault point for tests: called before every change that a key makes in this process
// (a value set or deleted, a key created or deleted), with the change's number counted
// from 1 since the point was set. It answers 0 to let the change go on, or the host
// error that the change then fails with; it may also stop the process there. An empty
// function removes the point.
using WriteFault = std::function<HostError(uint64_t nth)>;
VDPLATFORM_API void setWriteFault(WriteFault fault);

}  // namespace platform::registry
