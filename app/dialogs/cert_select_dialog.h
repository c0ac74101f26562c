#pragma once
// Choosing a client certificate from the personal store or a trusted root, and the look-ups the
// EAP pages make by a stored identity.

#include <cstdint>
#include <vector>

#include "app/dialogs/list_dialog.h"
#include "app/dialogs/security_api.h"
#include "common/profile_records.h"

namespace vddialogs {

struct CertRow {
    QString subject, issuer, friendly, expiry;
    CERT_ID id{};
};

struct CertList {
    bool storeOpened = false;
    std::vector<CertRow> rows;  // a row's number is its index
    int selected = -1;
};

enum CertString : uint32_t {
    kStrNoCertificate = 625,
    kMsgStoreNotOpened = 601,
    kMsgNoCertificateChosen = 603,
};

// The rows of the dialog in mode 0 (personal), 1 (roots) or 2 (authorities).
CertList buildCertList(uint32_t mode, const CERT_ID& current, const IStrings& strings);
// The name shown for a stored identity; false when the store or the certificate is missing.
bool GetCertDisplayName(uint32_t mode, const CERT_ID& id, const IStrings& strings, QString& out);
// The identity of the root in "ROOT" that issued the client certificate of "MY"; zero and false
// when either is missing.
bool rootHashOf(const CERT_ID& client, CERT_ID& out);

class CCertSelectDlg : public CListDialog {
public:
    static constexpr unsigned kTemplate = 440, kList = 1243, kLabel = 1244;

    CCertSelectDlg(const vdkit::ResourcePackage& resources, const SecurityContext& context, uint32_t mode,
                   const CERT_ID& current, QWidget* parent = nullptr);

    void GetSelectedHash(CERT_ID& out) const { out = selected_; }
    QString GetSelectedName() const { return selectedName_; }
    bool GetRootHash(CERT_ID& out) const { return rootHashOf(selected_, out); }

    const CertList& rows() const { return rows_; }

    void accept() override;

private:
    const SecurityContext& context_;
    uint32_t mode_;
    CertList rows_;
    CERT_ID selected_;
    QString selectedName_;
};

}  // namespace vddialogs
