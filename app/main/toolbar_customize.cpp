#include "app/main/toolbar_customize.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "app/kit/resource_package.h"

namespace vdmain {

CToolbarCustomizeDlg::CToolbarCustomizeDlg(const vdkit::ResourcePackage& package, QList<Button> defaults,
                                           const ToolbarState& current, QWidget* parent)
    : QDialog(parent), defaults_(std::move(defaults)) {
    setWindowTitle(package.string(32816).section(QLatin1Char('\n'), 0, 0));
    if (windowTitle().isEmpty()) setWindowTitle(QStringLiteral("Veradynite"));
    auto* grid = new QGridLayout(this);
    list_ = new QListWidget(this);
    for (const Button& b : defaults_) {
        auto* item = new QListWidgetItem(b.icon, b.text, list_);
        item->setData(Qt::UserRole, b.command);
        const bool shown = std::find(current.commands.begin(), current.commands.end(), b.command) !=
                           current.commands.end();
        item->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
    }
    list_->setMinimumHeight(list_->sizeHintForRow(0) * int(defaults_.size()) + 2 * list_->frameWidth() + 4);
    list_->setMinimumWidth(list_->sizeHintForColumn(0) + 2 * list_->frameWidth() + 24);
    grid->addWidget(list_, 0, 0, 1, 2);
    auto* label = new QLabel(package.string(61204), this);
    grid->addWidget(label, 1, 0);
    options_ = new QComboBox(this);
    options_->setObjectName(QString::number(kTextOptions));
    for (unsigned id = 61205; id <= 61208; ++id) options_->addItem(package.string(id));
    options_->setCurrentIndex(normaliseTextOption(current.textOption).value_or(kDefaultTextOption));
    label->setBuddy(options_);
    grid->addWidget(options_, 1, 1);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Reset, this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(box->button(QDialogButtonBox::Reset), &QPushButton::clicked, this, &CToolbarCustomizeDlg::reset);
    grid->addWidget(box, 2, 0, 1, 2);
}

void CToolbarCustomizeDlg::reset() {
    for (int i = 0; i < list_->count(); ++i) list_->item(i)->setCheckState(Qt::Checked);
    options_->setCurrentIndex(kDefaultTextOption);
}

ToolbarState CToolbarCustomizeDlg::chosen() const {
    ToolbarState state;
    state.textOption = options_->currentIndex();
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->checkState() == Qt::Checked)
            state.commands.push_back(list_->item(i)->data(Qt::UserRole).toUInt());
    return state;
}

}  // namespace vdmain
