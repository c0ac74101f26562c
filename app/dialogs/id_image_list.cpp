// The keyed image list.
#include "app/dialogs/id_image_list.h"

#include <QBitmap>
#include <QIcon>

#include "app/kit/resource_package.h"

namespace vddialogs {

// Images are only appended, so indexes already handed out stay valid. Adding ids 5, 7 and 5 gives
// indexes 0, 1 and 2; Find(5) then returns 2, while image 0 remains in the list.
int CIdImageList::add(QPixmap pixmap, uint16_t id) {
    images_.push_back(std::move(pixmap));
    const int index = int(images_.size()) - 1;
    index_[id] = index;
    return index;
}

bool CIdImageList::AddBitmap(uint16_t id) {
    const QImage image = resources_.image(id);
    // A failed load adds nothing, so an earlier image of this id is still found.
    if (image.isNull()) return false;
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setMask(pixmap.createMaskFromColor(QColor(0xFF, 0x00, 0xFF), Qt::MaskInColor));
    add(std::move(pixmap), id);
    return true;
}

bool CIdImageList::AddIcon(uint16_t id) {
    const QIcon icon = resources_.icon(id);
    if (icon.isNull()) return false;
    add(icon.pixmap(kImageSize, kImageSize), id);
    return true;
}

int CIdImageList::Find(uint16_t id) const {
    const auto it = index_.find(id);
    return it == index_.end() ? -1 : it->second;
}

}  // namespace vddialogs
