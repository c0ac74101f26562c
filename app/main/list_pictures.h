#pragma once
// The pictures of the network lists, cut from the package's strips: marks, signal bars, the
// status and band icons, the profile and network icons.
#include <QIcon>
#include <QList>
#include <QPixmap>

namespace vdkit {
class ResourcePackage;
}

namespace vdmain {

// The frames of a strip, each frame wide, with magenta cut out.
QList<QPixmap> stripFrames(const QImage& strip, int frame);

struct ListPictures {
    QList<QPixmap> marks;   // 0 ad hoc, 1 infrastructure, 2 encrypted
    QList<QPixmap> signal;  // by bars, 0 to 5
    QIcon linked, applied, unusable;
    QIcon bands[3];  // 802.11a, b, g
    QList<QIcon> profileIcons;
    QList<QIcon> networkIcons;  // 0 infrastructure, 1 ad hoc

    static ListPictures load(const vdkit::ResourcePackage& package);
    QIcon statusIcon(char mark) const;
};

}  // namespace vdmain
