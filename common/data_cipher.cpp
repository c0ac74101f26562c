#include "common/data_cipher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "common/library_state.h"
#include "platform/core/machine.h"

namespace vdlan {

void wipeMemory(void* data, std::size_t size) {
    if (data && size) OPENSSL_cleanse(data, size);
}

}  // namespace vdlan

using namespace vdlan;

namespace {

constexpr std::size_t kBlock = 8;
constexpr std::size_t kKeyLength = 24;  // 168 bits of key and the 24 parity bits
constexpr std::size_t kDigestLength = 16;

// Log tags: function 3 enciphers, 4 deciphers.
enum class Way { encipher = 3, decipher = 4 };

ERROR_CODE fail(Way way, int point, ERROR_CODE status) {
    const auto code = static_cast<uint32_t>(ERR_get_error());
    ERR_clear_error();
    libraryLog().Error("5-%d-%d error.code=%x.ret=%x.", static_cast<int>(way), point, code, status);
    return status;
}

struct MdFree {
    void operator()(EVP_MD* p) const { EVP_MD_free(p); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
};
struct CipherFree {
    void operator()(EVP_CIPHER* p) const { EVP_CIPHER_free(p); }
};
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* p) const { EVP_CIPHER_CTX_free(p); }
};

// Key material, wiped when it goes.
template <std::size_t N>
struct Secret {
    std::array<uint8_t, N> bytes{};
    ~Secret() { wipeMemory(bytes.data(), N); }
};

bool md5(EVP_MD_CTX* ctx, const EVP_MD* md, const uint8_t* data, std::size_t size, uint8_t* digest) {
    unsigned int length = 0;
    return EVP_DigestInit_ex(ctx, md, nullptr) == 1 && EVP_DigestUpdate(ctx, data, size) == 1 &&
           EVP_DigestFinal_ex(ctx, digest, &length) == 1 && length == kDigestLength;
}

// How a step of the key set-up failed: the log point and the status.
struct Failure {
    int point = 0;
    ERROR_CODE status = kSuccess;
};

// The key of the phrase: the derivation of a key longer than the digest. Two
// 64-byte buffers of 0x36 and 0x5C with the phrase's MD5 digest XORed into their
// start are each hashed; the key is the first 24 bytes of the two digests joined.
Failure deriveKey(std::span<const uint8_t> phrase, Secret<kKeyLength>& key) {
    std::unique_ptr<EVP_MD, MdFree> md(EVP_MD_fetch(nullptr, "MD5", nullptr));
    if (!md) return {1, kErrCryptProvider};
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx) return {2, kErrCryptHash};
    Secret<kDigestLength> digest;
    if (!md5(ctx.get(), md.get(), phrase.data(), phrase.size(), digest.bytes.data())) return {3, kErrCryptHashData};

    Secret<64> inner, outer;
    Secret<2 * kDigestLength> joined;
    inner.bytes.fill(0x36);
    outer.bytes.fill(0x5C);
    for (std::size_t i = 0; i < kDigestLength; ++i) {
        inner.bytes[i] ^= digest.bytes[i];
        outer.bytes[i] ^= digest.bytes[i];
    }
    if (!md5(ctx.get(), md.get(), inner.bytes.data(), inner.bytes.size(), joined.bytes.data()) ||
        !md5(ctx.get(), md.get(), outer.bytes.data(), outer.bytes.size(), joined.bytes.data() + kDigestLength))
        return {4, kErrCryptDeriveKey};
    std::memcpy(key.bytes.data(), joined.bytes.data(), kKeyLength);
    return {};
}

}  // namespace

// The phrase of one version of its file, with the key and the cipher made of it once
// (when making them failed, each call makes them again and logs why).
struct vdlan::CipherKey {
    using Context = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

    SecretBytes phrase;
    Secret<kKeyLength> key;
    bool derived = false;
    std::unique_ptr<EVP_CIPHER, CipherFree> cipher;

    // Contexts whose key schedule is made, per direction (0 deciphers, 1 enciphers), kept
    // for the next pass so that a pass sets only its initial vector.
    mutable std::mutex lock;
    mutable std::array<std::vector<Context>, 2> ready;

    Context take(bool enciphering) const {
        std::lock_guard guard(lock);
        auto& free = ready[enciphering ? 1 : 0];
        if (free.empty()) return nullptr;
        Context ctx = std::move(free.back());
        free.pop_back();
        return ctx;
    }
    void give(bool enciphering, Context ctx) const {
        std::lock_guard guard(lock);
        ready[enciphering ? 1 : 0].push_back(std::move(ctx));
    }
};

namespace {

constexpr std::array<uint8_t, kBlock> kZeroIv{};

// One whole-buffer pass of the cipher; out must hold in.size() + 8 bytes. The initial
// vector is zero unless a block is given (the ciphertext block before in).
ERROR_CODE transform(Way way, const CipherKey& made, std::span<const uint8_t> in, uint8_t* out, std::size_t& outLength,
                     std::span<const uint8_t, kBlock> iv = kZeroIv) {
    const bool enciphering = way == Way::encipher;
    const ERROR_CODE failed = enciphering ? kErrEncrypt : kErrDecrypt;
    if (in.size() > INT_MAX - 2 * kBlock) return fail(way, 5, failed);
    if (!enciphering && (in.empty() || in.size() % kBlock != 0)) return fail(way, 6, failed);

    // A kept context needs only the initial vector; a fresh one the whole set-up.
    const bool keeps = made.derived && made.cipher;
    CipherKey::Context ctx = keeps ? made.take(enciphering) : nullptr;
    bool ready = false;
    if (ctx) {
        ready = EVP_CipherInit_ex2(ctx.get(), nullptr, nullptr, iv.data(), enciphering ? 1 : 0, nullptr) == 1;
    } else {
        Secret<kKeyLength> derived;
        if (!made.derived)
            if (const Failure f = deriveKey(made.phrase, derived); f.status != kSuccess)
                return fail(way, f.point, f.status);
        const uint8_t* key = made.derived ? made.key.bytes.data() : derived.bytes.data();
        std::unique_ptr<EVP_CIPHER, CipherFree> fetched;
        const EVP_CIPHER* cipher = made.cipher.get();
        if (!cipher) {
            fetched.reset(EVP_CIPHER_fetch(nullptr, "DES-EDE3-CBC", nullptr));
            if (!fetched) return fail(way, 1, kErrCryptProvider);
            cipher = fetched.get();
        }
        ctx.reset(EVP_CIPHER_CTX_new());
        if (!ctx) return fail(way, 7, failed);
        ready = EVP_CipherInit_ex2(ctx.get(), cipher, key, iv.data(), enciphering ? 1 : 0, nullptr) == 1;
    }

    int body = 0, last = 0;
    if (!ready || EVP_CipherUpdate(ctx.get(), out, &body, in.data(), static_cast<int>(in.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), out + body, &last) != 1) {
        wipeMemory(out, in.size() + kBlock);
        return fail(way, 7, failed);  // the context is dropped, never kept
    }
    outLength = static_cast<std::size_t>(body) + static_cast<std::size_t>(last);
    if (keeps) made.give(enciphering, std::move(ctx));
    return kSuccess;
}

bool printableAscii(std::span<const uint8_t> text) {
    for (const uint8_t c : text)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

// The phrase file: exactly 30 printable ASCII characters, a final line end allowed.
SecretBytes readPhrase(int fd) {
    SecretBytes text(CDataCipher::kPhraseLength + 2);
    std::size_t size = 0;
    while (size < text.size()) {
        const ssize_t got = ::read(fd, text.data() + size, text.size() - size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        size += static_cast<std::size_t>(got);
    }
    if (size == CDataCipher::kPhraseLength + 1 && text[CDataCipher::kPhraseLength] == '\n') --size;
    if (size != CDataCipher::kPhraseLength || !printableAscii({text.data(), size})) return {};
    text.resize(size);
    return text;
}

// Which version of the phrase file a key was made of.
struct FileVersion {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    static FileVersion of(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_size, st.st_mtim}; }
    bool operator==(const FileVersion& o) const {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

// The process's key, made of the phrase file's current version.
class KeyCache {
public:
    std::shared_ptr<const CipherKey> current() {
        const auto path = platform::machineFolder() / "etc" / "cipher.phrase";
        struct stat st {};
        std::lock_guard guard(lock_);
        if (::stat(path.c_str(), &st) != 0) {
            made_.reset();
            known_ = false;
            return nullptr;
        }
        if (known_ && version_ == FileVersion::of(st)) return made_;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            if (fd >= 0) ::close(fd);
            known_ = false;
            return nullptr;
        }
        SecretBytes phrase = readPhrase(fd);
        ::close(fd);
        known_ = true;
        version_ = FileVersion::of(st);
        made_ = phrase.empty() ? nullptr : make(std::move(phrase));
        return made_;
    }

private:
    static std::shared_ptr<const CipherKey> make(SecretBytes phrase) {
        auto made = std::make_shared<CipherKey>();
        made->phrase = std::move(phrase);
        made->derived = deriveKey(made->phrase, made->key).status == kSuccess;
        made->cipher.reset(EVP_CIPHER_fetch(nullptr, "DES-EDE3-CBC", nullptr));
        ERR_clear_error();  // a failure here is met and logged again by the call that needs it
        return made;
    }

    std::mutex lock_;
    bool known_ = false;
    FileVersion version_;
    std::shared_ptr<const CipherKey> made_;
};

KeyCache& keyCache() {
    static KeyCache cache;
    return cache;
}

}  // namespace

CDataCipher::CDataCipher() : key_(keyCache().current()) {}

CDataCipher::~CDataCipher() = default;

namespace {

// The output of one pass: replaced on success only. Enciphering adds at most one block.
template <class Bytes>
ERROR_CODE runInto(Way way, const CipherKey& made, std::span<const uint8_t> in, Bytes& out) {
    Bytes result;
    try {
        result.resize(in.size() + kBlock);
    } catch (const std::bad_alloc&) {
        return fail(way, 5, kErrOutOfMemory);
    }
    std::size_t length = 0;
    if (const ERROR_CODE status = transform(way, made, in, result.data(), length); status != kSuccess) return status;
    result.resize(length);
    out = std::move(result);
    return kSuccess;
}

}  // namespace

ERROR_CODE CDataCipher::encipher(std::span<const uint8_t> plain, std::vector<uint8_t>& out) const {
    if (!HasPhrase()) return kErrOutOfMemory;
    return runInto(Way::encipher, *key_, plain, out);
}

ERROR_CODE CDataCipher::decipher(std::span<const uint8_t> cipher, SecretBytes& out) const {
    if (!HasPhrase()) return kErrOutOfMemory;
    return runInto(Way::decipher, *key_, cipher, out);
}

ERROR_CODE CDataCipher::plainLength(std::span<const uint8_t> cipher, std::size_t& length) const {
    if (!HasPhrase()) return kErrOutOfMemory;
    if (cipher.empty() || cipher.size() % kBlock != 0) return fail(Way::decipher, 6, kErrDecrypt);
    // In CBC mode the last plaintext block, and so the padding, depends on the last two
    // ciphertext blocks alone.
    const std::size_t size = cipher.size();
    const auto iv = size > kBlock ? cipher.subspan(size - 2 * kBlock).first<kBlock>()
                                  : std::span<const uint8_t, kBlock>(kZeroIv);
    Secret<2 * kBlock> last;
    std::size_t lastLength = 0;
    if (const ERROR_CODE status = transform(Way::decipher, *key_, cipher.last(kBlock), last.bytes.data(), lastLength,
                                            iv);
        status != kSuccess)
        return status;
    length = size - kBlock + lastLength;
    return kSuccess;
}

ERROR_CODE CDataCipher::Encrypt(unsigned char** buffer, unsigned long* length) const {
    if (!buffer || !length || (!*buffer && *length)) return kErrBadArgument;
    std::vector<uint8_t> cipher;
    if (const ERROR_CODE status = encipher({*buffer, *length}, cipher); status != kSuccess) return status;
    // A fresh block rather than realloc, so that no copy of the plaintext is freed unwiped.
    auto* fresh = static_cast<unsigned char*>(std::malloc(cipher.size()));
    if (!fresh) return fail(Way::encipher, 8, kErrOutOfMemory);
    std::memcpy(fresh, cipher.data(), cipher.size());
    wipeMemory(*buffer, *length);
    std::free(*buffer);
    *buffer = fresh;
    *length = cipher.size();
    return kSuccess;
}

ERROR_CODE CDataCipher::Decrypt(unsigned char* buffer, unsigned long* length) const {
    if (!buffer || !length) return kErrBadArgument;
    SecretBytes plain;
    if (const ERROR_CODE status = decipher({buffer, *length}, plain); status != kSuccess) return status;
    std::memset(buffer, 0, *length);
    if (!plain.empty()) std::memcpy(buffer, plain.data(), plain.size());
    *length = plain.size();
    return kSuccess;
}
