/*
 * Loads a picture once and paints it on demand behind a list, either tiled or placed by
 * percentages; without a picture, painting does nothing.
 */
#include "app/main/list_background.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QWidget>

namespace vdmain {

bool CListBackground::Load(const QString& path, bool tile, int xPercent, int yPercent) {
    const QImage image(path);
    // Tested before any member changes, so a failed load keeps the former picture and its placing.
    if (image.isNull()) return false;
    picture_ = QPixmap::fromImage(image);
    corner_ = image.pixelColor(0, 0);
    tile_ = tile;
    xPercent_ = xPercent;
    yPercent_ = yPercent;
    return true;
}

void CListBackground::paint(QPainter& painter, const QRect& area) const {
    if (picture_.isNull()) return;
    if (tile_) {
        painter.drawTiledPixmap(area, picture_);
        return;
    }
    // The percentage applies to the room left over: an area 300 wide with a picture 100 wide at 50
    // percent gives an offset of 100.
    const int x = area.left() + (area.width() - picture_.width()) * xPercent_ / 100;
    const int y = area.top() + (area.height() - picture_.height()) * yPercent_ / 100;
    painter.drawPixmap(x, y, picture_);
}

void CListBackground::paintOn(QWidget* widget) const {
    if (picture_.isNull()) return;
    QPainter painter(widget);
    paint(painter, widget->rect());
}

QString programFile(const QString& name) { return QDir(QCoreApplication::applicationDirPath()).filePath(name); }

}  // namespace vdmain
