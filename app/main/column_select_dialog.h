#pragma once
// The column chooser (dialog 396): the layout check box 1194 and the check list 1097 of the
// columns that the layout offers.
#include <vector>

#include <QDialog>

#include "app/kit/program_ui.h"
#include "app/main/list_columns.h"

class QCheckBox;
class QListWidget;

namespace vdkit {
class ResourcePackage;
}

namespace vdmain {

using vdkit::IStrings;

struct ColumnChoice {
    int logical = 0;
    QString title;
    bool checked = false;
    bool enabled = true;
    friend bool operator==(const ColumnChoice&, const ColumnChoice&) = default;
};
// The columns a layout offers, in logical order; band columns carry their band's name.
std::vector<ColumnChoice> columnChoices(const ColumnSettings& settings, bool perBand, uint32_t bandMask,
                                        const IStrings& strings);
// The settings with the layout and the ticks of the listed columns; the others keep their choice.
ColumnSettings applyColumnChoices(ColumnSettings settings, bool perBand, const std::vector<ColumnChoice>& choices);

class CColumnSelectDlg final : public QDialog {
public:
    CColumnSelectDlg(const ColumnSettings& settings, uint32_t bandMask, const IStrings& strings,
                     const vdkit::ResourcePackage& package, QWidget* parent = nullptr);
    // The choice as the dialog shows it.
    ColumnSettings result() const;
    QCheckBox* layoutBox() const { return perBand_; }
    QListWidget* list() const { return list_; }

private:
    void fill();

    const ColumnSettings settings_;
    const uint32_t bandMask_;
    const IStrings& strings_;
    QCheckBox* perBand_ = nullptr;
    QListWidget* list_ = nullptr;
};

}  // namespace vdmain
