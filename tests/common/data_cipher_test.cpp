/*
 * Checks the data cipher through both of its ways in: Encrypt and Decrypt, which work on a
 * malloc'ed buffer and its length, and encipher and decipher, which fill a second container. The
 * phrase comes from a file that the fixture writes into the test's own machine folder before the
 * test body runs. A test that needs another phrase rewrites the file first and then constructs a
 * new CDataCipher, in that order. Results are held against the padding rule, fixed ciphertexts and
 * the rule that a refused call leaves the buffer as it was.
 */
#include "common/data_cipher.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/machine.h"

namespace {

using namespace vdlan;

// Exactly 30 characters, which PhraseFileRules relies on when it makes the phrase one too short or
// too long. The ciphertexts in KnownAnswers belong to this text, so a change here means working
// them out again.
constexpr const char* kPhrase = "Known-answer phrase 0123456789";

// Reads two hex digits at a time, so "17c4" gives 0x17 and 0xC4. The bound i + 1 < size drops an
// odd last digit and also holds for an empty string, where size - 1 would wrap round.
std::vector<uint8_t> bytesOf(const std::string& hex) {
    std::vector<uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// The cast keeps the value modulo 256: the bytes start 11, 48, 85, and i = 7 gives 270, stored as
// 14. As 37 is odd, no value repeats within 256 bytes, so a misplaced block shows.
std::vector<uint8_t> pattern(std::size_t size) {
    std::vector<uint8_t> out(size);
    for (std::size_t i = 0; i < size; ++i) out[i] = uint8_t(i * 37 + 11);
    return out;
}

// A malloc'ed buffer as the cipher's callers hand it over.
struct HeapBuffer {
    // Encrypt receives the address of this pointer, since padding makes the data longer than the
    // block allocated here. The destructor frees whatever block it points to by then.
    unsigned char* data = nullptr;
    unsigned long length = 0;
    // One byte more than the data, because malloc(0) may return null and the cipher refuses a null
    // buffer.
    explicit HeapBuffer(const std::vector<uint8_t>& bytes)
        : data(static_cast<unsigned char*>(std::malloc(bytes.size() + 1))), length(bytes.size()) {
        if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    }
    ~HeapBuffer() { std::free(data); }
    HeapBuffer(const HeapBuffer&) = delete;
    HeapBuffer& operator=(const HeapBuffer&) = delete;
    std::vector<uint8_t> bytes() const { return {data, data + length}; }
};

class Cipher : public vdtest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        writePhrase(kPhrase);
    }
    void writePhrase(const std::string& text) {
        std::filesystem::create_directories(machine() / "etc");
        std::ofstream(machine() / "etc" / "cipher.phrase", std::ios::binary | std::ios::trunc) << text;
    }
};

TEST_F(Cipher, SizesAndRoundTrips) {
    std::vector<std::size_t> sizes;
    for (std::size_t n = 0; n <= 8; ++n) sizes.push_back(n);
    for (std::size_t n = 960; n <= 968; ++n) sizes.push_back(n);
    sizes.insert(sizes.end(), {33, 64, 120});
    const CDataCipher cipher;
    ASSERT_TRUE(cipher.HasPhrase());
    for (const std::size_t n : sizes) {
        SCOPED_TRACE(n);
        const std::vector<uint8_t> plain = pattern(n);
        HeapBuffer buffer(plain);
        ASSERT_EQ(cipher.Encrypt(&buffer.data, &buffer.length), kSuccess);
        // Padding adds 1 to 8 bytes: 7 bytes become 8, but 8 become 16, and empty input becomes
        // one block of 8.
        EXPECT_EQ(buffer.length, 8 * (n / 8 + 1));
        // Kept because Decrypt overwrites the length with that of the plain text.
        const unsigned long cipherLength = buffer.length;
        ASSERT_EQ(cipher.Decrypt(buffer.data, &buffer.length), kSuccess);
        EXPECT_EQ(buffer.bytes(), plain);
        // The rest of the former length is cleared.
        const std::vector<uint8_t> rest(buffer.data + n, buffer.data + cipherLength);
        // For n = 5 the ciphertext took 8 bytes, so bytes 5 to 7 must now be zero.
        EXPECT_EQ(rest, std::vector<uint8_t>(cipherLength - n, 0));
    }
}

// Made independently with the command line, phrase P = "Known-answer phrase 0123456789":
//   D=$(printf '%s' "$P" | openssl dgst -md5 -binary | xxd -p)
//   two 64-byte buffers, 0x36 and 0x5C, with D XORed into their first 16 bytes, each
//   hashed with `openssl dgst -md5`; the key is the first 24 bytes of the two joined:
//   K=71a07aa7420a1f98f2332cd5b3c33bf7c3beda0935651487
//   printf '%s' "$TEXT" | openssl enc -des-ede3-cbc -K $K -iv 0000000000000000 | xxd -p
TEST_F(Cipher, KnownAnswers) {
    struct Vector {
        std::string plain, cipher;
    };
    const Vector vectors[] = {
        {"", "17c4beb59765965f"},
        {"The quick brown fox", "7acf8e05776bad2afad3e57ce37927a4420507e3b61aa830"},
        {"16 bytes exactly", "ff1f066a34acb8db68e2202592720df028e6660ffc53d160"},
    };
    const CDataCipher cipher;
    for (const Vector& v : vectors) {
        SCOPED_TRACE(v.plain);
        const std::vector<uint8_t> plain(v.plain.begin(), v.plain.end());
        std::vector<uint8_t> out;
        ASSERT_EQ(cipher.encipher(plain, out), kSuccess);
        EXPECT_EQ(out, bytesOf(v.cipher));
        SecretBytes back;
        ASSERT_EQ(cipher.decipher(bytesOf(v.cipher), back), kSuccess);
        EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.end()), plain);
    }
}

// Passes reuse the key's cipher contexts: each pass starts from the zero vector, whatever
// the pass before it did (a length query with its own vector, a pass that failed), on any thread.
TEST_F(Cipher, EachPassStartsAfreshOnAnyThread) {
    const std::vector<uint8_t> plain{'T', 'h', 'e', ' ', 'q', 'u', 'i', 'c', 'k', ' ',
                                     'b', 'r', 'o', 'w', 'n', ' ', 'f', 'o', 'x'};
    const std::vector<uint8_t> known = bytesOf("7acf8e05776bad2afad3e57ce37927a4420507e3b61aa830");
    std::vector<uint8_t> badPadding = known;
    // One changed bit garbles the whole last block, and with it the 5 padding bytes that follow
    // the 19 of text.
    badPadding.back() ^= 0x01;
    // Adds one for each wrong result, at most 4 a round, and leaves the check of the sum to the
    // main thread. The failing decipher runs right before encipher, so anything it left behind
    // would spoil the ciphertext.
    const auto passes = [&] {
        const CDataCipher cipher;
        int wrong = 0;
        for (int round = 0; round < 50; ++round) {
            std::size_t length = 0;
            SecretBytes back;
            std::vector<uint8_t> out;
            wrong += cipher.plainLength(known, length) != kSuccess || length != plain.size();
            wrong += cipher.decipher(badPadding, back) != kErrDecrypt;
            wrong += cipher.encipher(plain, out) != kSuccess || out != known;
            wrong += cipher.decipher(known, back) != kSuccess ||
                     std::vector<uint8_t>(back.begin(), back.end()) != plain;
        }
        return wrong;
    };
    std::vector<std::future<int>> threads;
    // The async policy forces a thread for each run; the default policy may put the work off until
    // get() and run it on the caller's thread.
    for (int t = 0; t < 4; ++t) threads.push_back(std::async(std::launch::async, passes));
    for (auto& thread : threads) EXPECT_EQ(thread.get(), 0);
}

TEST_F(Cipher, RefusesLengthsThatAreNoWholeBlocks) {
    const CDataCipher cipher;
    std::vector<uint8_t> good;
    ASSERT_EQ(cipher.encipher(pattern(20), good), kSuccess);
    for (const std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(7), std::size_t(9), std::size_t(23)}) {
        SCOPED_TRACE(n);
        // The 20 bytes encipher to 24, so each n here is a plain prefix of good; min and resize
        // would matter for an n above 24.
        std::vector<uint8_t> cut(good.begin(), good.begin() + std::min(n, good.size()));
        cut.resize(n, 0x5A);
        HeapBuffer buffer(cut);
        EXPECT_EQ(cipher.Decrypt(buffer.data, &buffer.length), kErrDecrypt);
        EXPECT_EQ(buffer.length, n);
        EXPECT_EQ(buffer.bytes(), cut);
    }
}

TEST_F(Cipher, AnotherPhraseDoesNotDecipher) {
    const std::vector<uint8_t> plain = pattern(120);
    std::vector<uint8_t> sealed;
    ASSERT_EQ(CDataCipher().encipher(plain, sealed), kSuccess);
    // Also 30 characters, so the phrase is accepted and the failure below comes from the key, not
    // from a missing phrase.
    writePhrase("Another phrase of 30 character");
    const CDataCipher other;
    ASSERT_TRUE(other.HasPhrase());
    HeapBuffer buffer(sealed);
    // Wrong-key padding is valid by chance about once in 256; these inputs are not such a case.
    EXPECT_EQ(other.Decrypt(buffer.data, &buffer.length), kErrDecrypt);
    EXPECT_EQ(buffer.bytes(), sealed);
}

TEST_F(Cipher, PhraseFileRules) {
    struct PhraseCase {
        const char* name;
        std::string content;
        bool usable;
    };
    const std::string thirty = kPhrase;
    // The last two bad texts are 30 bytes long, 29 + 1 and 28 + 2, so it is their characters and
    // not their length that rule them out.
    const PhraseCase cases[] = {
        {"exact", thirty, true},
        {"with line end", thirty + "\n", true},
        {"too short", thirty.substr(0, 29), false},
        {"too long", thirty + "x", false},
        {"two line ends", thirty + "\n\n", false},
        {"control character", thirty.substr(0, 29) + "\t", false},
        {"not ASCII", thirty.substr(0, 28) + "\xC3\xA9", false},
        {"empty", "", false},
    };
    const std::vector<uint8_t> plain = pattern(16);
    for (const PhraseCase& c : cases) {
        SCOPED_TRACE(c.name);
        writePhrase(c.content);
        const CDataCipher cipher;
        EXPECT_EQ(cipher.HasPhrase(), c.usable);
        HeapBuffer buffer(plain);
        const ERROR_CODE status = cipher.Encrypt(&buffer.data, &buffer.length);
        if (c.usable) {
            EXPECT_EQ(status, kSuccess);
            std::vector<uint8_t> expected;
            // The expected bytes come from a file without a line end, whatever the case had
            // written.
            writePhrase(thirty);
            ASSERT_EQ(CDataCipher().encipher(plain, expected), kSuccess);
            EXPECT_EQ(buffer.bytes(), expected);  // the line end is not part of the phrase
        } else {
            // This is the code Encrypt gives when there is no usable phrase; no allocation need
            // have failed.
            EXPECT_EQ(status, kErrOutOfMemory);
            EXPECT_EQ(buffer.bytes(), plain);
        }
    }
}

TEST_F(Cipher, MissingPhraseFile) {
    std::filesystem::remove(machine() / "etc" / "cipher.phrase");
    const CDataCipher cipher;
    EXPECT_FALSE(cipher.HasPhrase());
    // One whole block, so the length is no ground for refusal and the missing phrase is what
    // decides.
    const std::vector<uint8_t> sealed = bytesOf("17c4beb59765965f");
    HeapBuffer buffer(sealed);
    EXPECT_EQ(cipher.Decrypt(buffer.data, &buffer.length), kErrOutOfMemory);
    EXPECT_EQ(buffer.bytes(), sealed);
}

TEST_F(Cipher, NullArguments) {
    const CDataCipher cipher;
    unsigned char* none = nullptr;
    unsigned long length = 8;
    unsigned char byte[8] = {};
    EXPECT_EQ(cipher.Encrypt(nullptr, &length), kErrBadArgument);
    // Here the address is good but the pointer stored there is null, a case separate from the one
    // above.
    EXPECT_EQ(cipher.Encrypt(&none, &length), kErrBadArgument);
    EXPECT_EQ(cipher.Decrypt(nullptr, &length), kErrBadArgument);
    EXPECT_EQ(cipher.Decrypt(byte, nullptr), kErrBadArgument);
}

}  // namespace
