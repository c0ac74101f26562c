/*
 * Builds an icon grid from a grouped image list and redraws the icons when the current row moves.
 * Fill stores the address of the images, so they must outlive the control, and adds the items
 * without icons. refreshImages then asks imageIndex for the picture of a row, paints the overlay
 * on it and sets it as the icon.
 */
#include "app/dialogs/state_image_list.h"

#include <QPainter>

#include "app/main/small_controls.h"

namespace vddialogs {

CStateImageListCtrl::CStateImageListCtrl(QWidget* parent) : QListWidget(parent) {
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setWrapping(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    connect(this, &QListWidget::currentRowChanged, this, [this] { refreshImages(); });
}

void CStateImageListCtrl::Fill(const vdmain::CBitmapGroupList& images, const std::function<QString(int)>& texts) {
    images_ = &images;
    clear();
    const int groups = images.GetGroupCount();
    if (groups > 0) {
        const QPixmap first = images.pixmap(0);
        setIconSize(first.size());
        // The extra height leaves room for two lines of text and 8 pixels below the picture.
        setGridSize(first.size() + QSize(40, fontMetrics().height() * 2 + 8));
    }
    for (int i = 0; i < groups; ++i) {
        auto* item = new QListWidgetItem(texts(i), this);
        item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    refreshImages();
}

int CStateImageListCtrl::imageIndex(int item) const {
    return images_ ? images_->GetIndex(item == currentRow() ? 1 : 0, item) : -1;
}

void CStateImageListCtrl::focusItem(int item) {
    setCurrentRow(item);
    if (QListWidgetItem* it = this->item(item)) scrollToItem(it);
}

void CStateImageListCtrl::refreshImages() {
    if (!images_) return;
    const QPixmap overlay = images_->overlay() >= 0 ? images_->pixmap(images_->overlay()) : QPixmap();
    for (int i = 0; i < count(); ++i) {
        QPixmap picture = images_->pixmap(imageIndex(i));
        if (!overlay.isNull() && !picture.isNull()) {
            // Painting detaches this pixmap, so the image list's own picture stays without the
            // overlay.
            QPainter painter(&picture);
            painter.drawPixmap(0, 0, overlay);
        }
        item(i)->setIcon(QIcon(picture));
    }
}

}  // namespace vddialogs
