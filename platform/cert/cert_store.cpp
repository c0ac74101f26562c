// The certificate stores on libcrypto: PEM files in the user's store folders.
#include "platform/cert/cert_store.h"

#include <openssl/asn1.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/core/error.h"
#include "platform/core/file.h"
#include "platform/core/machine.h"

namespace platform::cert {

namespace fs = std::filesystem;

namespace {

// Neither limit refuses a longer file: readPlainFile stops at the limit and still answers true, so
// the parser gets the first 256 KiB.
constexpr size_t kFileLimit = 256 * 1024;
constexpr size_t kNameLimit = 4096;

// The name a person reads: the common name, else the unit, the organisation or the mail address.
std::string simpleDisplayName(const X509_NAME* name) {
    if (!name) return {};
    // The order is the preference: a later kind is tried only when the earlier ones are missing,
    // unconvertible or empty.
    for (int nid : {NID_commonName, NID_organizationalUnitName, NID_organizationName, NID_pkcs9_emailAddress}) {
        const int index = X509_NAME_get_index_by_NID(name, nid, -1);
        if (index < 0) continue;
        const ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index));
        unsigned char* utf8 = nullptr;
        const int length = ASN1_STRING_to_UTF8(&utf8, data);
        // A failed conversion allocates nothing, so there is nothing to free on this path.
        if (length < 0) continue;
        std::string text(reinterpret_cast<char*>(utf8), size_t(length));
        OPENSSL_free(utf8);
        if (!text.empty()) return text;
    }
    return {};
}

X509Ptr parsePem(std::string_view pem) {
    // The BIO reads the caller's bytes in place without copying them, so pem must stay alive until
    // the parse is done. Only the first certificate in the text is taken.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), int(pem.size())), BIO_free);
    if (!bio) return nullptr;
    return X509Ptr(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

}  // namespace

std::string Certificate::subjectName() const { return simpleDisplayName(X509_get_subject_name(x509_.get())); }

std::string Certificate::issuerName() const { return simpleDisplayName(X509_get_issuer_name(x509_.get())); }

std::optional<Certificate::Sha1> Certificate::hash() const {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    Sha1 out{};
    // The digest goes into a buffer sized for the largest algorithm, and the copy below needs
    // exactly 20 bytes, so any other length counts as no hash.
    if (X509_digest(x509_.get(), EVP_sha1(), digest, &length) != 1 || length != out.size()) return std::nullopt;
    std::memcpy(out.data(), digest, out.size());
    return out;
}

// The end of validity in UTC, hence timegm and not mktime, which would apply the local time zone.
// An unreadable time gives 0, which compares as long past.
std::time_t Certificate::notAfter() const {
    std::tm tm{};
    if (ASN1_TIME_to_tm(X509_get0_notAfter(x509_.get()), &tm) != 1) return 0;
    return timegm(&tm);
}

// This certificate is the supposed issuer and other the subject. Names and key identifiers are
// compared, but the signature is not verified. A self-signed certificate can be its own issuer, so
// a walk up the chain needs its own stop.
bool Certificate::issued(const Certificate& other) const {
    return X509_check_issued(x509_.get(), other.x509_.get()) == X509_V_OK;
}

const char* Store::nameOfMode(uint32_t mode) {
    static const char* const names[] = {"MY", "ROOT", "CA"};
    return mode < 3 ? names[mode] : nullptr;
}

// Uses the effective user: for uid 1000 and "MY" the folder is certs/1000/MY below the machine
// folder.
fs::path Store::folderOf(std::string_view storeName) {
    return platform::machineFolder() / "certs" / std::to_string(geteuid()) / std::string(storeName);
}

Store::Store(std::string_view storeName) {
    const fs::path folder = folderOf(storeName);
    std::error_code error;
    if (!fs::exists(folder, error)) {
        // A folder that is merely missing leaves error clear; a failed lookup sets it, and the
        // store stays closed.
        open_ = !error;
        return;
    }
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->path().extension() == ".pem") files.push_back(it->path());
    }
    // A listing that breaks off is dropped whole, so a store never passes for open with part of
    // its files.
    if (error) return;
    // Directory order is unspecified. The zero-padded numbers make path order match numeric order
    // (000002 before 000010), which decides the certificate the Find methods meet first.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::string pem;
        // One unreadable or unparsable file is skipped and does not close the store.
        if (!platform::readPlainFile(file, pem, kFileLimit, false)) continue;
        X509Ptr x509 = parsePem(pem);
        if (!x509) continue;
        std::optional<std::string> friendly;
        std::string name;
        if (platform::readPlainFile(fs::path(file).replace_extension(".name"), name, kNameLimit, false))
            friendly = std::move(name);
        certificates_.emplace_back(std::move(x509), std::move(friendly));
    }
    open_ = true;
}

// The result points into the store's own vector and is valid only as long as the store. The length
// is compared before the bytes, so hash is read only when length is 20.
const Certificate* Store::FindByHash(const uint8_t* hash, uint32_t length) const {
    for (const Certificate& certificate : certificates_) {
        const std::optional<Certificate::Sha1> sha1 = certificate.hash();
        if (sha1 && length == sha1->size() && std::memcmp(sha1->data(), hash, length) == 0) return &certificate;
    }
    return nullptr;
}

const Certificate* Store::FindIssuerOf(const Certificate& certificate) const {
    for (const Certificate& candidate : certificates_)
        if (candidate.issued(certificate)) return &candidate;
    return nullptr;
}

HostError addCertificate(std::string_view storeName, std::string_view pem,
                         const std::optional<std::string>& friendlyName) {
    // The parse is only a test: the text is stored as given, not encoded again.
    if (!parsePem(pem)) return platform::kErrorInvalidData;
    const fs::path folder = Store::folderOf(storeName);
    // From the outside in: certs is shared so that each user can add a folder to it, while the uid
    // folder and the store folder below it are private to the caller.
    if (platform::HostError status = platform::ensureSharedFolder(folder.parent_path().parent_path())) return status;
    if (platform::HostError status = platform::ensurePrivateFolder(folder.parent_path())) return status;
    if (platform::HostError status = platform::ensurePrivateFolder(folder)) return status;
    // The new number is one above the highest in use. Name files count too, so with 000003.pem and
    // 000007.name the next is 000008; a stem that does not start with a number counts as 0.
    unsigned last = 0;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        last = std::max(last, unsigned(std::strtoul(it->path().stem().c_str(), nullptr, 10)));
    if (error) return platform::kErrorAccessDenied;
    char stem[16];
    std::snprintf(stem, sizeof stem, "%06u", last + 1);
    // The name first, so that a reader never sees the certificate without it.
    if (friendlyName) {
        if (platform::HostError status = platform::writeFileAtomically(folder / (std::string(stem) + ".name"),
                                                                       *friendlyName, 0600))
            return status;
    }
    return platform::writeFileAtomically(folder / (std::string(stem) + ".pem"), pem, 0600);
}

}  // namespace platform::cert
