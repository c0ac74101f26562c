/*
 * Drives the registry library through its public calls and checks both the answers and the hive
 * files left on disk. Tests build keys with the fixture's helper inside a machine folder and under
 * a clock that both come from the base class. A Transaction or ReadSnapshot acts on the registry
 * calls its thread makes while the object is in scope, so the inner braces in those tests are part
 * of what is tested. A second thread serves as a second connection and a child process as another
 * user or program; most child bodies return a distinct number for each step that can fail. Tests
 * that switch users or change file owners skip themselves unless run as root.
 */
#include "platform/registry/registry.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/error.h"
#include "platform/core/user.h"
#include "platform/text/text.h"
#include "tests/support/machine.h"

namespace {

using namespace platform;
using namespace platform::registry;

// Relative to a hive's root. One create call makes the missing levels too, so tests can append
// deeper paths without building the parents first.
constexpr const char* kBase = "SOFTWARE\\Maker\\Product";

class Registry : public vdtest::MachineTest {
protected:
    // Uses EXPECT because gtest's ASSERT macros return without a value and so do not compile in a
    // function that returns one. A failed create is recorded with its path and the test goes on
    // with whatever the key holds.
    Key make(Hive hive, std::string_view path) {
        Key key;
        EXPECT_EQ(Key::create(hive, path, key), kErrorSuccess) << path;
        return key;
    }
    // The result is meant to be compared for equality with clock_.now(): the tests expect time to
    // stand still until they advance the clock themselves.
    FileTime lastWrite(const Key& key) {
        KeyInfo info;
        EXPECT_EQ(key.info(info), kErrorSuccess);
        return info.lastWrite;
    }
    std::filesystem::path registry() const { return machine() / "registry"; }
    // One database file per user, named by the SID that sidOf gives for the uid. SQL journal data
    // sits beside it under the same name plus "-journal".
    std::filesystem::path userHive(uid_t uid) const { return registry() / "users" / (sidOf(uid) + ".db"); }
};

// Counts up from index 0 and stops at the first result that is not success. An error therefore
// looks like the end of the list: an empty vector alone does not prove that the key has no
// subkeys.
std::vector<std::string> subKeyNames(const Key& key) {
    std::vector<std::string> names;
    std::string name;
    for (uint32_t i = 0; key.enumSubKey(i, name) == kErrorSuccess; ++i) names.push_back(name);
    return names;
}

// Ends at the first failure in the same way as subKeyNames. A default value would show up here as
// an empty name.
std::vector<std::string> valueNames(const Key& key) {
    std::vector<std::string> names;
    std::string name;
    for (uint32_t i = 0; key.enumValue(i, name) == kErrorSuccess; ++i) names.push_back(name);
    return names;
}

TEST_F(Registry, EnumeratesInCaseInsensitiveOrderKeepingCase) {
    // '_' (0x5F) lies between the upper and lower case letters in ASCII, so whether "a_b" comes
    // before "AB" depends on the direction in which case is folded. The names with an underscore
    // pin the store to the same choice as compareNoCase.
    const std::vector<std::string> names = {"beta", "Alpha", "GAMMA", "a_b",  "AB",
                                            "_x",   "Zed",   "0010",  "0002", "alphA1"};
    Key base = make(Hive::LocalMachine, kBase);
    for (const auto& name : names) {
        Key sub;
        ASSERT_EQ(base.createSubKey(name, sub), kErrorSuccess);
        ASSERT_EQ(base.setDword(name, 1), kErrorSuccess);
    }
    std::vector<std::string> expected = names;
    // No two names are equal when case is ignored ("Alpha" and "alphA1" differ in length), so the
    // unstable std::sort can give only one order.
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return compareNoCase(a, b) < 0; });
    EXPECT_EQ(subKeyNames(base), expected);
    EXPECT_EQ(valueNames(base), expected);

    // The first spelling stays: another case finds the same key and value.
    Key again;
    // Starts as true so that the check below proves the call wrote false, not that the variable
    // was left alone.
    bool created = true;
    ASSERT_EQ(base.createSubKey("ALPHA", again, &created), kErrorSuccess);
    EXPECT_FALSE(created);
    ASSERT_EQ(base.setDword("ALPHA", 2), kErrorSuccess);
    uint32_t value = 0;
    EXPECT_EQ(base.readDword("alpha", value), kErrorSuccess);
    EXPECT_EQ(value, 2u);
    EXPECT_EQ(subKeyNames(base), expected);
    EXPECT_EQ(valueNames(base), expected);

    std::string name;
    // Valid indexes run from 0 to 9 for the ten names, so index 10 is the first one past the end.
    EXPECT_EQ(base.enumSubKey(uint32_t(names.size()), name), kErrorNoMoreItems);
    EXPECT_EQ(base.enumValue(uint32_t(names.size()), name), kErrorNoMoreItems);
}

TEST_F(Registry, ValuesAreByteExactWithTheirWrittenSize) {
    struct Case {
        const char* name;
        uint32_t type;
        std::vector<uint8_t> data;
    };
    // The stored size must be the caller's byte count, not one worked out from the type or from
    // the first NUL. "LogFile" is a one-character string in 261 bytes and has to come back as 261;
    // "Blob" has zeros at its start, middle and end.
    const std::vector<Case> cases = {
        {"Dword", REG_DWORD, {0x01, 0x20, 0x00, 0x00}},
        {"Text", REG_SZ, {'a', 'b', 0}},
        {"LogFile", REG_SZ,
         [] {
             std::vector<uint8_t> v(261, 0);
             v[0] = '/';
             return v;
         }()},  // padded past its NUL
        {"Multi", REG_MULTI_SZ, {'a', 0, 'b', 'c', 0, 0}},
        {"Blob", REG_BINARY, {0x00, 0xff, 0x00, 0x80, 0x00}},
        {"Empty", REG_BINARY, {}},
        {"", REG_SZ, {'d', 0}},  // the default value
        {"ExtInfo", REG_BINARY, std::vector<uint8_t>(968, 0xA5)},
    };
    Key key = make(Hive::CurrentUser, kBase);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(key.setValue(c.name, c.type, c.data), kErrorSuccess);
        uint32_t type = 0;
        uint32_t size = 0;
        // A null data pointer asks for the type and size alone, which is how a caller learns how
        // large a buffer to bring.
        ASSERT_EQ(key.queryValue(c.name, &type, nullptr, &size), kErrorSuccess);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(size, c.data.size());

        // The eight extra bytes hold 0xEE, a value found in none of the cases, so a write past the
        // end shows. They also keep the buffer from being empty for the "Empty" case.
        std::vector<uint8_t> buffer(c.data.size() + 8, 0xEE);
        size = uint32_t(c.data.size());
        ASSERT_EQ(key.queryValue(c.name, nullptr, buffer.data(), &size), kErrorSuccess);
        EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + size), c.data);
        EXPECT_EQ(buffer[c.data.size()], 0xEE);  // nothing written past the value

        if (!c.data.empty()) {
            // One byte short must fail and still report the full size: "Text" offered 2 bytes
            // answers with 3. The empty value is left out because 0 - 1 would wrap round to a huge
            // size.
            size = uint32_t(c.data.size() - 1);
            EXPECT_EQ(key.queryValue(c.name, nullptr, buffer.data(), &size), kErrorMoreData);
            EXPECT_EQ(size, c.data.size());
        }
        std::vector<uint8_t> whole;
        ASSERT_EQ(key.readValue(c.name, type, whole), kErrorSuccess);
        EXPECT_EQ(whole, c.data);
    }
    // Enumeration gives the same bytes.
    std::string name;
    uint32_t type = 0;
    std::vector<uint8_t> data;
    // Index 0 is the default value although it was written seventh: enumeration goes by name, and
    // the empty name sorts before the others.
    ASSERT_EQ(key.enumValue(0, name, &type, &data), kErrorSuccess);
    EXPECT_EQ(name, "");
    EXPECT_EQ(data, (std::vector<uint8_t>{'d', 0}));

    // A shorter rewrite leaves exactly the new bytes.
    ASSERT_EQ(key.setValue("ExtInfo", REG_BINARY, std::vector<uint8_t>{1, 2}), kErrorSuccess);
    uint32_t size = 0;
    ASSERT_EQ(key.queryValue("ExtInfo", nullptr, nullptr, &size), kErrorSuccess);
    EXPECT_EQ(size, 2u);

    uint32_t value = 0;
    std::string text;
    EXPECT_EQ(key.queryValue("Missing", &type, nullptr, &size), kErrorFileNotFound);
    EXPECT_EQ(key.readDword("Missing", value), kErrorFileNotFound);
    EXPECT_EQ(key.deleteValue("Missing"), kErrorFileNotFound);
    // A value that exists with the wrong type gives a different error from a missing one, so
    // callers can tell the two apart.
    EXPECT_EQ(key.readDword("Text", value), kErrorInvalidData);
    // readString cuts at the first NUL, so the 261 stored bytes read as the single character "/",
    // while readValue above returned them whole.
    ASSERT_EQ(key.readString("LogFile", text), kErrorSuccess);
    EXPECT_EQ(text, "/");
    // "profile 1" has 9 characters, which makes 10 bytes in the store.
    ASSERT_EQ(key.setString("Name", "profile 1"), kErrorSuccess);
    ASSERT_EQ(key.queryValue("Name", nullptr, nullptr, &size), kErrorSuccess);
    EXPECT_EQ(size, 10u);  // stored with its NUL
    ASSERT_EQ(key.deleteValue("Name"), kErrorSuccess);
    EXPECT_EQ(key.readString("Name", text), kErrorFileNotFound);
}

TEST_F(Registry, LastWriteTimeMovesWithEachChangeAndComesFromTheClock) {
    Key base = make(Hive::LocalMachine, kBase);
    Key profiles = make(Hive::LocalMachine, std::string(kBase) + "\\Profiles");
    Key sub;
    ASSERT_EQ(profiles.createSubKey("0001", sub), kErrorSuccess);
    // Creating a key stamps it at once, before it has any value.
    EXPECT_EQ(lastWrite(sub), clock_.now());

    struct Change {
        const char* what;
        HostError (*apply)(const Key& profiles);
    };
    // The entries run in this order and lean on each other: the value that is set is rewritten and
    // then deleted, and "0002" is created by one entry and removed by the next. Writing the same
    // number again still counts as a change.
    const Change changes[] = {
        {"set value", [](const Key& k) { return k.setDword("IdControl", 0x1001); }},
        {"rewrite value", [](const Key& k) { return k.setDword("IdControl", 0x1001); }},
        {"delete value", [](const Key& k) { return k.deleteValue("IdControl"); }},
        {"create subkey",
         [](const Key& k) {
             Key s;
             return k.createSubKey("0002", s);
         }},
        {"delete subkey", [](const Key& k) { return k.deleteSubKey("0002"); }},
        {"delete tree",
         [](const Key& k) {
             Key s;
             if (const platform::HostError err = k.createSubKey("0003\\x", s); err != kErrorSuccess) return err;
             return k.deleteTree("0003");
         }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        const FileTime baseBefore = lastWrite(base);
        // Time moves before the change, so a timestamp left over from the previous entry cannot
        // pass for a new one.
        clock_.advance(60000);
        ASSERT_EQ(change.apply(profiles), kErrorSuccess);
        EXPECT_EQ(lastWrite(profiles), clock_.now());
        EXPECT_EQ(lastWrite(base), baseBefore);  // only the key that changed
    }

    // Reads move nothing; a subkey's value change moves the subkey alone.
    const FileTime before = lastWrite(profiles);
    clock_.advance(60000);
    uint32_t value = 0;
    std::string name;
    // Whether the reads find anything does not matter: only that they move nothing.
    static_cast<void>(profiles.readDword("IdControl", value));
    static_cast<void>(profiles.enumSubKey(0, name));
    // A flush writes out what is there but is no change to the key, so it must leave the time
    // alone as well.
    ASSERT_EQ(profiles.flush(), kErrorSuccess);
    EXPECT_EQ(lastWrite(profiles), before);
    ASSERT_EQ(sub.setValue("BasicInfo", REG_BINARY, std::vector<uint8_t>(128, 1)), kErrorSuccess);
    EXPECT_EQ(lastWrite(profiles), before);
    // "0002" and "0003" are gone by now, which leaves "0001" as index 0. The listed time must be
    // that subkey's own, not that of the key being enumerated.
    FileTime listed{};
    ASSERT_EQ(profiles.enumSubKey(0, name, &listed), kErrorSuccess);
    EXPECT_EQ(listed, clock_.now());
    EXPECT_EQ(lastWrite(sub), clock_.now());
}

TEST_F(Registry, InfoCountsAndLongestNames) {
    Key key = make(Hive::LocalMachine, kBase);
    Key sub;
    ASSERT_EQ(key.createSubKey("Interfaces", sub), kErrorSuccess);
    ASSERT_EQ(key.createSubKey("Zweig\xC3\xBC\xC3\xBC", sub), kErrorSuccess);  // 7 characters, 9 bytes
    ASSERT_EQ(key.setDword("CtrlCode", 1), kErrorSuccess);
    ASSERT_EQ(key.setValue("Context", REG_BINARY, std::vector<uint8_t>(72, 0)), kErrorSuccess);
    ASSERT_EQ(key.setString("LogonUserSid", "S-1-5-21"), kErrorSuccess);
    KeyInfo info;
    ASSERT_EQ(key.info(info), kErrorSuccess);
    // The longest subkey name is "Interfaces" with 10 characters and the longest value name
    // "LogonUserSid" with 12. The largest data is the 72-byte blob, against 9 bytes for the SID
    // string with its NUL and 4 for the number.
    EXPECT_EQ(info.subKeys, 2u);
    EXPECT_EQ(info.maxSubKeyLen, 10u);
    EXPECT_EQ(info.values, 3u);
    EXPECT_EQ(info.maxValueNameLen, 12u);
    EXPECT_EQ(info.maxValueLen, 72u);
    // The second createSubKey put its key into the same handle, so this asks about the "Zweig"
    // key, which has nothing below it. The terms are unsigned and the sum is used as one check
    // that they are zero.
    ASSERT_EQ(sub.info(info), kErrorSuccess);
    EXPECT_EQ(info.subKeys + info.values + info.maxSubKeyLen + info.maxValueLen, 0u);
}

TEST_F(Registry, NamesAreCheckedAsTheHostChecksThem) {
    Key base = make(Hive::LocalMachine, kBase);
    // Both strings are exactly at the limit: 255 characters for one part of a key path and 16383
    // for a value name. One more character must be refused.
    const std::string key255(255, 'k');
    const std::string value16383(16383, 'v');
    struct Case {
        std::string path;
        HostError createResult;
    };
    // The first three paths each contain an empty part, from a doubled, a leading or a trailing
    // backslash. The embedded NUL needs the explicit length 3, because a plain literal would end
    // at "a". The last two hold quotes, SQL text and wildcards, which are legal and must be kept
    // as plain characters.
    const std::vector<Case> keys = {
        {"a\\\\b", kErrorInvalidParameter},
        {"\\a", kErrorInvalidParameter},
        {"a\\", kErrorInvalidParameter},
        {key255 + "k", kErrorInvalidParameter},
        {std::string("a\0b", 3), kErrorInvalidParameter},
        {key255, kErrorSuccess},
        {"x'); DROP TABLE keys; --", kErrorSuccess},
        {"%s\"*?", kErrorSuccess},
    };
    for (const auto& c : keys) {
        Key out;
        EXPECT_EQ(base.createSubKey(c.path, out), c.createResult) << c.path.size();
        // The name is checked before the lookup, so a malformed path answers
        // kErrorInvalidParameter and not kErrorFileNotFound, even though no such key exists.
        EXPECT_EQ(base.openSubKey(c.path, Access::Read, out),
                  c.createResult == kErrorSuccess ? kErrorSuccess : kErrorInvalidParameter);
    }
    EXPECT_EQ(base.setDword(value16383 + "v", 1), kErrorInvalidParameter);
    EXPECT_EQ(base.setDword(value16383, 1), kErrorSuccess);
    // A backslash separates the parts of a key path but is an ordinary character in a value name.
    EXPECT_EQ(base.setDword("a\\b' OR 1=1", 7), kErrorSuccess);
    uint32_t value = 0;
    EXPECT_EQ(base.readDword("a\\b' OR 1=1", value), kErrorSuccess);
    EXPECT_EQ(value, 7u);
    // An empty path would mean the key itself, and a key cannot be deleted through its own handle
    // this way.
    EXPECT_EQ(base.deleteSubKey(""), kErrorInvalidParameter);
    // Only the three accepted names may be listed, which shows that the refused creates left
    // nothing behind, not even the first part of "a\\b".
    EXPECT_EQ(subKeyNames(base), (std::vector<std::string>{"%s\"*?", key255, "x'); DROP TABLE keys; --"}));

    // A key that was never opened has no handle to work with, and each call on it must say so.
    Key none;
    std::string name;
    KeyInfo info;
    EXPECT_EQ(none.setDword("v", 1), kErrorInvalidHandle);
    EXPECT_EQ(none.enumSubKey(0, name), kErrorInvalidHandle);
    EXPECT_EQ(none.info(info), kErrorInvalidHandle);
}

// A library unloaded at the process's end calls in after the thread's own registry state has
// gone: it gets an error, never the freed state.
TEST_F(Registry, CallsAfterTheThreadsRegistryStateEndedAnswerAnError) {
    make(Hive::LocalMachine, "SOFTWARE\\Late");
    // Starts as success so that the check at the end also fails if the destructor never ran or
    // never stored a result.
    HostError late = kErrorSuccess;
    std::thread([&] {
        struct LateCaller {
            HostError* result;
            // Runs while the thread is ending, before join returns, so the result it points to on
            // the test's stack is still alive.
            ~LateCaller() {
                Key key;
                *result = Key::open(Hive::LocalMachine, "SOFTWARE\\Late", Access::Read, key);
            }
        };
        // Made before the registry's own state, so it ends after it.
        thread_local LateCaller caller{&late};
        // This must stay below the thread_local. A local one is built when control reaches it, and
        // thread-locals are destroyed in reverse order of construction; with the first registry
        // call placed above it, the registry state would outlive the caller and the test would
        // show nothing.
        Key key;
        EXPECT_EQ(Key::open(Hive::LocalMachine, "SOFTWARE\\Late", Access::Read, key), kErrorSuccess);
    }).join();
    EXPECT_NE(late, kErrorSuccess);
}

TEST_F(Registry, ReadAccessRefusesWrites) {
    ASSERT_EQ(make(Hive::LocalMachine, kBase).setDword("CtrlCode", 1), kErrorSuccess);
    Key reader;
    ASSERT_EQ(Key::open(Hive::LocalMachine, kBase, Access::Read, reader), kErrorSuccess);
    EXPECT_FALSE(reader.writable());
    Key sub;
    // The access asked for at open decides, not the rights of the process: the same process wrote
    // this value a moment ago through another handle.
    EXPECT_EQ(reader.setDword("CtrlCode", 2), kErrorAccessDenied);
    EXPECT_EQ(reader.createSubKey("x", sub), kErrorAccessDenied);
    EXPECT_EQ(reader.deleteValue("CtrlCode"), kErrorAccessDenied);
    uint32_t value = 0;
    EXPECT_EQ(reader.readDword("CtrlCode", value), kErrorSuccess);
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(Key::open(Hive::LocalMachine, "SOFTWARE\\Other", Access::Read, sub), kErrorFileNotFound);
}

TEST_F(Registry, DeletingAKeyWithSubkeysIsRefusedAndDeletedHandlesFail) {
    Key base = make(Hive::LocalMachine, kBase);
    Key profile = make(Hive::LocalMachine, std::string(kBase) + "\\Profiles\\0001");
    ASSERT_EQ(profile.setDword("Id", 0x1001), kErrorSuccess);
    // Refused because "0001" is still below it. A missing name gives kErrorFileNotFound instead,
    // from deleteSubKey and deleteTree alike.
    EXPECT_EQ(base.deleteSubKey("Profiles"), kErrorAccessDenied);
    EXPECT_EQ(base.deleteSubKey("Missing"), kErrorFileNotFound);
    EXPECT_EQ(base.deleteTree("Missing"), kErrorFileNotFound);
    Key still;
    // Two handles, this one and profile, are open on the key when it is deleted. Open handles do
    // not hold a key in place.
    ASSERT_EQ(base.openSubKey("Profiles\\0001", Access::Read, still), kErrorSuccess);
    ASSERT_EQ(base.deleteSubKey("Profiles\\0001"), kErrorSuccess);
    ASSERT_EQ(base.deleteSubKey("Profiles"), kErrorSuccess);

    Key sub;
    std::string name;
    uint32_t value = 0;
    KeyInfo info;
    // A handle to a deleted key answers kErrorKeyDeleted for reads, writes, enumeration and flush
    // alike, before the named value or subkey matters. Looking the key up by name from a live
    // parent, as in the last check here, gives kErrorFileNotFound.
    EXPECT_EQ(profile.readDword("Id", value), kErrorKeyDeleted);
    EXPECT_EQ(profile.setDword("Id", 1), kErrorKeyDeleted);
    EXPECT_EQ(profile.openSubKey("", Access::Read, sub), kErrorKeyDeleted);
    EXPECT_EQ(profile.createSubKey("x", sub), kErrorKeyDeleted);
    EXPECT_EQ(profile.enumSubKey(0, name), kErrorKeyDeleted);
    EXPECT_EQ(profile.enumValue(0, name), kErrorKeyDeleted);
    EXPECT_EQ(profile.info(info), kErrorKeyDeleted);
    EXPECT_EQ(profile.flush(), kErrorKeyDeleted);
    EXPECT_EQ(profile.deleteValue("Id"), kErrorKeyDeleted);
    EXPECT_EQ(base.openSubKey("Profiles", Access::Read, sub), kErrorFileNotFound);

    // A tree goes with everything below it; recreated keys start empty.
    Key deep = make(Hive::LocalMachine, std::string(kBase) + "\\T\\a\\b\\c");
    ASSERT_EQ(deep.setDword("v", 1), kErrorSuccess);
    ASSERT_EQ(base.deleteTree("T"), kErrorSuccess);
    bool created = false;
    ASSERT_EQ(base.createSubKey("T\\a\\b\\c", sub, &created), kErrorSuccess);
    EXPECT_TRUE(created);
    EXPECT_EQ(sub.readDword("v", value), kErrorFileNotFound);
    // The path exists again at this point, but deep was opened on the key that went with the tree,
    // so it stays dead.
    EXPECT_EQ(deep.info(info), kErrorKeyDeleted);
}

TEST_F(Registry, KeyDeletedByAnotherProcessFailsAndIsNeverRecreated) {
    const std::string path = std::string(kBase) + "\\Profiles\\0001";
    Key profile = make(Hive::LocalMachine, path);
    ASSERT_EQ(profile.setDword("Id", 0x1001), kErrorSuccess);
    ASSERT_EQ(vdtest::runChild([&] {
                  Key base;
                  if (Key::open(Hive::LocalMachine, std::string(kBase) + "\\Profiles", Access::All, base) !=
                      platform::kErrorSuccess)
                      return 1;
                  // The child passes the delete's error code out as its exit code, so the parent's
                  // 0 means that the delete succeeded.
                  return int(base.deleteTree("0001").code());
              }),
              0);
    KeyInfo info;
    EXPECT_EQ(profile.info(info), kErrorKeyDeleted);
    // The write must not bring the key back either, which the open by path below confirms.
    EXPECT_EQ(profile.setDword("Id", 0x1002), kErrorKeyDeleted);
    Key sub;
    EXPECT_EQ(Key::open(Hive::LocalMachine, path, Access::Read, sub), kErrorFileNotFound);

    // A new key of that name is another key: the old handle stays dead.
    bool created = false;
    ASSERT_EQ(Key::create(Hive::LocalMachine, path, sub, &created), kErrorSuccess);
    EXPECT_TRUE(created);
    EXPECT_EQ(profile.setDword("Id", 0x1003), kErrorKeyDeleted);
    uint32_t value = 0;
    // Neither the old 0x1001 nor the 0x1003 just tried through the dead handle may turn up in the
    // new key.
    EXPECT_EQ(sub.readDword("Id", value), kErrorFileNotFound);
}

TEST_F(Registry, MachineHiveIsCreatedOnlyByAWriter) {
    Key key;
    // An empty path names the root of the hive. Even that is not found while the file is missing,
    // and asking for it with read access must not create the file.
    EXPECT_EQ(Key::open(Hive::LocalMachine, "", Access::Read, key), kErrorFileNotFound);
    EXPECT_EQ(Key::open(Hive::LocalMachine, kBase, Access::Read, key), kErrorFileNotFound);
    EXPECT_FALSE(std::filesystem::exists(registry() / "HKLM.db"));
    // Opening the root for writing is enough to make the database and the folders around it; no
    // key has to be created.
    ASSERT_EQ(Key::open(Hive::LocalMachine, "", Access::All, key), kErrorSuccess);
    struct stat st {};
    ASSERT_EQ(::stat((registry() / "HKLM.db").c_str(), &st), 0);
    // The mask keeps the permission bits along with setuid, setgid and sticky, so a stray special
    // bit would fail too. 0644 lets other users read the machine hive while the owner alone writes
    // it.
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    ASSERT_EQ(::stat(registry().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    ASSERT_EQ(::stat((registry() / "users").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);  // only an administrator's process makes hives there
}

// A hive of a layout this build does not know is neither read as one it knows nor rebuilt.
TEST_F(Registry, AHiveOfAnUnknownLayoutIsRefused) {
    ASSERT_EQ(make(Hive::LocalMachine, kBase).setDword("CtrlCode", 1), kErrorSuccess);
    {
        // The database header keeps the layout's version big-endian at offset 60.
        std::fstream file(registry() / "HKLM.db", std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(60);
        // The length is given because the text begins with NUL bytes and would otherwise count as
        // empty.
        file.write("\0\0\0\x02", 4);
        ASSERT_TRUE(file.good());
    }
    // A child opens the hive afresh; this thread's connection still knows the old file.
    EXPECT_EQ(vdtest::runChild([] {
                  Key key;
                  if (Key::open(Hive::LocalMachine, kBase, Access::Read, key) != kErrorInvalidData) return 1;
                  // Create is tried as well as open, since a writer may make a missing hive but
                  // must not replace one it cannot read.
                  if (Key::create(Hive::LocalMachine, kBase, key) != kErrorInvalidData) return 2;
                  return 0;
              }),
              0);
}

TEST_F(Registry, EachMachineFolderHasHivesOfItsOwn) {
    ASSERT_EQ(make(Hive::LocalMachine, kBase).setDword("CtrlCode", 1), kErrorSuccess);
    ASSERT_EQ(make(Hive::CurrentUser, kBase).setDword("CtrlCode", 1), kErrorSuccess);
    std::string other = (std::filesystem::temp_directory_path() / "vdmachine.XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs the string's own writable
    // buffer, and other holds the real folder name afterwards.
    ASSERT_NE(::mkdtemp(other.data()), nullptr);
    ::setenv("VERADYN_MACHINE", other.c_str(), 1);
    Key key;
    // This thread has already used both hives of the first folder. Finding nothing here shows that
    // the changed setting takes effect at once and that the earlier connections are not used for
    // the new folder.
    EXPECT_EQ(Key::open(Hive::LocalMachine, kBase, Access::Read, key), kErrorFileNotFound);
    EXPECT_EQ(Key::open(Hive::CurrentUser, kBase, Access::Read, key), kErrorFileNotFound);
    ::setenv("VERADYN_MACHINE", machine().c_str(), 1);
    std::filesystem::remove_all(other);
    uint32_t mode = 0;
    // With the setting put back, the first folder's data is reachable again in the same thread.
    ASSERT_EQ(Key::open(Hive::LocalMachine, kBase, Access::Read, key), kErrorSuccess);
    EXPECT_EQ(key.readDword("CtrlCode", mode), kErrorSuccess);
}

TEST_F(Registry, OrdinaryUserReadsTheMachineHiveButCannotWriteIt) {
    const uid_t nobody = vdtest::nobodyUid();
    // uid_t(-1) means that no such account was found. Root is needed to create the machine hive as
    // one user and start the child as another.
    if (nobody == uid_t(-1) || ::geteuid() != 0) GTEST_SKIP() << "needs root and an account nobody";
    ASSERT_EQ(make(Hive::LocalMachine, kBase).setDword("CtrlCode", 2), kErrorSuccess);
    const int code = vdtest::runChild(
        [] {
            Key key;
            if (Key::open(Hive::LocalMachine, kBase, Access::All, key) != kErrorAccessDenied) return 1;
            if (Key::create(Hive::LocalMachine, "SOFTWARE\\Mine", key) != kErrorAccessDenied) return 2;
            // A transaction on the machine hive is refused at its start, before any change is
            // tried, so status has to be looked at first.
            if (Transaction(Hive::LocalMachine).status() != kErrorAccessDenied) return 3;
            if (Key::open(Hive::LocalMachine, kBase, Access::Read, key) != kErrorSuccess) return 4;
            uint32_t mode = 0;
            if (key.readDword("CtrlCode", mode) != kErrorSuccess || mode != 2) return 5;
            if (key.setDword("CtrlCode", 0) != kErrorAccessDenied) return 6;
            // The user's own hive is theirs to write.
            Key own;
            if (Key::create(Hive::CurrentUser, kBase, own) != kErrorSuccess) return 7;
            return own.setDword("CtrlCode", 1) == kErrorSuccess ? 0 : 8;
        },
        nobody);
    EXPECT_EQ(code, 0);
    uint32_t mode = 0;
    ASSERT_EQ(make(Hive::LocalMachine, kBase).readDword("CtrlCode", mode), kErrorSuccess);
    // Still the 2 that root wrote: neither the refused opens nor the write of 0 through the read
    // handle changed it.
    EXPECT_EQ(mode, 2u);
    struct stat st {};
    ASSERT_EQ(::stat(userHive(nobody).c_str(), &st), 0);
    // The child made this file itself, so it belongs to that user, and 0600 shuts out other
    // ordinary users, unlike the machine hive's 0644.
    EXPECT_EQ(st.st_uid, nobody);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(Registry, OrdinaryUserFindsNoMachineHiveAndCannotMakeOne) {
    const uid_t nobody = vdtest::nobodyUid();
    if (nobody == uid_t(-1) || ::geteuid() != 0) GTEST_SKIP() << "needs root and an account nobody";
    make(Hive::CurrentUser, kBase);  // the registry folders exist
    const int code = vdtest::runChild(
        [] {
            Key key;
            // Reading reports a missing hive as not found, while creating is a matter of rights
            // and reports access denied. The file check after the child shows that neither attempt
            // left an empty database behind.
            if (Key::open(Hive::LocalMachine, kBase, Access::Read, key) != kErrorFileNotFound) return 1;
            return Key::create(Hive::LocalMachine, kBase, key) == kErrorAccessDenied ? 0 : 2;
        },
        nobody);
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(std::filesystem::exists(registry() / "HKLM.db"));
}

TEST_F(Registry, UserHiveThatIsNotTheUsersOwnIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand files to another uid";
    // chown takes plain numbers, so no account with this uid has to exist.
    constexpr uid_t kOther = 54321;
    struct Case {
        const char* what;
        const char* file;  // suffix of the hive path handed to kOther
    };
    // A wrong owner on either file must be enough for refusal. The journal is tested by itself
    // because the database engine may read it when opening the hive; it is there to be handed over
    // after the write below.
    const Case cases[] = {{"hive", ""}, {"journal", "-journal"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Key key = make(Hive::CurrentUser, kBase);
        ASSERT_EQ(key.setDword("v", 1), kErrorSuccess);
        const std::string file = userHive(::geteuid()).string() + c.file;
        ASSERT_EQ(::chown(file.c_str(), kOther, kOther), 0);
        // A fresh process decides anew (this one keeps its open connection).
        EXPECT_EQ(vdtest::runChild([] {
                      Key k;
                      return int(Key::open(Hive::CurrentUser, kBase, Access::Read, k).code());
                  }),
                  int(kErrorAccessDenied.code()));
        // Hands the file back to root, the user running this test, so that the next round can
        // start from a hive that opens.
        ASSERT_EQ(::chown(file.c_str(), 0, 0), 0);
    }
}

TEST_F(Registry, UsersEnumeratesTheSidsThatHaveAHive) {
    const uid_t nobody = vdtest::nobodyUid();
    if (nobody == uid_t(-1) || ::geteuid() != 0) GTEST_SKIP() << "needs root and an account nobody";
    ASSERT_EQ(make(Hive::CurrentUser, kBase).setDword("CtrlCode", 1), kErrorSuccess);
    ASSERT_EQ(vdtest::runChild(
                  [] {
                      Key key;
                      if (Key::create(Hive::CurrentUser, kBase, key) != kErrorSuccess) return 1;
                      return int(key.setDword("CtrlCode", 7).code());
                  },
                  nobody),
              0);
    // The temporary stream closes at the end of the statement. The file must add no subkey: the
    // count below stays at 2.
    std::ofstream(registry() / "users" / "stray.txt") << "not a hive";

    Key users;
    ASSERT_EQ(Key::open(Hive::Users, "", Access::Read, users), kErrorSuccess);
    // The subkeys of Users come from the hive files in the folder, one per SID, in the same order
    // that ignores case as ordinary subkeys.
    std::vector<std::string> expected = {userSid(), sidOf(nobody)};
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return compareNoCase(a, b) < 0; });
    EXPECT_EQ(subKeyNames(users), expected);
    KeyInfo info;
    ASSERT_EQ(users.info(info), kErrorSuccess);
    EXPECT_EQ(info.subKeys, 2u);
    EXPECT_EQ(info.maxSubKeyLen, uint32_t(std::max(expected[0].size(), expected[1].size())));

    // An administrator reads another user's hive through HKEY_USERS.
    Key other;
    ASSERT_EQ(users.openSubKey(sidOf(nobody) + "\\" + kBase, Access::Read, other), kErrorSuccess);
    uint32_t mode = 0;
    ASSERT_EQ(other.readDword("CtrlCode", mode), kErrorSuccess);
    EXPECT_EQ(mode, 7u);
    // A well-formed SID without a hive, two names that would climb out of the users folder to the
    // machine hive with either kind of slash, and the stray file's name without its ending. All
    // must look like keys that do not exist.
    const std::string missing[] = {sidOf(99999), "..\\HKLM", "../HKLM", "stray"};
    for (const auto& sid : missing)
        EXPECT_EQ(Key::open(Hive::Users, sid, Access::Read, other), kErrorFileNotFound) << sid;
    EXPECT_EQ(users.setDword("v", 1), kErrorAccessDenied);
    // A transaction works on one hive, whereas Users is a view over one file per user, so it is
    // refused as a bad argument.
    EXPECT_EQ(Transaction(Hive::Users).status(), kErrorInvalidParameter);
}

TEST_F(Registry, TransactionLandsWhole) {
    Key list = make(Hive::CurrentUser, std::string(kBase) + "\\Profiles");
    const FileTime before = lastWrite(list);
    // Uses list, which was opened before any transaction, so handles that already exist have to
    // take part. The flush in the middle must not commit early, or the first profile would survive
    // being abandoned.
    const auto writeProfile = [&](const char* name) {
        Key profile;
        EXPECT_EQ(list.createSubKey(name, profile), kErrorSuccess);
        EXPECT_EQ(profile.setValue("ExtInfo", REG_BINARY, std::vector<uint8_t>(968, 2)), kErrorSuccess);
        EXPECT_EQ(profile.setValue("BasicInfo", REG_BINARY, std::vector<uint8_t>(128, 1)), kErrorSuccess);
        EXPECT_EQ(profile.flush(), kErrorSuccess);
        EXPECT_EQ(profile.setValue("FootPrint", REG_BINARY, std::vector<uint8_t>(16, 3)), kErrorSuccess);
    };
    // With the clock moved, a rolled-back change that still touched the list's time would show
    // against before.
    clock_.advance(60000);
    {
        Transaction abandoned(Hive::CurrentUser);
        ASSERT_EQ(abandoned.status(), kErrorSuccess);
        writeProfile("0001");
        EXPECT_EQ(subKeyNames(list), std::vector<std::string>{"0001"});  // seen inside
    }
    {
        Transaction outer(Hive::CurrentUser);
        writeProfile("0002");
        {
            Transaction inner(Hive::CurrentUser);
            writeProfile("0003");
            // Destroyed without commit: the outer one cannot commit either.
        }
        // The outer transaction had no failure of its own, yet its commit is refused and "0002" is
        // lost along with "0003". Nested transactions stand or fall together.
        EXPECT_EQ(outer.commit(), kErrorWriteFault);
    }
    EXPECT_EQ(subKeyNames(list), std::vector<std::string>{});
    EXPECT_EQ(lastWrite(list), before);
    {
        Transaction outer(Hive::CurrentUser);
        writeProfile("0004");
        {
            Transaction inner(Hive::CurrentUser);
            writeProfile("0005");
            // An inner commit only lets the outer one go on; the data lands when the outermost
            // commits.
            EXPECT_EQ(inner.commit(), kErrorSuccess);
        }
        EXPECT_EQ(subKeyNames(list), (std::vector<std::string>{"0004", "0005"}));
        // Not yet visible to another thread, which has a connection of its own.
        HostError seen;
        std::thread([&] {
            Key k;
            seen = Key::open(Hive::CurrentUser, std::string(kBase) + "\\Profiles\\0004", Access::Read, k);
        }).join();
        EXPECT_EQ(seen, kErrorFileNotFound);
        EXPECT_EQ(outer.commit(), kErrorSuccess);
        // The first commit finished the transaction, so a second one has nothing to act on and is
        // an error, not a silent success.
        EXPECT_EQ(outer.commit(), kErrorInvalidHandle);
    }
    EXPECT_EQ(subKeyNames(list), (std::vector<std::string>{"0004", "0005"}));
    EXPECT_EQ(lastWrite(list), clock_.now());
}

TEST_F(Registry, ProcessKilledMidTransactionLeavesNothing) {
    Key list = make(Hive::LocalMachine, std::string(kBase) + "\\Profiles");
    ASSERT_EQ(list.setDword("IdControl", 0x1001), kErrorSuccess);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = vdtest::startChild([&] {
        Transaction transaction(Hive::LocalMachine);
        Key profiles;
        Key profile;
        if (Key::open(Hive::LocalMachine, std::string(kBase) + "\\Profiles", Access::All, profiles) !=
            platform::kErrorSuccess)
            return 1;
        if (profiles.setDword("IdControl", 0x1002) != platform::kErrorSuccess ||
            profiles.createSubKey("0001", profile) != platform::kErrorSuccess ||
            profile.setValue("BasicInfo", REG_BINARY, std::vector<uint8_t>(128, 1)) != platform::kErrorSuccess)
            return 4;
        // Sent after the changes are made and before any commit, so the parent kills the child
        // exactly while its transaction is open.
        const char byte = 1;
        if (::write(ready[1], &byte, 1) != 1) return 2;
        ::pause();
        return 3;
    });
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::kill(child, SIGKILL);
    // Death by a signal is reported as 128 plus its number, so SIGKILL (9) gives 137. Any other
    // code would mean that the child ended by itself.
    EXPECT_EQ(vdtest::waitChild(child), 128 + SIGKILL);
    ::close(ready[0]);
    ::close(ready[1]);

    uint32_t id = 0;
    // The child had already set 0x1002 in its transaction. Reading 0x1001 shows that the change
    // was undone, and the write at the end shows that the dead process's lock does not stay
    // behind.
    ASSERT_EQ(list.readDword("IdControl", id), kErrorSuccess);
    EXPECT_EQ(id, 0x1001u);
    EXPECT_EQ(subKeyNames(list), std::vector<std::string>{});
    EXPECT_EQ(list.setDword("IdControl", 0x1003), kErrorSuccess);
}

TEST_F(Registry, ConcurrentWritersLoseNothing) {
    constexpr int kRounds = 200;
    Key counter = make(Hive::LocalMachine, kBase);
    ASSERT_EQ(counter.setDword("Count", 0), kErrorSuccess);
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const auto writer = [&go](int id) {
        return vdtest::startChild([id, &go] {
            // Both start together, once the parent closes the pipe.
            ::close(go[1]);
            char byte = 0;
            // A pipe reads as 0 bytes only when no process holds its write end. That takes the
            // parent and both children closing their copies, which is why each child closes go[1]
            // first.
            if (::read(go[0], &byte, 1) != 0) return 5;
            Key key;
            if (Key::open(Hive::LocalMachine, kBase, Access::All, key) != platform::kErrorSuccess) return 1;
            // A writer that waited its time out for the other one's lock begins again, as a
            // caller would; what it then writes must not be lost.
            int retries = 0;
            for (int i = 0; i < kRounds; ++i) {
                // The write lock is taken here, before the count is read. Reading first and
                // locking later would let both writers read the same number and lose one of the
                // additions.
                Transaction transaction(Hive::LocalMachine);
                // Stepping i back cancels the loop's own increment, so the round is repeated. The
                // retries add up over the whole run, and after five of them a timeout is no longer
                // retried.
                if (transaction.status() == platform::kErrorTimeout && ++retries <= 5) {
                    --i;
                    continue;
                }
                uint32_t count = 0;
                if (key.readDword("Count", count) != platform::kErrorSuccess ||
                    key.setDword("Count", count + 1) != platform::kErrorSuccess)
                    return 2;
                // The name holds the writer and the round, such as "w1-0", so the two writers
                // never share one and a lost write leaves a gap in the total.
                if (key.setDword("w" + std::to_string(id) + "-" + std::to_string(i), count) != platform::kErrorSuccess)
                    return 3;
                if (transaction.commit() != platform::kErrorSuccess) return 4;
            }
            return 0;
        });
    };
    const pid_t first = writer(1);
    const pid_t second = writer(2);
    ::close(go[0]);
    ::close(go[1]);
    EXPECT_EQ(vdtest::waitChild(first), 0);
    EXPECT_EQ(vdtest::waitChild(second), 0);
    uint32_t count = 0;
    ASSERT_EQ(counter.readDword("Count", count), kErrorSuccess);
    EXPECT_EQ(count, 2u * kRounds);
    KeyInfo info;
    ASSERT_EQ(counter.info(info), kErrorSuccess);
    // 200 rounds by two writers make 400 values of their own, and "Count" is the one more.
    EXPECT_EQ(info.values, 2u * kRounds + 1);
}

TEST_F(Registry, ReadSnapshotSeesOneStateWhileAnotherProcessWrites) {
    Key key = make(Hive::LocalMachine, kBase);
    ASSERT_EQ(key.setDword("v", 1), kErrorSuccess);
    // go tells the child that the snapshot has begun; written tells the parent that the child has
    // made its change and not yet committed it.
    int go[2], written[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(written), 0);
    // Forked before the snapshot: a child must not inherit a process's open transaction.
    const pid_t child = vdtest::startChild([&] {
        char byte = 0;
        if (::read(go[0], &byte, 1) != 1) return 5;
        Key k;
        if (Key::open(Hive::LocalMachine, kBase, Access::All, k) != platform::kErrorSuccess) return 1;
        Transaction transaction(Hive::LocalMachine);
        if (k.setDword("v", 2) != platform::kErrorSuccess) return 2;
        // Must come before the commit. The commit waits for the snapshot to end and the parent
        // stays in the snapshot until this byte arrives, so the other order would leave both
        // waiting.
        if (::write(written[1], &byte, 1) != 1) return 4;
        return transaction.commit() == platform::kErrorSuccess ? 0 : 3;  // waits for the snapshot's end
    });
    uint32_t inside = 0, again = 0;
    {
        ReadSnapshot snapshot(Hive::LocalMachine);
        ASSERT_EQ(snapshot.status(), kErrorSuccess);
        ASSERT_EQ(key.readDword("v", inside), kErrorSuccess);
        char byte = 1;
        ASSERT_EQ(::write(go[1], &byte, 1), 1);
        ASSERT_EQ(::read(written[0], &byte, 1), 1);
        ASSERT_EQ(key.readDword("v", again), kErrorSuccess);
        // That writer holds the write lock: a change inside the snapshot fails at once
        // rather than wait for a writer that waits for it.
        EXPECT_EQ(key.setDword("mine", 7), kErrorTimeout);
    }
    EXPECT_EQ(inside, 1u);
    EXPECT_EQ(again, 1u);
    // Waiting has to happen after the snapshot's block has closed, since the child cannot finish
    // its commit before then.
    EXPECT_EQ(vdtest::waitChild(child), 0);
    for (int fd : {go[0], go[1], written[0], written[1]}) ::close(fd);
    uint32_t after = 0;
    ASSERT_EQ(key.readDword("v", after), kErrorSuccess);
    EXPECT_EQ(after, 2u);
}

TEST_F(Registry, ChangesInsideAReadSnapshotLandAtItsEnd) {
    Key key = make(Hive::CurrentUser, kBase);
    {
        ReadSnapshot snapshot(Hive::CurrentUser);
        ASSERT_EQ(snapshot.status(), kErrorSuccess);
        uint32_t value = 0;
        EXPECT_EQ(key.readDword("mine", value), kErrorFileNotFound);
        // A snapshot does not forbid writing when no other process holds the write lock; the
        // change is kept back with it instead.
        EXPECT_EQ(key.setDword("mine", 7), kErrorSuccess);
        {
            Transaction inner(Hive::CurrentUser);
            EXPECT_EQ(key.setDword("more", 8), kErrorSuccess);
            // The commit succeeds but does not end the surrounding snapshot, so "more" stays as
            // private as "mine" until the block closes.
            EXPECT_EQ(inner.commit(), kErrorSuccess);
        }
        HostError seen;
        std::thread([&] {
            Key k;
            uint32_t v = 0;
            // kErrorGenFailure stands for a key that could not be opened, so the
            // kErrorFileNotFound expected below can only come from the missing value.
            seen = Key::open(Hive::CurrentUser, kBase, Access::Read, k) == platform::kErrorSuccess
                       ? k.readDword("mine", v)
                       : kErrorGenFailure;
        }).join();
        EXPECT_EQ(seen, kErrorFileNotFound) << "not visible before the snapshot ends";
    }
    uint32_t mine = 0, more = 0;
    ASSERT_EQ(key.readDword("mine", mine), kErrorSuccess);
    ASSERT_EQ(key.readDword("more", more), kErrorSuccess);
    // 7 + 8: both the direct write and the one from the inner transaction arrived, without any
    // commit on the snapshot itself.
    EXPECT_EQ(mine + more, 15u);
}

TEST_F(Registry, WriteFaultFailsTheNthChangeAndCountsEveryKind) {
    // Made before the fault function is set, so creating this key is not counted and the numbers
    // below start at 1.
    Key base = make(Hive::CurrentUser, kBase);
    std::vector<uint64_t> seen;
    // The function is asked before a change is made and gets its running number. Anything but
    // success becomes the result of that call, as the third change shows.
    setWriteFault([&](uint64_t nth) -> platform::HostError {
        seen.push_back(nth);
        return nth == 3 ? kErrorKeyDeleted : kErrorSuccess;
    });
    Key sub;
    EXPECT_EQ(base.createSubKey("a", sub), kErrorSuccess);  // 1
    EXPECT_EQ(sub.setDword("x", 1), kErrorSuccess);         // 2
    EXPECT_EQ(sub.setDword("y", 2), kErrorKeyDeleted);      // 3: fails, changes nothing
    EXPECT_EQ(sub.deleteValue("x"), kErrorSuccess);         // 4
    EXPECT_EQ(base.deleteTree("a"), kErrorSuccess);         // 5
    uint32_t value = 0;
    // "x" only ever existed under "a", so not found is the right answer; the point is that the
    // call adds nothing to seen.
    EXPECT_EQ(base.readDword("x", value), kErrorFileNotFound);  // reads are not counted
    // The function holds a reference to seen, so it has to be taken out before the test ends and
    // that vector is destroyed.
    setWriteFault({});
    EXPECT_EQ(seen, (std::vector<uint64_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(base.setDword("z", 3), kErrorSuccess);
    EXPECT_EQ(seen.size(), 5u) << "an empty point is no point";
}

}  // namespace
