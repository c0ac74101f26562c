// The certificate selection dialog and the identity look-ups.
#include "app/dialogs/cert_select_dialog.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QTreeWidget>

#include "app/dialogs/eap_settings.h"
#include "app/kit/resource_package.h"
#include "platform/cert/cert_store.h"

namespace vddialogs {

namespace {

using platform::cert::Certificate;
using CCertStore = platform::cert::Store;

// The certificate's identity as a profile stores it.
bool certIdOf(const Certificate& certificate, CERT_ID& out) {
    // A certificate without a digest gives false and leaves out untouched. Otherwise out is
    // cleared before the copy, so nothing of an earlier identity survives beside the new digest
    // and length.
    const std::optional<Certificate::Sha1> sha1 = certificate.hash();
    if (!sha1) return false;
    out = CERT_ID{};
    std::copy(sha1->begin(), sha1->end(), out.hash);
    out.length = uint32_t(sha1->size());
    return true;
}

constexpr int kNameLimit = 255, kDateLimit = 19;

// The date is taken after converting to local time, so an expiry at 23:30 UTC shows as the next
// day in a zone one hour ahead.
QString shortDate(std::time_t when) {
    const QDate date = QDateTime::fromSecsSinceEpoch(qint64(when)).toLocalTime().date();
    return QLocale::system().toString(date, QLocale::ShortFormat).left(kDateLimit);
}

QString limited(const std::string& text) { return QString::fromStdString(text).left(kNameLimit); }

const Certificate* findById(const CCertStore& store, const CERT_ID& id) {
    return store.FindByHash(id.hash, certLookupLength(id));
}

}  // namespace

// When the store can't be opened, storeOpened stays false, yet a root mode still returns its
// no-certificate row. Certificates are filtered before they are added, so a row's index says
// nothing about the certificate's place in the store.
CertList buildCertList(uint32_t mode, const CERT_ID& current, const IStrings& strings) {
    CertList list;
    const bool roots = mode != 0;
    if (roots) {
        CertRow none;
        none.subject = none.issuer = none.friendly = strings.text(kStrNoCertificate);
        list.rows.push_back(none);
        // Once row 0 is selected here, the selected < 0 test in the loop keeps a certificate from
        // replacing it.
        if (certIdEquals(none.id, current)) list.selected = 0;
    }
    const char* name = CCertStore::nameOfMode(mode);
    if (!name) return list;
    const CCertStore store(name);
    if (!store.isOpen()) return list;
    list.storeOpened = true;
    for (const Certificate& certificate : store.certificates()) {
        CertRow row;
        row.subject = limited(certificate.subjectName());
        if (row.subject.isEmpty()) continue;
        row.issuer = limited(certificate.issuerName());
        // Root modes show this column alone, so the issuer stands in for a missing friendly name,
        // and a row that is still blank is dropped below. A personal certificate may leave it
        // blank because its subject is shown too.
        if (certificate.friendlyName()) row.friendly = limited(*certificate.friendlyName());
        else if (roots) row.friendly = row.issuer;
        if (!certIdOf(certificate, row.id)) continue;
        row.expiry = shortDate(certificate.notAfter());
        if (roots && row.friendly.isEmpty()) continue;
        // Runs before the push, so rows.size() is the index this row is about to get: in a root
        // mode the first certificate kept gets 1. With several matches the first one wins.
        if (list.selected < 0 && certIdEquals(row.id, current)) list.selected = int(list.rows.size());
        list.rows.push_back(std::move(row));
    }
    return list;
}

// Picks the same text as the dialog's list: the subject in mode 0, otherwise the friendly name or
// the issuer. out is written only when the answer is true.
bool GetCertDisplayName(uint32_t mode, const CERT_ID& id, const IStrings& strings, QString& out) {
    if (mode != 0 && certIdEmpty(id)) {
        out = strings.text(kStrNoCertificate);
        return true;
    }
    const char* name = CCertStore::nameOfMode(mode);
    if (!name) return false;
    const CCertStore store(name);
    if (!store.isOpen()) return false;
    const Certificate* found = findById(store, id);
    if (!found) return false;
    if (mode == 0) out = limited(found->subjectName());
    else out = limited(found->friendlyName() ? *found->friendlyName() : found->issuerName());
    return true;
}

bool rootHashOf(const CERT_ID& client, CERT_ID& out) {
    // Cleared up front so that each failing path leaves a zero identity; certIdOf writes nothing
    // when it fails.
    out = CERT_ID{};
    const CCertStore personal("MY");
    const Certificate* certificate = personal.isOpen() ? findById(personal, client) : nullptr;
    if (!certificate) return false;
    const CCertStore roots("ROOT");
    const Certificate* root = roots.isOpen() ? roots.FindIssuerOf(*certificate) : nullptr;
    return root && certIdOf(*root, out);
}

// selected_ starts as the caller's identity, so GetSelectedHash returns that until accept()
// replaces it, while the selected name stays empty. context is kept by reference and must outlive
// the dialog.
CCertSelectDlg::CCertSelectDlg(const vdkit::ResourcePackage& resources, const SecurityContext& context, uint32_t mode,
                               const CERT_ID& current, QWidget* parent)
    : CListDialog(resources, kTemplate, kList, parent), context_(context), mode_(mode), selected_(current) {
    auto* label = findChild<QLabel*>(QString::number(kLabel));
    const IStrings& strings = context.strings;
    if (!list_) return;
    if (mode == 0) {
        setWindowTitle(strings.text(631));
        if (label) label->setText(strings.text(633));
        list_->setHeaderLabels({strings.text(621), strings.text(622), strings.text(623), strings.text(624)});
    } else {
        setWindowTitle(strings.text(632));
        if (label) label->setText(strings.text(634));
        list_->setHeaderLabels({strings.text(622)});
    }
    rows_ = buildCertList(mode, current, strings);
    if (!rows_.storeOpened) showMessage(context, kMsgStoreNotOpened);
    for (size_t i = 0; i < rows_.rows.size(); ++i) {
        const CertRow& row = rows_.rows[i];
        if (mode == 0) addRow({row.subject, row.issuer, row.friendly, row.expiry}, int(i));
        else addRow({row.friendly}, int(i));
    }
    if (mode == 0) fitColumns({170, 110, 110, 80});
    else fitColumns({400});
    selectRow(rows_.selected);
}

void CCertSelectDlg::accept() {
    // A missing or out-of-range choice returns before QDialog::accept(), which keeps the dialog
    // open and selected_ unchanged.
    const int index = chosenRow();
    if (index < 0 || size_t(index) >= rows_.rows.size()) {
        showMessage(context_, kMsgNoCertificateChosen);
        return;
    }
    const CertRow& row = rows_.rows[size_t(index)];
    selected_ = row.id;
    selectedName_ = mode_ == 0 ? row.subject : row.friendly;
    QDialog::accept();
}

}  // namespace vddialogs
