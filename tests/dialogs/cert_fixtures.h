/*
 * Builds throwaway certificates in memory and hands them out as PEM text for adding to a store or
 * as an identity for look-ups. An issuer must be made first and stay alive during the call, since
 * its name and private key go into the new certificate.
 */
#pragma once
// Certificates made with libcrypto for the tests: a self-signed root and certificates it issues.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

#include "platform/cert/cert_store.h"

namespace vdtest {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;

struct TestCertificate {
    platform::cert::X509Ptr x509;
    KeyPtr key;
    // BIO_get_mem_data gives a pointer into the BIO's own memory, so the text is copied before the
    // BIO is freed.
    std::string pem() const {
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
        PEM_write_bio_X509(bio.get(), x509.get());
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio.get(), &data);
        return std::string(data, size_t(size));
    }
    // The identity is the SHA-1 hash of the whole certificate, 20 bytes.
    CERT_ID id() const {
        CERT_ID out{};
        unsigned int length = 0;
        X509_digest(x509.get(), EVP_sha1(), out.hash, &length);
        out.length = length;
        return out;
    }
};

// A certificate with the given name entries (NID and text); issued by issuer, else self-signed.
inline TestCertificate makeCertificate(std::initializer_list<std::pair<int, const char*>> subject,
                                       const TestCertificate* issuer = nullptr, long serial = 1) {
    TestCertificate made;
    made.key.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    made.x509.reset(X509_new());
    X509* x = made.x509.get();
    // Versions count from zero, so 2 means X.509 version 3.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), serial);
    X509_gmtime_adj(X509_getm_notBefore(x), 0);
    X509_gmtime_adj(X509_getm_notAfter(x), 365L * 24 * 3600);
    X509_NAME* name = X509_get_subject_name(x);
    for (const auto& [nid, text] : subject)
        X509_NAME_add_entry_by_NID(name, nid, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(text), -1, -1, 0);
    X509_set_issuer_name(x, issuer ? X509_get_subject_name(issuer->x509.get()) : name);
    X509_set_pubkey(x, made.key.get());
    // Signing comes last because the signature covers every field set above.
    X509_sign(x, issuer ? issuer->key.get() : made.key.get(), EVP_sha256());
    return made;
}

}  // namespace vdtest
