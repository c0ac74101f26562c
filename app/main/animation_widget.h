#pragma once
// The widget of the animation dialog (dialog 414): the clip in its control 1184, or an empty
// label with the busy cursor when the resource package has no clip. Enter, Escape and the close
// box do nothing; only the logic (animation_dialog.h) closes it.
#include <QDialog>
#include <QPointer>

#include <memory>

#include "app/main/animation_dialog.h"

class QLabel;
class QMovie;

namespace vdkit {
class ResourcePackage;
}

namespace vdmain {

// The source of the clips (the resource package).
class AnimationProvider {
public:
    virtual ~AnimationProvider() = default;
    // The clip of an id; null when there is none.
    virtual std::unique_ptr<QMovie> movie(unsigned id, QObject* parent) const = 0;
};

// The clips of the resource package.
class PackageClips final : public AnimationProvider {
public:
    explicit PackageClips(const vdkit::ResourcePackage& package) : package_(package) {}
    std::unique_ptr<QMovie> movie(unsigned id, QObject* parent) const override;

private:
    const vdkit::ResourcePackage& package_;
};

class CAnimationWidget final : public QDialog, public AnimationView {
public:
    static constexpr unsigned kDialogId = 414;
    static constexpr unsigned kClipControl = 1184;

    // provider may be null (no package).
    CAnimationWidget(const AnimationProvider* provider, QWidget* owner);
    ~CAnimationWidget() override;

    void openClip(unsigned clipId) override;
    void closeClip() override;

    QLabel* clipLabel() const { return label_; }
    QMovie* movie() const { return movie_.get(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    const AnimationProvider* provider_;
    QLabel* label_;  // child of the dialog
    std::unique_ptr<QMovie> movie_;
    bool closing_ = false;
};

// The widget as the view of one dialog. The widget is a child of the owner, so it shows over it;
// when the owner goes first it takes the widget with it, and the view then does nothing.
class CAnimationWidgetView final : public AnimationView {
public:
    CAnimationWidgetView(const AnimationProvider* provider, QWidget* owner);
    ~CAnimationWidgetView() override;
    void openClip(unsigned clipId) override;
    void closeClip() override;
    CAnimationWidget* widget() const { return widget_.data(); }

private:
    QPointer<CAnimationWidget> widget_;
};

// Views over the widget for a runner.
CAnimationRunner::ViewFactory widgetViews(const AnimationProvider* provider, QWidget* owner);

// A widget as the owner of the dialog; it may go while the dialog runs.
class CWidgetOwner final : public AnimationOwner {
public:
    explicit CWidgetOwner(QWidget* widget) : widget_(widget) {}
    bool exists() const override { return !widget_.isNull(); }
    bool isEnabled() const override;
    void setEnabled(bool enabled) override;
    void activateIfNoneActive() override;

private:
    QPointer<QWidget> widget_;
};

}  // namespace vdmain
