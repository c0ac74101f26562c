#pragma once
// A picture from a bitmap file behind a list's rows: tiled from the top-left corner, or drawn once
// at a share of the room that the list has beside it (100, 100: the lower right corner).
#include <QColor>
#include <QPixmap>
#include <QString>

class QPainter;
class QRect;
class QWidget;

namespace vdmain {

class CListBackground {
public:
    // Reads the file; false, with the picture as it was, when it cannot be read.
    bool Load(const QString& path, bool tile, int xPercent = 0, int yPercent = 0);
    bool isSet() const { return !picture_.isNull(); }
    // The colour of the picture's top-left pixel.
    QColor cornerColour() const { return corner_; }
    void paint(QPainter& painter, const QRect& area) const;
    // Over the whole widget (a list's viewport), before the rows are drawn.
    void paintOn(QWidget* widget) const;

private:
    QPixmap picture_;
    QColor corner_;
    bool tile_ = true;
    int xPercent_ = 0, yPercent_ = 0;
};

// The file of that name in the program folder.
QString programFile(const QString& name);

}  // namespace vdmain
