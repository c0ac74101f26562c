// The PAC list dialog. Rows are found by their number, so PACs that share a text stay apart.
#include "app/dialogs/pac_list_dialog.h"

#include <QTreeWidget>

#include <algorithm>
#include <cstring>

namespace vddialogs {

namespace {
constexpr uint32_t kAidSize = sizeof(PAC_ENTRY::aid);
constexpr int kTextLimit = 64;
}  // namespace

void PacRecordCopy(PAC_ENTRY& to, const PAC_ENTRY& from) {
    std::memcpy(to.aid, from.aid, sizeof to.aid);
    to.aidLength = from.aidLength;
    std::memcpy(to.text1, from.text1, sizeof to.text1);
    std::memcpy(to.text2, from.text2, sizeof to.text2);
}

bool PacRecordEquals(const PAC_ENTRY& a, const PAC_ENTRY& b) {
    if (a.aidLength != b.aidLength) return false;
    // The length is cut to the array size, so a record that claims more bytes than it holds is not
    // read past its end. Two records of length 0 compare no bytes and are equal.
    return std::memcmp(a.aid, b.aid, std::min(a.aidLength, kAidSize)) == 0;
}

QString pacText(const char (&field)[65]) {
    // The scan stops after 64 bytes, so a field filled without a NUL is still read inside its 65
    // bytes.
    return QString::fromLocal8Bit(field, qsizetype(strnlen(field, sizeof field - 1)));
}

PacList buildPacList(ISecurityApi& api, const PAC_ENTRY& current, const QString& noPacText) {
    PacList list;
    uint32_t count = 0;
    if (api.GetPacList(&count, nullptr) != 0) return list;
    if (count != 0) {
        std::vector<PAC_ENTRY> records(count, PAC_ENTRY{});
        uint32_t filled = count;
        if (api.GetPacList(&filled, records.data()) != 0) return list;
        // The second call may report another number than the first: with count 3, a filled of 2
        // leaves two rows and a filled of 5 leaves the buffer's own 3.
        records.resize(std::min(filled, count));
        for (const PAC_ENTRY& record : records) {
            // The index is taken before the row is added, so it is that row's own number; of
            // several equal records the first wins.
            if (list.selected < 0 && PacRecordEquals(record, current)) list.selected = int(list.rows.size());
            list.rows.push_back({record, pacText(record.text1), pacText(record.text2)});
        }
    }
    PacRow none;
    // Cut twice, since 64 characters can take more than 64 bytes in the local encoding: 40
    // two-byte characters give 80 bytes, of which 64 are kept. The zeroed record's last byte stays
    // as the NUL.
    const QByteArray text = noPacText.left(kTextLimit).toLocal8Bit().left(kTextLimit);
    std::memcpy(none.entry.text1, text.constData(), size_t(text.size()));
    none.first = pacText(none.entry.text1);
    list.rows.push_back(none);
    // A current PAC that has an A-ID but no match leaves selected at -1.
    if (list.selected < 0 && current.aidLength == 0) list.selected = int(list.rows.size()) - 1;
    list.listed = true;
    return list;
}

CPacListDlg::CPacListDlg(const vdkit::ResourcePackage& resources, const SecurityContext& context,
                         const PAC_ENTRY& current, QWidget* parent)
    : CListDialog(resources, kTemplate, kList, parent), context_(context), result_(current) {
    rows_ = buildPacList(context.api, current, context.strings.text(kStrNoPac));
    if (!list_) return;
    list_->setHeaderLabels({context.strings.text(627), context.strings.text(628)});
    for (size_t i = 0; i < rows_.rows.size(); ++i) addRow({rows_.rows[i].first, rows_.rows[i].second}, int(i));
    fitColumns({200, 150});
    selectRow(rows_.selected);
}

int CPacListDlg::exec() {
    if (!rows_.listed) return QDialog::Rejected;
    return QDialog::exec();
}

void CPacListDlg::accept() {
    const int index = chosenRow();
    if (index < 0 || size_t(index) >= rows_.rows.size()) {
        showMessage(context_, kMsgNoPacChosen);
        return;
    }
    // result_ began as the current PAC, so after a cancel GetSelectedPac gives that one back.
    PacRecordCopy(result_, rows_.rows[size_t(index)].entry);
    QDialog::accept();
}

}  // namespace vddialogs
