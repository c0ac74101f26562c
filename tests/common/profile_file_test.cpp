// Profile files: the byte layout, passwords, imports, and damaged files.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/data_cipher.h"
#include "common/library.h"
#include "common/profile_file.h"
#include "common/settings.h"
#include "common/vpf_file.h"
#include "platform/process/process.h"
#include "tests/common/store_fixture.h"

namespace {

using namespace vdlan;
using vdtest::makeProfile;
using vdtest::Profile;

// A file that cannot be opened gives an empty vector and no error, so a test that indexes into the
// result should check its size first.
std::vector<uint8_t> readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// Replaces the whole content. The stream is a temporary that closes at the end of the statement,
// so the bytes can be read back as soon as this returns. A failed write is not reported.
void writeBytes(const std::filesystem::path& file, std::span<const uint8_t> bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
// Copies the bytes because an offset need not be aligned for a uint32_t. There is no bounds check:
// the caller makes sure that offset + 4 lies within the bytes.
uint32_t u32At(std::span<const uint8_t> bytes, size_t offset) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// In the file the basic record takes 120 bytes and the security record follows it with 960, which
// makes the 1080 bytes per pair that the tests count with.
PROFILE_PAIR pairOf(const Profile& p) {
    PROFILE_PAIR pair{};
    pair.basic = p.basic;
    pair.ext = p.ext;
    return pair;
}

// The record itself says shared, yet the list test expects sharePossible to be 0 for it. The kind
// written in a file does not decide whether a profile can be shared.
Profile tlsProfile(const char* name, const char* ssid) {
    return vdtest::makeEapProfile(name, ssid, kKindShared, kEapTls, kSourceCertificate);
}

// Offers three ways to a profile file, each with more freedom than the one before: exportStored
// goes through the stores and ExportProfile, writeFile builds an image from chosen pairs, and
// writeBody enciphers any plaintext, including one that no export would write.
class ProfileFiles : public vdtest::StoreTest {
protected:
    std::filesystem::path file(const std::string& name = "out.vpf") const { return machine() / name; }

    // Stores the profiles (committed and in the work copy) and exports them all.
    ERROR_CODE exportStored(std::vector<Profile>& shared, std::vector<Profile>& personal, const char* password,
                            const std::filesystem::path& path) {
        // An empty list is skipped rather than stored, so that store keeps what it had.
        if (!shared.empty()) {
            EXPECT_EQ(replace(kKindShared, shared), kSuccess);
        }
        if (!personal.empty()) {
            EXPECT_EQ(replace(kKindPersonal, personal), kSuccess);
        }
        EXPECT_EQ(SaveAllData(), kSuccess);
        // The ids are collected after replace, so they are those the profiles have in the stores.
        // Shared ones come first, and the layout test relies on the file keeping this order.
        std::vector<uint32_t> all;
        for (const auto& p : shared) all.push_back(p.basic.profileId);
        for (const auto& p : personal) all.push_back(p.basic.profileId);
        return ExportProfile(uint32_t(all.size()), all.data(), path.c_str(), password);
    }

    // A file made directly from pairs, as any installation with this phrase writes it.
    void writeFile(const std::filesystem::path& path, const std::vector<PROFILE_PAIR>& pairs,
                   const char* password = "") {
        // No store is involved here, so flags and other fields reach the file just as the test set
        // them.
        std::vector<uint8_t> image;
        ASSERT_EQ(buildVpfImage(pairs, password, image), kSuccess);
        writeBytes(path, image);
    }
    // A file whose body is exactly this plaintext.
    void writeBody(const std::filesystem::path& path, std::span<const uint8_t> plain) {
        const CDataCipher cipher;
        std::vector<uint8_t> body;
        ASSERT_EQ(cipher.encipher(plain, body), kSuccess);
        std::vector<uint8_t> image(kVpfSignature.begin(), kVpfSignature.end());
        // The signature takes 36 bytes and the head 44. The zeros between them hold the imported
        // flag at offset 36, so such a file counts as not yet imported.
        image.resize(kVpfHeadSize, 0);
        image.insert(image.end(), body.begin(), body.end());
        writeBytes(path, image);
    }
};

TEST_F(ProfileFiles, ExportWritesTheLayoutByteForByte) {
    std::vector<Profile> shared{makeProfile("Office", "office", kKindShared)};
    std::vector<Profile> personal{makeProfile("Home", "home", kKindPersonal)};
    ASSERT_EQ(exportStored(shared, personal, "pw", file()), kSuccess);

    const auto bytes = readBytes(file());
    // The body is enciphered in blocks of 8 and is padded even when it already fits: 48 + 2160 =
    // 2208 bytes are 276 blocks, one more makes 277, so 2216 bytes follow the 44 of the head and
    // the file has 2260.
    ASSERT_EQ(bytes.size(), 44u + 8 * ((48 + 2160) / 8 + 1));
    EXPECT_EQ(bytes.size(), 2260u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 36), std::string(kVpfSignature));
    EXPECT_EQ(bytes[35], 0x1A);
    EXPECT_EQ(u32At(bytes, 36), 0u);
    EXPECT_EQ(u32At(bytes, 40), 0u);

    const CDataCipher cipher;
    SecretBytes plain;
    ASSERT_EQ(cipher.decipher(std::span(bytes).subspan(44), plain), kSuccess);
    // Of the 48 bytes around the two pairs, 44 come before them (count, password size, 32 bytes of
    // password, length of the pairs) and 4 after them, the closing zero word.
    ASSERT_EQ(plain.size(), 48u + 2160);
    EXPECT_EQ(u32At(plain, 0), 2u);
    EXPECT_EQ(u32At(plain, 4), 32u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(plain.data()) + 8), "pw");
    // The password field runs from 8 to 40 and "pw" takes two bytes of it. The rest has to be
    // zero, so nothing left in memory gets into the file.
    EXPECT_TRUE(std::all_of(plain.begin() + 10, plain.begin() + 40, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(u32At(plain, 40), 2160u);
    EXPECT_EQ(u32At(plain, 44 + 2160), 0u);
    // The pairs as the store holds them: ids, kinds and flags included.
    const auto storedShared = records(kKindShared);
    const auto storedPersonal = records(kKindPersonal);
    ASSERT_EQ(storedShared.size(), 1u);
    EXPECT_EQ(std::memcmp(plain.data() + 44, &storedShared[0], sizeof(BASICPROFILE_INFO)), 0);
    // The second pair starts 1080 bytes after the first, and within a pair the security record
    // starts at 120.
    EXPECT_EQ(std::memcmp(plain.data() + 44 + 1080, &storedPersonal[0], sizeof(BASICPROFILE_INFO)), 0);
    EXPECT_EQ(std::memcmp(plain.data() + 44 + 120, &shared[0].ext, sizeof(EAP_INFO)), 0);
}

TEST_F(ProfileFiles, FailedExportLeavesTheOldFileAlone) {
    std::vector<Profile> shared{makeProfile("Office", "office", kKindShared)}, none;
    writeBytes(file(), std::vector<uint8_t>{'o', 'l', 'd'});
    ASSERT_EQ(replace(kKindShared, shared), kSuccess);
    ASSERT_EQ(SaveAllData(), kSuccess);
    // The first id is good, so the export has already found a profile when it fails on the second.
    // The old file must not have been touched by then.
    const uint32_t ids[] = {shared[0].basic.profileId, 0x2009};  // the second does not exist
    EXPECT_EQ(ExportProfile(2, ids, file().c_str(), ""), kErrProfileNotFound);
    EXPECT_EQ(readBytes(file()), (std::vector<uint8_t>{'o', 'l', 'd'}));

    const uint32_t one[] = {shared[0].basic.profileId};
    EXPECT_EQ(ExportProfile(1, one, (machine() / "missing" / "x.vpf").c_str(), ""), kErrFileOpen);
    // The password has 33 characters, one more than its field holds. It is refused rather than
    // cut, since a cut password would no longer match what the user typed.
    EXPECT_EQ(ExportProfile(1, one, file().c_str(), "123456789012345678901234567890123"), kErrBadArgument);
    EXPECT_EQ(readBytes(file()), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(ExportProfile(0, one, file().c_str(), ""), kErrBadArgument);
    // An id of 0 is refused as a bad argument, unlike 0x2009 above, which is looked up and not
    // found.
    const uint32_t zero[] = {0};
    EXPECT_EQ(ExportProfile(1, zero, file().c_str(), ""), kErrBadArgument);
    // Nothing but the target in its folder.
    size_t entries = 0;
    // Counts names that begin with out.vpf but end in another extension, as a temporary file such
    // as out.vpf.tmp would. The target itself does not count.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(machine()))
        if (e.path().extension() != ".vpf" && e.path().filename().string().rfind("out.vpf", 0) == 0) ++entries;
    EXPECT_EQ(entries, 0u);

    ASSERT_EQ(ExportProfile(1, one, file().c_str(), ""), kSuccess);  // and replaces it when it can
    uint32_t count = 0;
    EXPECT_EQ(TargetExportFile(file().c_str(), "", &count), kSuccess);
    EXPECT_EQ(count, 1u);
}

TEST_F(ProfileFiles, ExportedFileIsCreatedAsAnyNewFile) {
    std::vector<Profile> shared{makeProfile("Office", "office", kKindShared)}, none;
    // The umask belongs to the whole process. It is set to a known value here and put back before
    // the first ASSERT, which could otherwise leave the test with the mask still changed.
    const mode_t before = ::umask(022);
    const ERROR_CODE st = exportStored(shared, none, "", file());
    ::umask(before);
    ASSERT_EQ(st, kSuccess);
    struct stat info {};
    ASSERT_EQ(::stat(file().c_str(), &info), 0);
    // 0666 without the bits of 022 is 0644. A file created as private, 0600, and then moved into
    // place would fail here.
    EXPECT_EQ(info.st_mode & 0777, 0644u) << "another user must be able to import it";
}

// written is the password the file is made with and given is the one handed to the reader. A null
// given counts as no password.
struct PasswordCase {
    const char* label;
    const char* written;
    const char* given;
    ERROR_CODE answer;
};
class Passwords : public ProfileFiles, public testing::WithParamInterface<PasswordCase> {};

TEST_P(Passwords, ComparedByteForByte) {
    const PasswordCase& c = GetParam();
    writeFile(file(), {pairOf(makeProfile("A", "a", kKindShared)), pairOf(makeProfile("B", "b", kKindShared))},
              c.written);
    uint32_t count = 0;
    EXPECT_EQ(TargetExportFile(file().c_str(), c.given, &count), c.answer);
    // A refused password must not reveal how many profiles the file holds: the count is 2 on
    // success and 0 otherwise.
    EXPECT_EQ(count, c.answer == kSuccess ? 2u : 0u);
    // The silent import takes the same decision.
    EXPECT_EQ(SilentImportProfile(0, 0, file().c_str(), kKindPersonal, c.given), c.answer);
}

// Kept at namespace scope because the rows store only the c_str() pointers, which must still be
// valid when the tests run.
const std::string k32(32, 'p');
// Equal to k32 in its first 32 bytes, so a comparison that cut the given password to the size of
// the field would wrongly accept it.
const std::string k33 = k32 + "q";
INSTANTIATE_TEST_SUITE_P(Table, Passwords,
                         testing::Values(PasswordCase{"none_none", "", "", kSuccess},
                                         PasswordCase{"none_null", "", nullptr, kSuccess},
                                         PasswordCase{"none_given", "", "x", kErrFilePassword},
                                         PasswordCase{"set_empty", "secret", "", kErrFilePassword},
                                         PasswordCase{"set_same", "secret", "secret", kSuccess},
                                         PasswordCase{"case_matters", "secret", "Secret", kErrFilePassword},
                                         PasswordCase{"prefix", "secret", "secre", kErrFilePassword},
                                         PasswordCase{"full_32", k32.c_str(), k32.c_str(), kSuccess},
                                         PasswordCase{"full_32_given_33", k32.c_str(), k33.c_str(), kErrFilePassword}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ProfileFiles, SignatureEveryByteCounts) {
    writeFile(file(), {pairOf(makeProfile("A", "a", kKindShared))});
    const auto good = readBytes(file());
    uint32_t count = 0;
    // The places lie at both ends of the 36-byte signature and inside it, so a comparison that
    // stops early is noticed.
    for (size_t at : {size_t(0), size_t(11), size_t(34), size_t(35)}) {
        auto bad = good;
        // For an ASCII letter this flips the case, so a comparison that ignored case would be
        // caught too.
        bad[at] ^= 0x20;
        writeBytes(file("bad.vpf"), bad);
        EXPECT_EQ(TargetExportFile(file("bad.vpf").c_str(), "", &count), kErrNotProfileFile) << at;
    }
    // Each length stops at another point: nothing at all, inside the signature, just after it, one
    // byte short of the head, and a whole head without a body.
    for (size_t size : {size_t(0), size_t(20), size_t(36), size_t(43), size_t(44)}) {
        writeBytes(file("short.vpf"), std::span(good).first(size));
        EXPECT_EQ(TargetExportFile(file("short.vpf").c_str(), "", &count), kErrNotProfileFile) << size;
        IMPORT_ENTRY entry{};
        EXPECT_NE(GetImportProfileList(file("short.vpf").c_str(), &entry, 1), kSuccess) << size;
    }
    EXPECT_EQ(TargetExportFile(file("absent.vpf").c_str(), "", &count), kErrFileOpen);
    EXPECT_EQ(TargetExportFile(machine().c_str(), "", &count), kErrFileOpen);  // a folder
}

// line is only the start of the expected log text. The test adds the status code to it.
struct HeadCase {
    const char* label;
    size_t size;       // bytes of a good file kept
    size_t damagedAt;  // a byte changed, or npos
    const char* line;
};
class Heads : public ProfileFiles, public testing::WithParamInterface<HeadCase> {};

TEST_P(Heads, EveryReaderLogsWhyAHeadIsRefused) {
    const HeadCase& c = GetParam();
    writeFile(file(), {pairOf(makeProfile("A", "a", kKindShared))});
    auto bytes = readBytes(file());
    // A size of 10000 is more than the file has and therefore keeps it whole. The damage comes
    // after the cut, so damagedAt must be smaller than what is left.
    bytes.resize(std::min(bytes.size(), c.size));
    if (c.damagedAt != std::string::npos) bytes[c.damagedAt] ^= 0x01;
    writeBytes(file("bad.vpf"), bytes);
    uint32_t count = 0, status = 0;
    EXPECT_EQ(TargetExportFile(file("bad.vpf").c_str(), "", &count), kErrNotProfileFile);
    EXPECT_EQ(CheckImportedFlg(file("bad.vpf").c_str(), &status), 0u);
    EXPECT_EQ(status, kErrNotProfileFile);
    const std::string line = std::string(c.line) + "d0080006.";
    // The head's own line is expected twice, once per reader, each time followed by that reader's
    // line: 3-2-2 for TargetExportFile and 3-6-1 for CheckImportedFlg.
    EXPECT_EQ(logTexts({"4-4-", "3-2-2", "3-6-1"}),
              (std::vector<std::string>{line, "3-2-2 error.ret=d0080006.", line, "3-6-1 error.ret=d0080006."}));
}

// Only the empty file gives 4-4-2. A file of 30 bytes, which ends inside the 36-byte signature,
// gives the same 4-4-3 as a whole file with one wrong byte.
INSTANTIATE_TEST_SUITE_P(Table, Heads,
                         testing::Values(HeadCase{"empty", 0, std::string::npos, "4-4-2 error.ret="},
                                         HeadCase{"signature_cut", 30, std::string::npos, "4-4-3 error.ret="},
                                         HeadCase{"signature_end_mark", 10000, 35, "4-4-3 error.ret="},
                                         HeadCase{"signature_text", 10000, 3, "4-4-3 error.ret="}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ProfileFiles, ExportTellsACreateFromAWriteFailure) {
    std::vector<Profile> shared{makeProfile("A", "a", kKindShared)}, personal;
    // A folder in the file's place: the file is made beside it but cannot take its place.
    std::filesystem::create_directories(file("taken.vpf") / "inside");
    EXPECT_EQ(exportStored(shared, personal, "", file("taken.vpf")), kErrFileOpen);
    EXPECT_EQ(ExportProfile(1, &shared[0].basic.profileId, file("absent/out.vpf").c_str(), ""), kErrFileOpen);
    // Both exports return kErrFileOpen, so only the log tells the steps apart: 3-1-6 for the file
    // that could not take its place, and 3-1-7 for the one that could not be created. Code 2 is
    // the system's "no such file or directory" for the absent folder.
    EXPECT_EQ(logTexts({"3-1-6", "3-1-7"}),
              (std::vector<std::string>{"3-1-6 error.ret=d0080004.", "3-1-7 error.code=2.ret=d0080004."}));
}

TEST_F(ProfileFiles, AFileHeldByAnotherIsNotOpened) {
    writeFile(file(), {pairOf(makeProfile("A", "a", kKindShared))});
    const int held = ::open(file().c_str(), O_RDONLY | O_CLOEXEC);
    // flock ties the lock to this open file and not to the path or the process, so another open of
    // the same file runs into it. Closing the descriptor releases it.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // A gtest failure recorded in a child process does not reach this one, so the child reports by
    // exit code: 1 if TargetExportFile gave the wrong answer, 2 if CheckImportedFlg did, 0 if both
    // refused as expected.
    const int code = vdtest::runChild([&] {
        uint32_t count = 0, status = 0;
        if (TargetExportFile(file().c_str(), "", &count) != kErrFileOpen) return 1;
        if (CheckImportedFlg(file().c_str(), &status) != 0 || status != kErrFileOpen) return 2;
        return 0;
    });
    ::close(held);
    EXPECT_EQ(code, 0);
}

// count is what the body claims and pairs is what it holds. Keeping them apart lets a row lie
// about either one.
struct BodyCase {
    const char* label;
    uint32_t count;         // the count field
    uint32_t pairs;         // pairs actually present
    uint32_t recordSize;    // of the last pair
    uint32_t securitySize;  // of the last pair
    size_t cut;             // bytes cut from the end of the plaintext
    uint32_t passwordField;
    ERROR_CODE answer;
    // The default is a marker, not a length: the test replaces it with count * 1080. A row can
    // therefore use any length except 0xFFFFFFFF itself.
    uint32_t pairsLength = kPairsOfTheCount;  // the pairs' length word
    uint32_t tail = 0;                        // the word after the pairs
    static constexpr uint32_t kPairsOfTheCount = 0xFFFFFFFF;
};
class Bodies : public ProfileFiles, public testing::WithParamInterface<BodyCase> {};

TEST_P(Bodies, CheckedAgainstTheirSize) {
    const BodyCase& c = GetParam();
    // The full size before any cut: 44 bytes in front, the pairs, and the closing word. Two pairs
    // give 2208.
    std::vector<uint8_t> plain(44 + c.pairs * 1080 + 4, 0);
    std::memcpy(plain.data(), &c.count, 4);
    std::memcpy(plain.data() + 4, &c.passwordField, 4);
    // For the huge count the product wraps in 32 bits to 0xFFFFFBC8, just as it would in a reader
    // that multiplied in 32 bits. The length then seems to agree with the count, and only a check
    // against the real size catches it.
    const uint32_t pairsLength = c.pairsLength == BodyCase::kPairsOfTheCount ? c.count * 1080 : c.pairsLength;
    std::memcpy(plain.data() + 40, &pairsLength, 4);
    std::memcpy(plain.data() + 44 + c.pairs * 1080, &c.tail, 4);
    for (uint32_t i = 0; i < c.pairs; ++i) {
        PROFILE_PAIR pair = pairOf(makeProfile(("P" + std::to_string(i)).c_str(), "s", kKindShared));
        // Only the last pair gets the sizes of the row, so in rows with two pairs the reader has
        // to check past a good first one.
        if (i + 1 == c.pairs) {
            pair.basic.recordSize = c.recordSize;
            pair.basic.securitySize = c.securitySize;
        }
        std::memcpy(plain.data() + 44 + i * 1080, &pair, sizeof pair);
    }
    // The cut comes last, because the pairs are written into the full buffer. Cutting 4 takes just
    // the closing word. Cutting 1000 from the 1128 bytes of one pair leaves 128, of which 84
    // belong to a basic record that needs 120.
    plain.resize(plain.size() - c.cut);
    writeBody(file(), plain);
    uint32_t count = 0;
    EXPECT_EQ(TargetExportFile(file().c_str(), "", &count), c.answer);
    if (c.answer == kSuccess) {
        EXPECT_EQ(count, c.count);
    }
    // No accepted row has more than two pairs, so four entries are enough and the capacity never
    // decides the answer.
    std::vector<IMPORT_ENTRY> entries(4);
    EXPECT_EQ(GetImportProfileList(file().c_str(), entries.data(), 4), c.answer);
}

// The rows mark out what a body may hold. A record size of 1080 or 120 passes, while 500 and 0 do
// not. A security record may be shorter than 960 but not 961. The password field must say 32. The
// length of the pairs must be exact: 1079 for one pair is refused, and so is 1080 for none.
INSTANTIATE_TEST_SUITE_P(
    Table, Bodies,
    testing::Values(BodyCase{"two", 2, 2, 1080, 960, 0, 32, kSuccess},
                    BodyCase{"older_build_120", 2, 2, 120, 960, 0, 32, kSuccess},
                    BodyCase{"none", 0, 0, 1080, 960, 0, 32, kSuccess},
                    BodyCase{"short_security_record", 1, 1, 1080, 100, 0, 32, kSuccess},
                    BodyCase{"without_the_zero_after_the_pairs", 1, 1, 1080, 960, 4, 32, kErrNotProfileFile},
                    BodyCase{"word_after_the_pairs_not_zero", 1, 1, 1080, 960, 0, 32, kErrNotProfileFile,
                             BodyCase::kPairsOfTheCount, 1},
                    BodyCase{"pairs_length_short", 1, 1, 1080, 960, 0, 32, kErrNotProfileFile, 1079},
                    BodyCase{"pairs_length_zero", 2, 2, 1080, 960, 0, 32, kErrNotProfileFile, 0},
                    BodyCase{"pairs_length_without_pairs", 0, 0, 1080, 960, 0, 32, kErrNotProfileFile, 1080},
                    BodyCase{"count_past_the_pairs", 3, 2, 1080, 960, 0, 32, kErrNotProfileFile},
                    BodyCase{"huge_count", 0xFFFFFFFF, 1, 1080, 960, 0, 32, kErrNotProfileFile},
                    BodyCase{"record_size_other", 1, 1, 500, 960, 0, 32, kErrNotProfileFile},
                    BodyCase{"record_size_zero", 1, 1, 0, 960, 0, 32, kErrNotProfileFile},
                    BodyCase{"oversized_security", 1, 1, 1080, 961, 0, 32, kErrNotProfileFile},
                    BodyCase{"security_past_the_end", 1, 1, 1080, 960, 100, 32, kErrNotProfileFile},
                    BodyCase{"basic_cut", 1, 1, 1080, 960, 1000, 32, kErrNotProfileFile},
                    BodyCase{"password_field_other", 0, 0, 1080, 960, 0, 33, kErrNotProfileFile},
                    BodyCase{"no_body_head", 0, 0, 1080, 960, 8, 32, kErrNotProfileFile}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ProfileFiles, ListFillsOnlyTheCallersCapacity) {
    Profile adhoc = makeProfile("Adhoc", "peer", kKindShared, 1);
    Profile tls = tlsProfile("Tls", "corp");
    Profile plain = makeProfile("Plain", "plain", kKindShared);
    std::vector<PROFILE_PAIR> pairs{pairOf(plain), pairOf(adhoc), pairOf(tls)};
    // The list must not believe these flags, and computes them from the content of the pair
    // instead.
    pairs[0].basic.modeChkFlags = 0xFFFF;                               // whatever the file says
    std::memset(pairs[2].basic.name, 'N', sizeof pairs[2].basic.name);  // no NUL inside
    writeFile(file(), pairs);

    std::vector<IMPORT_ENTRY> entries(4);
    // Fills the entries with a known pattern, so a write beyond the given capacity shows as a
    // changed byte.
    std::memset(entries.data(), 0x77, entries.size() * sizeof(IMPORT_ENTRY));
    // Three profiles and room for two: the first two entries are filled, and the call still fails,
    // so the caller learns that the list is not complete.
    EXPECT_EQ(GetImportProfileList(file().c_str(), entries.data(), 2), kErrBadArgument);
    EXPECT_EQ(entries[2].modeChkFlags, 0x77777777u);  // never written past the capacity
    EXPECT_EQ(std::string(entries[0].name), "Plain");
    EXPECT_EQ(std::string(entries[0].ssid), "plain");
    EXPECT_EQ(entries[0].modeChkFlags, modeCheckFlags(plain.basic, plain.ext));
    EXPECT_EQ(entries[0].sharePossible, 1u);
    EXPECT_EQ(entries[1].sharePossible, 0u);

    ASSERT_EQ(GetImportProfileList(file().c_str(), entries.data(), 4), kSuccess);
    EXPECT_EQ(entries[2].sharePossible, 0u);
    // The name in the file has no end mark. Its copy stops after 32 characters and is terminated,
    // so it can be read as a string.
    EXPECT_EQ(std::string(entries[2].name), std::string(32, 'N'));  // cut inside its field
    EXPECT_EQ(entries[3].modeChkFlags, 0x77777777u);
}

TEST_F(ProfileFiles, TargetImportTakesTheNamedProfileAsNew) {
    std::vector<Profile> shared{makeProfile("Office", "office", kKindShared)};
    ASSERT_EQ(replace(kKindShared, shared), kSuccess);
    Profile home = makeProfile("Home", "home", kKindShared, 0, 0x1005);
    home.basic.modeChkFlags = 0xFFFF;
    // Each unwanted pair collides with the stored profile in one way only. Office has the same
    // name but another SSID, and Other has the same SSID but another name, so the two error codes
    // below can be told apart.
    writeFile(file(), {pairOf(makeProfile("Office", "elsewhere", kKindShared)),
                       pairOf(makeProfile("Other", "office", kKindShared)), pairOf(home)});

    EXPECT_EQ(TargetImportProfile(0, file().c_str(), "Home", kKindPersonal), kSuccess);
    const auto mine = records(kKindPersonal);
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].kind, uint32_t(kKindPersonal));
    // The profile came from the file as a shared one. Its kind, its id and its flags are all set
    // anew for the personal store.
    EXPECT_EQ(mine[0].profileId & kIdStoreMask, kIdUserStore);
    EXPECT_EQ(mine[0].modeChkFlags, modeCheckFlags(home.basic, home.ext));
    EXPECT_TRUE(network_.calls.empty());  // the back-end is not told

    EXPECT_EQ(TargetImportProfile(0, file().c_str(), "Office", kKindPersonal), kErrNameExists);
    EXPECT_EQ(TargetImportProfile(0, file().c_str(), "Other", kKindPersonal), kErrSsidExists);
    EXPECT_EQ(TargetImportProfile(0, file().c_str(), "Nobody", kKindPersonal), kErrProfileNotFound);
    EXPECT_EQ(TargetImportProfile(0, file().c_str(), "Home", 7), kErrBadArgument);
    // None of the refused imports may leave a profile behind, so Home is still the only one.
    EXPECT_EQ(records(kKindPersonal).size(), 1u);
}

class SilentImport : public ProfileFiles {
protected:
    void SetUp() override {
        ProfileFiles::SetUp();
        // VdlanCmnStart looks for the network library in the program folder, so the stub has to be
        // there under the library's name before a test starts it.
        std::filesystem::copy_file(VDTEST_NETWORK_STUB, program() / "libvdlannet.so");
    }
    void TearDown() override {
        // The library ends before the base class takes its fixture down, the reverse of the order
        // in which they were set up.
        VdlanCmnEnd();
        ProfileFiles::TearDown();
    }
    // Starts the library with silent-import logging into log, then takes the store's seam back.
    void startWithLog(const std::filesystem::path& log) {
        // The parameters are set before VdlanCmnStart, so logging is on from the first import.
        SILENT_IMPORT_PARAM param{};
        param.EnableLog = 1;
        std::strcpy(param.LogFile, log.c_str());
        ASSERT_EQ(SetSilentImportParam(&param), kSuccess);
        ASSERT_EQ(VdlanCmnStart(), 1u);
        // Has to come after VdlanCmnStart, or the start would put its own binding in place of the
        // fixture's again.
        vdlan::setNetworkBinding(&network_);
    }
};

TEST_F(SilentImport, SharedKindSkipsWhatCannotBeSharedAndMarksTheFile) {
    const auto log = machine() / "import.log";
    startWithLog(log);
    writeFile(file(),
              {pairOf(makeProfile("Adhoc", "peer", kKindPersonal, 1)), pairOf(tlsProfile("Tls", "corp")),
               pairOf(makeProfile("Open", "open", kKindPersonal))},
              "pw");
    uint32_t status = 1;
    // Needs no password even though the file has one, because the flag lies in the head and
    // outside the enciphered body.
    EXPECT_EQ(CheckImportedFlg(file().c_str(), &status), 0u);
    EXPECT_EQ(status, kSuccess);

    EXPECT_EQ(SilentImportProfile(1, 0, file().c_str(), kKindShared, "pw"), kSuccess);
    // The ad hoc and the TLS profile are passed over without an error, so success does not mean
    // that each profile was taken.
    EXPECT_EQ(names(kKindShared), std::vector<std::string>{"Open"});
    EXPECT_EQ(records(kKindShared)[0].kind, uint32_t(kKindShared));
    EXPECT_EQ(CheckImportedFlg(file().c_str(), &status), 1u);
    EXPECT_EQ(u32At(readBytes(file()), 36), 1u);

    // Again: every profile is a duplicate now, nothing imported, the flag as it was.
    writeFile(file("again.vpf"), {pairOf(makeProfile("Open", "open", kKindPersonal))}, "pw");
    // Success with nothing imported: the flag says that something was taken from the file, not
    // that an import was tried.
    EXPECT_EQ(SilentImportProfile(1, 0, file("again.vpf").c_str(), kKindShared, "pw"), kSuccess);
    EXPECT_EQ(CheckImportedFlg(file("again.vpf").c_str(), &status), 0u);

    // The call is qualified because the new variable has the same name and hides the inherited
    // function within its own initialiser.
    const auto lines = ProgramTest::lines(log);
    // Two imports with a Start and an End line each. The flag checks in between log nothing here.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find("," + file().string() + ".Start."), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("," + file().string() + ".End."), std::string::npos) << lines[1];
}

TEST_F(SilentImport, WrongPasswordImportsNothingAndLeavesTheFlag) {
    startWithLog(machine() / "import.log");
    writeFile(file(), {pairOf(makeProfile("Open", "open", kKindPersonal))}, "pw");
    // The whole file is compared afterwards, so a change anywhere is found and not just one in the
    // flag.
    const auto before = readBytes(file());
    EXPECT_EQ(SilentImportProfile(1, 0, file().c_str(), kKindPersonal, "PW"), kErrFilePassword);
    EXPECT_TRUE(records(kKindPersonal).empty());
    EXPECT_EQ(readBytes(file()), before);
    EXPECT_EQ(SilentImportProfile(1, 0, nullptr, kKindPersonal, "pw"), kErrBadArgument);
    const auto text = contents(machine() / "import.log");
    EXPECT_NE(text.find(".Error. ret=d0010001."), std::string::npos) << text;
}

TEST_F(SilentImport, PersonalKindTakesEveryNewProfile) {
    startWithLog(machine() / "import.log");
    std::vector<Profile> shared{makeProfile("Office", "office", kKindShared)};
    ASSERT_EQ(replace(kKindShared, shared), kSuccess);
    writeFile(file(), {pairOf(makeProfile("Adhoc", "peer", kKindShared, 1)), pairOf(tlsProfile("Tls", "corp")),
                       pairOf(makeProfile("Office", "x", kKindShared))});
    EXPECT_EQ(SilentImportProfile(0, 0, file().c_str(), kKindPersonal, ""), kSuccess);
    // Office is left out because the shared store already has the name, although the SSID differs.
    // The two kinds of profile that a shared import skips are both taken here.
    EXPECT_EQ(names(kKindPersonal), (std::vector<std::string>{"Tls", "Adhoc"}));  // ad hoc last
    uint32_t status = 0;
    EXPECT_EQ(CheckImportedFlg(file().c_str(), &status), 0u);  // not asked to mark
}

TEST_F(SilentImport, TheCommandLineToolExportsAndImports) {
    for (const char* tool : {"vdlancmd"})
        std::filesystem::copy_file(std::filesystem::path(VDTEST_PROGRAM_FOLDER) / tool, program() / tool);
    std::vector<Profile> shared{makeProfile("A", "a", kKindShared), makeProfile("B", "b", kKindShared)};
    ASSERT_EQ(replace(kKindShared, shared), kSuccess);
    const auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), (program() / "vdlancmd").string());
        // Starts at a value the tool is not expected to return, so an exit code that was never
        // filled in cannot pass for the 0 of success.
        uint32_t exitCode = 99;
        EXPECT_EQ(platform::runProcess(args, 30000, exitCode), platform::kErrorSuccess);
        return exitCode;
    };
    EXPECT_EQ(run({"/export", "/vpffile=\"" + file().string() + "\"", "/ptype=1"}), 0u);
    uint32_t count = 0;
    ASSERT_EQ(TargetExportFile(file().c_str(), "", &count), kSuccess);
    EXPECT_EQ(count, 2u);

    std::vector<Profile> none;
    // The shared store is emptied first. Otherwise A and B would be duplicates of the shared
    // profiles and the import would take neither.
    ASSERT_EQ(replace(kKindShared, none), kSuccess);
    // ptype is written without its slash here and is expected to work all the same.
    EXPECT_EQ(run({"/import", "/vpffile=\"" + file().string() + "\"", "ptype=2"}), 0u);
    EXPECT_EQ(names(kKindPersonal), (std::vector<std::string>{"A", "B"}));
    char report[261] = {};
    EXPECT_EQ(GetCmdConvertLogFile(report), 1u);
}

// The reader against damaged files: random mutations of a valid image and of a valid
// plaintext never crash, never read out of bounds (under the sanitizers), and answer a
// status of their own.
TEST_F(ProfileFiles, ReaderSurvivesMutations) {
    std::vector<PROFILE_PAIR> pairs{pairOf(makeProfile("A", "a", kKindShared)), pairOf(tlsProfile("B", "b"))};
    std::vector<uint8_t> image;
    ASSERT_EQ(buildVpfImage(pairs, "pw", image), kSuccess);
    const CDataCipher cipher;
    SecretBytes plainSecret;
    ASSERT_EQ(cipher.decipher(std::span(image).subspan(kVpfHeadSize), plainSecret), kSuccess);
    const std::vector<uint8_t> plain(plainSecret.begin(), plainSecret.end());

    // The seed is fixed and mt19937 gives the same sequence everywhere, so a failing round comes
    // back on the next run. Adding or moving a random() call changes all later mutations.
    std::mt19937 random(20071217);
    // Takes its bytes by value, so each round starts again from the good image or plaintext.
    const auto mutate = [&](std::vector<uint8_t> bytes) {
        const int edits = 1 + int(random() % 8);
        // Stops as soon as the bytes are empty, because the edits below take a remainder by the
        // size, which must not be 0.
        for (int i = 0; i < edits && !bytes.empty(); ++i) {
            switch (random() % 5) {
            case 0: bytes[random() % bytes.size()] ^= uint8_t(1u << (random() % 8)); break;
            case 1: bytes[random() % bytes.size()] = uint8_t(random()); break;
            case 2: bytes.resize(random() % (bytes.size() + 1)); break;
            case 3: bytes.insert(bytes.begin() + long(random() % bytes.size()), uint8_t(random())); break;
            case 4: {  // a count or size field
                // Picks an offset that is a multiple of 4, where the count and size words lie.
                // With 10 bytes it is 0, 4 or 8, and 8 is then skipped because a word there would
                // end at 12.
                const size_t at = (random() % (bytes.size() / 4 + 1)) * 4;
                // One value in three is the largest possible, to provoke overflow. The others stay
                // below 2200, a range that includes real lengths such as 1080 and 2160.
                const uint32_t v = random() % 3 == 0 ? 0xFFFFFFFF : uint32_t(random() % 2200);
                if (at + 4 <= bytes.size()) std::memcpy(bytes.data() + at, &v, 4);
                break;
            }
            }
        }
        return bytes;
    };
    // Reading an image may also fail in the cipher or for lack of memory. parseVpfBody gets
    // plaintext, and so below it may only succeed or refuse the file.
    const std::set<ERROR_CODE> known{kSuccess, kErrNotProfileFile, kErrDecrypt, kErrOutOfMemory};
    for (int round = 0; round < 3000; ++round) {
        VpfBody body;
        uint32_t imported = 0;
        const ERROR_CODE fromImage = readVpfImage(mutate(image), imported, body);
        EXPECT_TRUE(known.count(fromImage)) << std::hex << fromImage;
        VpfBody parsed;
        // Damage to an enciphered image seldom survives deciphering, so the plaintext is mutated
        // as well to reach the checks on counts and sizes.
        const auto mutated = mutate(plain);
        const ERROR_CODE fromPlain = parseVpfBody(mutated, parsed);
        EXPECT_TRUE(fromPlain == kSuccess || fromPlain == kErrNotProfileFile);
        if (fromPlain == kSuccess) {
            // Only a whole body is taken: its pairs' length and the zero word after them.
            const size_t pairBytes = parsed.pairs.size() * 1080;
            // Must be an ASSERT that comes before the reads below, since u32At does not check its
            // offset.
            ASSERT_GE(mutated.size(), 48 + pairBytes);
            EXPECT_EQ(u32At(mutated, 0), parsed.pairs.size());
            EXPECT_EQ(u32At(mutated, 40), pairBytes);
            EXPECT_EQ(u32At(mutated, 44 + pairBytes), 0u);
        }
        // Runs after a refused body too, so pairs left over from a failed parse have to keep the
        // same rules.
        for (const PROFILE_PAIR& pair : parsed.pairs) {
            // Bodies with a record size of 120 are accepted as well, but each pair handed out has
            // to carry this one size.
            EXPECT_EQ(pair.basic.recordSize, kRecordPairSize);
            // The last byte of the name is zero whatever the file held, so code that treats the
            // name as a string stops inside the field.
            EXPECT_EQ(pair.basic.name[35], 0);
        }
    }
}

}  // namespace
