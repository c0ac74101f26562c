#pragma once
// Choosing one of the EAP-FAST PACs the adapter's back-end holds.

#include <cstdint>
#include <vector>

#include "app/dialogs/list_dialog.h"
#include "app/dialogs/security_api.h"
#include "common/profile_records.h"

namespace vddialogs {

// Copies the A-ID, its length and the two texts; the padding is left.
void PacRecordCopy(PAC_ENTRY& to, const PAC_ENTRY& from);
// Equal A-ID lengths (at most 64) and that many equal bytes.
bool PacRecordEquals(const PAC_ENTRY& a, const PAC_ENTRY& b);
// A text field of the record without its NUL.
QString pacText(const char (&field)[65]);

struct PacRow {
    PAC_ENTRY entry{};
    QString first, second;
};

struct PacList {
    bool listed = false;       // false: the back-end's list could not be read
    std::vector<PacRow> rows;  // the back-end's PACs, then the no-PAC row; a row's number is its index
    int selected = -1;
};

enum PacString : uint32_t { kStrNoPac = 626, kMsgNoPacChosen = 606 };

PacList buildPacList(ISecurityApi& api, const PAC_ENTRY& current, const QString& noPacText);

class CPacListDlg : public CListDialog {
public:
    static constexpr unsigned kTemplate = 449, kList = 1256;

    CPacListDlg(const vdkit::ResourcePackage& resources, const SecurityContext& context, const PAC_ENTRY& current,
                QWidget* parent = nullptr);

    void GetSelectedPac(PAC_ENTRY& out) const { out = result_; }
    // False when the list could not be read: the dialog ends as cancelled at once.
    bool listed() const { return rows_.listed; }

    int exec() override;
    void accept() override;

private:
    const SecurityContext& context_;
    PacList rows_;
    PAC_ENTRY result_;
};

}  // namespace vddialogs
