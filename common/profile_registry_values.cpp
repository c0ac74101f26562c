// The registry profile store: enciphered values and the consistency stamp.
#include <cstring>

#include "common/data_cipher.h"
#include "common/profile_registry_parts.h"
#include "common/secret_bytes.h"
#include "platform/time/clock.h"

using namespace vdlan;
using namespace vdlan::store;
using platform::registry::Key;
using platform::registry::KeyInfo;

namespace {

using Fault = CProfileRegistry::Fault;

// The stored bytes of a value; the fault says whether a failure proves the value broken.
CProfileRegistry::Outcome readStored(const Key& key, const char* name, std::vector<uint8_t>& stored) {
    uint32_t type = 0;
    if (const platform::HostError err = key.readValue(name, type, stored); err != platform::kErrorSuccess) {
        // The key is there but lacks the value: that is damage, and readNamed may delete the
        // profile for it. A deleted key is merely gone, with nothing left to repair.
        if (err == platform::kErrorFileNotFound || err == platform::kErrorKeyDeleted) {
            log().Error("2-44-5 error.ret=%x.", kErrRegRead);
            return {kErrRegRead, err == platform::kErrorFileNotFound ? Fault::Damage : Fault::Gone};
        }
        if (err == platform::kErrorNotEnoughMemory) {
            log().Error("2-44-1 Failed to alloc memory.ret=%x.", kErrOutOfMemory);
            return {kErrOutOfMemory, Fault::Unavailable};
        }
        // Other host errors, such as a refused access, say nothing about the stored bytes.
        // Reporting them as damage would let readers delete a whole profile.
        log().Error("2-44-2 Failed to query encrypted data.code=%x.ret=%x.", err.code(), kErrRegRead);
        return {kErrRegRead, Fault::Unavailable};
    }
    return {};
}

// The stored value through the cipher: decipher (plain given) or only find its length.
CProfileRegistry::Outcome unseal(const CDataCipher& cipher, const std::vector<uint8_t>& stored, SecretBytes* plain,
                                 std::size_t& length) {
    // Without a phrase no value can be judged, so this must not count as damage either.
    if (!cipher.HasPhrase()) {
        log().Error("2-44-3 error.ret=%x.", kErrOutOfMemory);
        return {kErrOutOfMemory, Fault::Unavailable};
    }
    // With plain null only the length is worked out, and no deciphered bytes are handed back;
    // checkValue uses this for ExtInfo.
    const ERROR_CODE st = plain ? cipher.decipher(stored, *plain) : cipher.plainLength(stored, length);
    if (st != kSuccess) {
        log().Error("2-44-4 error.ret=%x.", st);
        // Bad padding or a length that is no whole number of blocks is damage; a cipher
        // that could not be set up proves nothing about the value.
        return {st, st == kErrDecrypt ? Fault::Damage : Fault::Unavailable};
    }
    if (plain) length = plain->size();
    return {};
}

// The deciphered value.
CProfileRegistry::Outcome readPlain(const CDataCipher& cipher, const Key& key, const char* name, SecretBytes& plain) {
    std::vector<uint8_t> stored;
    if (const CProfileRegistry::Outcome read = readStored(key, name, stored); !read.ok()) return read;
    std::size_t length = 0;
    // length is not needed here, since plain carries its own size.
    return unseal(cipher, stored, &plain, length);
}

// A stored record is exactly the record's size.
CProfileRegistry::Outcome wrongSize() {
    log().Error("2-44-4 error.ret=%x.", kErrDecrypt);
    return {kErrDecrypt, Fault::Damage};
}

}  // namespace

// On entry size is the buffer's capacity, on return the length read, or 0 after a failed read. A
// shorter value is accepted, unlike in readValue: with a capacity of 8, a value of 5 bytes is
// copied and size becomes 5, while one of 12 bytes gives kErrDecrypt and size 0.
ERROR_CODE CProfileRegistry::ReadEncryptedValue(const Key& key, const char* name, void* buffer, uint32_t* size) {
    if (!buffer || !size) return kErrBadArgument;
    SecretBytes plain;
    const Outcome read = readPlain(CDataCipher(), key, name, plain);
    if (!read.ok()) {
        *size = 0;
        return read.status;
    }
    if (plain.size() > *size) {  // longer than the record it belongs in: broken
        log().Error("2-44-4 error.ret=%x.", kErrDecrypt);
        *size = 0;
        return kErrDecrypt;
    }
    std::memcpy(buffer, plain.data(), plain.size());
    *size = uint32_t(plain.size());
    return kSuccess;
}

// Reads a record of exactly the given size through the store's own cipher_. The buffer is written
// only after the checks pass, so on failure it keeps what the caller put there.
CProfileRegistry::Outcome CProfileRegistry::readValue(const Key& key, const char* name, void* buffer,
                                                      uint32_t size) const {
    SecretBytes plain;
    const Outcome read = readPlain(cipher_, key, name, plain);
    if (!read.ok()) return read;
    if (plain.size() != size) return wrongSize();
    std::memcpy(buffer, plain.data(), size);
    return {};
}

// Proves a value present and of the right length without giving its content to the caller. It
// tells nothing about the fields inside.
CProfileRegistry::Outcome CProfileRegistry::checkValue(const Key& key, const char* name, uint32_t size) const {
    std::vector<uint8_t> stored;
    if (const Outcome read = readStored(key, name, stored); !read.ok()) return read;
    std::size_t length = 0;
    if (const Outcome read = unseal(cipher_, stored, nullptr, length); !read.ok()) return read;
    return length == size ? Outcome{} : wrongSize();
}

// size is only read and keeps the plain length, not the enciphered one. Setting a value moves the
// key's last write time, so a profile's stamp has to be written after its records.
ERROR_CODE CProfileRegistry::WriteEncryptedValue(const Key& key, const char* name, const void* data, uint32_t* size) {
    if (!data || !size) return kErrBadArgument;
    const CDataCipher cipher;
    // Checked before anything is set, so a failure here leaves the old value in place.
    if (!cipher.HasPhrase()) {
        log().Error("2-45-2 encrypt password invalid.ret=%x.", kErrOutOfMemory);
        return kErrOutOfMemory;
    }
    std::vector<uint8_t> sealed;
    const ERROR_CODE st = cipher.encipher({static_cast<const uint8_t*>(data), *size}, sealed);
    if (st != kSuccess) {
        if (st == kErrOutOfMemory) log().Error("2-45-1 encrypt buffer alloc error.ret=%x.", st);
        else log().Error("2-45-3 data encrypt error.ret=%x.", st);
        return st;
    }
    if (const platform::HostError err = key.setValue(name, platform::registry::REG_BINARY, sealed);
        err != platform::kErrorSuccess) {
        log().Error("2-45-4 write encrypt data(%s) error.code=%x.ret=%x.", name, err.code(), kErrRegWrite);
        // A deleted key keeps its host error, which a caller can tell from an ordinary write
        // failure.
        return writeFailure(err, kErrRegWrite);
    }
    return kSuccess;
}

// Stamps a key with its own last write time, so it has to follow the record writes, as in
// RenumberProfiles. Storing the stamp moves the key time once more; checkStamp therefore accepts a
// small distance instead of asking for equal times.
ERROR_CODE CProfileRegistry::WriteFootPrint(const Key& key) {
    // A failed flush is logged only; the stamp is still attempted.
    if (const platform::HostError err = key.flush(); err != platform::kErrorSuccess)
        log().Error("2-46-0 Failed to flush for set footprint.code=%x.", err.code());
    platform::clock().sleep(kFootPrintWaitMs);
    platform::FileTime keyTime{};
    if (const platform::HostError err = key.lastWriteTime(keyTime); err != platform::kErrorSuccess) {
        const ERROR_CODE st = writeFailure(err, kErrRegRead);
        log().Error("2-46-1 time-stamp query error.code=%x.ret=%x.", err.code(), st);
        return st;
    }
    return writeStamp(key, keyTime);
}

// WriteFootPrint takes the key's time after the writes; this takes the clock's time before them.
// Unless the clock steps back, the stamp is then no later than the key time, which checkStamp
// requires.
platform::FileTime vdlan::store::takeStamp() {
    platform::clock().sleep(kFootPrintWaitMs);
    return platform::clock().now();
}

// The stamp is enciphered like the records, and checkStamp reads it back at exactly this size.
ERROR_CODE vdlan::store::writeStamp(const Key& key, platform::FileTime stamp) {
    uint32_t size = sizeof stamp;
    if (const ERROR_CODE st = CProfileRegistry::WriteEncryptedValue(key, kFootPrintValue, &stamp, &size);
        st != kSuccess) {
        log().Error("2-46-2 failed to set footprint.ret=%x.", st);
        return st;
    }
    return kSuccess;
}

// A profile counts as consistent when its key was last written at about the time its stamp holds.
// A value changed much later moves the key time away from the stamp and fails the check.
CProfileRegistry::Outcome CProfileRegistry::checkStamp(const Key& key) const {
    platform::FileTime keyTime{};
    if (const platform::HostError err = key.lastWriteTime(keyTime); err != platform::kErrorSuccess) {
        log().Error("2-47-1 time-stamp query error.code=%x.ret=%x.", err.code(), kErrRegRead);
        return {kErrRegRead, err == platform::kErrorKeyDeleted ? Fault::Gone : Fault::Unavailable};
    }
    platform::FileTime stamp{};
    // A missing stamp comes back from readStored as damage, so a new profile whose writing stopped
    // before the stamp is treated as broken.
    if (const Outcome read = readValue(key, kFootPrintValue, &stamp, sizeof stamp); !read.ok()) {
        log().Error("2-47-2 Failed to get footprint.ret=%x.", read.status);
        return read;
    }
    // Unsigned: a stamp later than the key time wraps round and always fails.
    if (keyTime.high - stamp.high >= kFootPrintTolerance) {
        // Only the high parts are compared. Key 100 and stamp 100 differ by 0; key 100 and stamp
        // 101 wrap round to the largest unsigned value, far beyond the tolerance.
        log().Error("2-47-3 time-stamp time over.ret=%x.", kErrFootPrint);
        return {kErrFootPrint, Fault::Damage};
    }
    return {};
}

ERROR_CODE CProfileRegistry::CheckFootPrint(const Key& key) {
    // checkStamp deciphers with a store's cipher_, so a store is made just for this call. Only the
    // status is returned: the caller does not learn whether the stamp was damaged or the key was
    // gone.
    const CProfileRegistry store;
    return store.checkStamp(key).status;
}

Written vdlan::store::writeRecords(const Key& key, const BASICPROFILE_INFO& basic, const EAP_INFO& ext,
                                   platform::FileTime stamp) {
    // Works on a copy, because the EAP block may be cleared below and ext belongs to the caller.
    WipedExt stored;
    stored.ext = ext;
    // Keeps EAP settings left over in the caller's record from being stored with a profile that
    // does not use them.
    if (stored.ext.eap.ieee8021x == 0) std::memset(&stored.ext.eap, 0, sizeof stored.ext.eap);
    uint32_t size = sizeof(EAP_INFO);
    if (const ERROR_CODE st = CProfileRegistry::WriteEncryptedValue(key, kExtValue, &stored.ext, &size); st != kSuccess)
        return {st, Step::ext};
    size = sizeof(BASICPROFILE_INFO);
    if (const ERROR_CODE st = CProfileRegistry::WriteEncryptedValue(key, kBasicValue, &basic, &size); st != kSuccess)
        return {st, Step::basic};
    // The stamp goes last, since it vouches for the values before it. A failure at any step
    // returns at once and takes back nothing already written; step has a meaning only when status
    // is a failure.
    if (const ERROR_CODE st = writeStamp(key, stamp); st != kSuccess) return {st, Step::stamp};
    return {};
}

// The status of a failed registry write: a key deleted by another process comes back as
