/*
 * Cuts the package's picture strips into frames and gathers the icons that list rows refer to by
 * position. The order of loading therefore matters: a frame's or icon's place in its list is the
 * index used to draw it.
 */
#include "app/main/list_pictures.h"

#include <QBitmap>

#include "app/kit/bitmap_button.h"
#include "app/kit/resource_package.h"

namespace vdmain {

QList<QPixmap> stripFrames(const QImage& strip, int frame) {
    QList<QPixmap> frames;
    if (strip.isNull() || frame <= 0) return frames;
    QPixmap all = QPixmap::fromImage(strip);
    // Pixels of the mask colour become transparent; the mask is set before cutting so that each
    // copied frame carries its part.
    all.setMask(all.createMaskFromColor(QColor::fromRgba(vdkit::kMaskColour), Qt::MaskInColor));
    // A partial frame at the end is dropped: a strip 40 wide with frames of 16 gives two.
    for (int x = 0; x + frame <= strip.width(); x += frame) frames << all.copy(x, 0, frame, strip.height());
    return frames;
}

ListPictures ListPictures::load(const vdkit::ResourcePackage& package) {
    ListPictures p;
    p.marks = stripFrames(package.image(246), 16) + stripFrames(package.image(238), 16);
    p.signal = stripFrames(package.image(247), 16);
    p.linked = package.icon(432);
    p.applied = package.icon(433);
    p.unusable = package.icon(431);
    p.bands[0] = package.icon(436);
    p.bands[1] = package.icon(437);
    p.bands[2] = package.icon(435);
    // Counts up to the first missing id, so icon 5301 is index 0 and a gap in the numbers would
    // cut off the icons after it.
    for (unsigned id = 5301; !package.icon(id).isNull(); ++id) p.profileIcons << package.icon(id);
    for (unsigned id = 5501; !package.icon(id).isNull(); ++id) p.networkIcons << package.icon(id);
    return p;
}

QIcon ListPictures::statusIcon(char mark) const {
    switch (mark) {
    case '*': return linked;
    case 'X': return applied;
    case '!': return unusable;
    default: return {};
    }
}

}  // namespace vdmain
