/*
 * Plays one clip at a time in a child widget that stays hidden between Start and Stop. The widget
 * owns the movie and the label only shows it, so the label is detached before a movie is replaced
 * or destroyed. Without a valid clip only the fill colour is seen.
 */
#include "app/main/search_animation_widget.h"

#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QVBoxLayout>

#include "app/kit/resource_package.h"
#include "app/main/animation_widget.h"

namespace vdmain {

CSearchAnimationDlg::CSearchAnimationDlg(const vdkit::ResourcePackage* package, const AnimationProvider* clips,
                                         QWidget* parent)
    : QWidget(parent), clips_(clips) {
    setObjectName(QString::number(kDialogId));
    // label_ stays null without a package, when the layout fails to load or when it lacks the clip
    // control; the plain label below then takes its place.
    if (package && package->loadDialog(kDialogId, this)) label_ = findChild<QLabel*>(QString::number(kClipControl));
    if (!label_) {
        label_ = new QLabel(this);
        label_->setObjectName(QString::number(kClipControl));
        label_->setAlignment(Qt::AlignCenter);
        (new QVBoxLayout(this))->addWidget(label_);
    }
    setGeometry(11, 37, 382, 367);
    hide();
}

CSearchAnimationDlg::~CSearchAnimationDlg() {
    // movie_ is destroyed before the QWidget base deletes the child label, so the label lets go of
    // it first.
    if (label_) label_->setMovie(nullptr);
}

// Red is the low byte: 0x00FF8000 gives red 0, green 128, blue 255.
QColor CSearchAnimationDlg::fill() const { return QColor(fill_ & 0xFF, (fill_ >> 8) & 0xFF, (fill_ >> 16) & 0xFF); }

void CSearchAnimationDlg::Start(unsigned clipId, uint32_t fill) {
    fill_ = fill;
    label_->setMovie(nullptr);
    movie_ = clips_ ? clips_->movie(clipId, nullptr) : nullptr;
    if (movie_ && movie_->isValid()) {
        label_->setMovie(movie_.get());
        movie_->start();  // QMovie repeats as the clip says; a clip without a count loops
    } else {
        movie_.reset();
    }
    show();
    raise();
    update();
}

void CSearchAnimationDlg::Stop() {
    hide();
    if (movie_) movie_->stop();
    label_->setMovie(nullptr);
    movie_.reset();
}

void CSearchAnimationDlg::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), fill()); }

}  // namespace vdmain
