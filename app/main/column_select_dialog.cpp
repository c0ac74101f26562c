/*
 * Turns the stored column settings into a check list and the ticks back into settings.
 * columnChoices decides which columns a layout offers, fill shows them, and result sends the rows
 * through applyColumnChoices onto the settings the dialog was opened with. Those settings stay
 * unchanged while the dialog is open, so the caller has to fetch the outcome with result.
 */
#include "app/main/column_select_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

#include "app/kit/resource_package.h"
#include "app/kit/text_format.h"
#include "app/main/error_presentation.h"

namespace vdmain {

std::vector<ColumnChoice> columnChoices(const ColumnSettings& settings, bool perBand, uint32_t bandMask,
                                        const IStrings& strings) {
    const uint32_t mode = perBand ? 0 : kModeSummary;
    std::vector<ColumnChoice> choices;
    for (int c = 0; c < kColumnCount; ++c) {
        if (!columnAvailable(c, mode, bandMask)) continue;
        const ColumnInfo& info = columnInfo(c);
        QString title = strings.text(info.title);
        if (info.band != 0) {
            // Any band other than 0x001 and 0x010 gets text 188, so a new band value would need
            // its own case here.
            const uint32_t band = info.band == 0x001 ? 186 : (info.band == 0x010 ? 187 : 188);
            title = vdkit::formatText(QStringLiteral("%1(%2)"), title, strings.text(band));
        }
        // The name column is offered with enabled false: it is listed, but its tick cannot be
        // changed.
        choices.push_back({c, title, settings.chosen[size_t(c)], c != kColName});
    }
    return choices;
}

ColumnSettings applyColumnChoices(ColumnSettings settings, bool perBand, const std::vector<ColumnChoice>& choices) {
    settings.mode = perBand ? 0 : kModeSummary;
    for (const ColumnChoice& c : choices) settings.chosen[size_t(c.logical)] = c.checked;
    return settings;
}

CColumnSelectDlg::CColumnSelectDlg(const ColumnSettings& settings, uint32_t bandMask, const IStrings& strings,
                                   const vdkit::ResourcePackage& package, QWidget* parent)
    : QDialog(parent), settings_(settings), bandMask_(bandMask), strings_(strings) {
    if (QWidget* content = package.loadDialog(396, this)) {
        perBand_ = content->findChild<QCheckBox*>(QStringLiteral("1194"));
        list_ = content->findChild<QListWidget*>(QStringLiteral("1097"));
        if (auto* buttons = content->findChild<QDialogButtonBox*>(QStringLiteral("1"))) {
            connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
            connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        }
    }
    // If either widget was not found, both are made here, because the code below uses the two
    // pointers without a test.
    if (!perBand_ || !list_) {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(perBand_ = new QCheckBox(this));
        layout->addWidget(list_ = new QListWidget(this));
    }
    // Set before the signal is connected, so this does not fill the list; the call at the end
    // does.
    perBand_->setChecked((settings.mode & kModeSummary) == 0);
    // Switching the layout starts again from the choice the dialog was opened with.
    connect(perBand_, &QCheckBox::toggled, this, [this] { fill(); });
    fill();
}

void CColumnSelectDlg::fill() {
    list_->clear();
    for (const ColumnChoice& c : columnChoices(settings_, perBand_->isChecked(), bandMask_, strings_)) {
        auto* item = new QListWidgetItem(c.title, list_);
        item->setData(Qt::UserRole, c.logical);
        // Without ItemIsEnabled the box is drawn, but the user cannot toggle it.
        item->setFlags(c.enabled ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsUserCheckable);
        item->setCheckState(c.checked ? Qt::Checked : Qt::Unchecked);
    }
}

ColumnSettings CColumnSelectDlg::result() const {
    std::vector<ColumnChoice> choices;
    for (int i = 0; i < list_->count(); ++i) {
        const QListWidgetItem* item = list_->item(i);
        // The last value is only a filler, since applyColumnChoices reads just the logical column
        // and the tick.
        choices.push_back({item->data(Qt::UserRole).toInt(), item->text(), item->checkState() == Qt::Checked, true});
    }
    return applyColumnChoices(settings_, perBand_->isChecked(), choices);
}

}  // namespace vdmain
