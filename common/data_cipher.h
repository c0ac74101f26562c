#pragma once
// The cipher of everything the library stores about profiles and protected settings:
// Triple DES in CBC mode, zero IV, PKCS#5 padding, with the key derived from the MD5
// digest of the installation's pass phrase. n bytes encipher to 8 x (n div 8 + 1).
//
// The pass phrase is the file etc/cipher.phrase of the machine folder (30 ASCII
// characters, written by the machine set-up). Every process of an installation reads
// the same file. A process reads it and derives the key once, and again when the file
// changes (another inode, size or modification time); the phrase and the key are kept
// in memory that is wiped when they go, and are never shown, logged or written.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "common/export.h"
#include "common/secret_bytes.h"
#include "common/status_codes.h"

namespace vdlan {
struct CipherKey;  // the phrase and what is made of it once
}

class VDLANCMN_API CDataCipher {
public:
    static constexpr std::size_t kPhraseLength = 30;

    // Reads the pass phrase. Without one (missing or malformed file), users report
    // kErrOutOfMemory without calling Encrypt or Decrypt, which then answer it too.
    CDataCipher();
    ~CDataCipher();
    CDataCipher(const CDataCipher&) = delete;
    CDataCipher& operator=(const CDataCipher&) = delete;

    bool HasPhrase() const { return key_ != nullptr; }

    // Enciphers the *length bytes at *buffer. On success *buffer (malloc'ed by the
    // caller, freed by it with free) is replaced by a malloc'ed buffer holding the
    // ciphertext, and *length is its length; the plaintext buffer is wiped and freed.
    // On failure buffer and length are unchanged.
    [[nodiscard]] ERROR_CODE Encrypt(unsigned char** buffer, unsigned long* length) const;

    // Deciphers the *length bytes at buffer in place: the plaintext at the start, the
    // rest of the former length 0, *length the plaintext's length. On failure buffer
    // and length are unchanged.
    [[nodiscard]] ERROR_CODE Decrypt(unsigned char* buffer, unsigned long* length) const;

    // The same work on ordinary buffers; out is replaced on success only.
    [[nodiscard]] ERROR_CODE encipher(std::span<const uint8_t> plain, std::vector<uint8_t>& out) const;
    [[nodiscard]] ERROR_CODE decipher(std::span<const uint8_t> cipher, vdlan::SecretBytes& out) const;
    // The length that the ciphertext deciphers to, found from its last two blocks: the
    // answer decipher gives (its status included), without making the plaintext.
    [[nodiscard]] ERROR_CODE plainLength(std::span<const uint8_t> cipher, std::size_t& length) const;

private:
    std::shared_ptr<const vdlan::CipherKey> key_;
};
