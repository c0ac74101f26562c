#pragma once
// The user's certificate stores "MY", "ROOT" and "CA": one folder each under
// certs/<uid>/ of the machine folder, a certificate a PEM file (000001.pem, ...) listed in name
// order, its friendly name beside it in a file of the same number (.name; absent: no friendly
// name, empty: an empty one).
#include <openssl/x509.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/error.h"

namespace platform::cert {

struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;

class Certificate {
public:
    Certificate(X509Ptr x509, std::optional<std::string> friendlyName)
        : x509_(std::move(x509)), friendly_(std::move(friendlyName)) {}

    // The simple display name of the subject or the issuer; empty when it has none.
    std::string subjectName() const;
    std::string issuerName() const;
    const std::optional<std::string>& friendlyName() const { return friendly_; }
    // The SHA-1 of the DER form.
    using Sha1 = std::array<uint8_t, 20>;
    std::optional<Sha1> hash() const;
    std::time_t notAfter() const;
    bool issued(const Certificate& other) const;
    X509* x509() const { return x509_.get(); }

private:
    X509Ptr x509_;
    std::optional<std::string> friendly_;
};

class Store {
public:
    // "MY", "ROOT", "CA"; null for any other mode.
    static const char* nameOfMode(uint32_t mode);
    static std::filesystem::path folderOf(std::string_view storeName);

    // A missing folder is an empty store; one that cannot be read is not open.
    explicit Store(std::string_view storeName);
    bool isOpen() const { return open_; }
    const std::vector<Certificate>& certificates() const { return certificates_; }

    // The first certificate, in order, whose SHA-1 has that length and those bytes.
    const Certificate* FindByHash(const uint8_t* hash, uint32_t length) const;
    const Certificate* FindIssuerOf(const Certificate& certificate) const;

private:
    bool open_ = false;
    std::vector<Certificate> certificates_;
};

// Puts a PEM certificate into the calling user's store; 0 or an error code.
HostError addCertificate(std::string_view storeName, std::string_view pem,
                         const std::optional<std::string>& friendlyName);

}  // namespace platform::cert
