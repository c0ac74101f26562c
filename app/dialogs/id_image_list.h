#pragma once
// An image list whose images are found by the resource id they were loaded from.
#include <QList>
#include <QPixmap>

#include <cstdint>
#include <unordered_map>

namespace vdkit {
class ResourcePackage;
}

namespace vddialogs {

class CIdImageList {
public:
    static constexpr int kImageSize = 16;

    explicit CIdImageList(const vdkit::ResourcePackage& resources) : resources_(resources) {}

    // A picture whose magenta is transparent; false when the package lacks it.
    bool AddBitmap(uint16_t id);
    bool AddIcon(uint16_t id);
    // The image index of id, -1 when it was never added; a later add of the same id wins.
    int Find(uint16_t id) const;
    QPixmap image(int index) const { return index >= 0 && index < images_.size() ? images_[index] : QPixmap(); }
    int count() const { return int(images_.size()); }

private:
    int add(QPixmap pixmap, uint16_t id);

    const vdkit::ResourcePackage& resources_;
    QList<QPixmap> images_;
    std::unordered_map<uint16_t, int> index_;
};

}  // namespace vddialogs
