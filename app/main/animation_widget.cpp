/*
 * Shows the clip of a wait in a modeless dialog that stays open until closeClip. The factory from
 * widgetViews makes a view, and the view forwards openClip and closeClip to its widget through a
 * QPointer, so both do nothing once the owner has deleted the widget. closing_ is true only inside
 * closeClip; closeEvent and reject test it to tell that close from one the user asked for.
 */
#include "app/main/animation_widget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMovie>
#include <QVBoxLayout>

#include "app/kit/resource_package.h"

namespace vdmain {

std::unique_ptr<QMovie> PackageClips::movie(unsigned id, QObject* parent) const { return package_.movie(id, parent); }

CAnimationWidget::CAnimationWidget(const AnimationProvider* provider, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      provider_(provider),
      label_(new QLabel(this)) {
    setObjectName(QString::number(kDialogId));
    setModal(false);
    label_->setObjectName(QString::number(kClipControl));
    label_->setAlignment(Qt::AlignCenter);
    label_->setMinimumSize(64, 64);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
}

// The label is a child and is deleted in the base destructor, after movie_ has gone, so it lets go
// of the movie first.
CAnimationWidget::~CAnimationWidget() { label_->setMovie(nullptr); }

void CAnimationWidget::openClip(unsigned clipId) {
    // Detached before the assignment below deletes the previous movie.
    label_->setMovie(nullptr);
    // The movie gets no parent, since movie_ alone owns it.
    movie_ = provider_ ? provider_->movie(clipId, nullptr) : nullptr;
    if (movie_ && movie_->isValid()) {
        // Played from the first to the last frame, again and again.
        label_->setMovie(movie_.get());
        movie_->start();
        unsetCursor();
    } else {
        movie_.reset();
        setCursor(Qt::BusyCursor);
    }
    show();
}

void CAnimationWidget::closeClip() {
    if (movie_) movie_->stop();
    label_->setMovie(nullptr);
    movie_.reset();
    // close() delivers the close event before it returns, and QDialog's handler calls the virtual
    // reject() on a visible dialog, so the flag must span the whole call.
    closing_ = true;
    QDialog::close();
    closing_ = false;
}

void CAnimationWidget::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: event->accept(); return;
    default: QDialog::keyPressEvent(event);
    }
}

void CAnimationWidget::closeEvent(QCloseEvent* event) {
    if (closing_) {
        QDialog::closeEvent(event);
    } else {
        event->ignore();
    }
}

void CAnimationWidget::reject() {
    if (closing_) QDialog::reject();
}

CAnimationWidgetView::CAnimationWidgetView(const AnimationProvider* provider, QWidget* owner)
    : widget_(new CAnimationWidget(provider, owner)) {}

CAnimationWidgetView::~CAnimationWidgetView() {
    // Deletion waits for the event loop, so a handler of the widget that is still on the stack can
    // finish.
    if (widget_) widget_->deleteLater();
}

void CAnimationWidgetView::openClip(unsigned clipId) {
    if (widget_) widget_->openClip(clipId);
}

void CAnimationWidgetView::closeClip() {
    if (widget_) widget_->closeClip();
}

CAnimationRunner::ViewFactory widgetViews(const AnimationProvider* provider, QWidget* owner) {
    // The owner may go before the factory is called; data() is then null and the dialog is made
    // without a parent.
    return [provider, owner = QPointer<QWidget>(owner)]() -> std::unique_ptr<AnimationView> {
        return std::make_unique<CAnimationWidgetView>(provider, owner.data());
    };
}

bool CWidgetOwner::isEnabled() const { return widget_ && widget_->isEnabled(); }

void CWidgetOwner::setEnabled(bool enabled) {
    if (widget_) widget_->setEnabled(enabled);
}

void CWidgetOwner::activateIfNoneActive() {
    if (widget_ && !QApplication::activeWindow()) widget_->activateWindow();
}

}  // namespace vdmain
