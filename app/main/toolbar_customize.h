#pragma once
// The toolbar's customisation dialog: which of the default buttons the toolbar shows, in their
// default order, and the text option; Reset brings every default button back with option 2.
#include <QDialog>

#include "app/main/bar_state.h"

class QComboBox;
class QListWidget;

namespace vdkit {
class ResourcePackage;
}

namespace vdmain {

class CToolbarCustomizeDlg final : public QDialog {
public:
    static constexpr unsigned kTextOptions = 1000;

    struct Button {
        uint32_t command;
        QString text;
        QIcon icon;
    };
    CToolbarCustomizeDlg(const vdkit::ResourcePackage& package, QList<Button> defaults, const ToolbarState& current,
                         QWidget* parent = nullptr);

    // The chosen state: the checked buttons in default order, no separators, and the text option.
    ToolbarState chosen() const;
    void reset();
    QComboBox* textOptions() const { return options_; }
    QListWidget* buttons() const { return list_; }

private:
    QList<Button> defaults_;
    QComboBox* options_;
    QListWidget* list_;
};

}  // namespace vdmain
