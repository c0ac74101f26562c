#pragma once
// The simple mode's search animation (dialog 290): a child of the simple-mode window over the
// wheel, its clip in control 1161 on the fill colour last given. Start shows and plays it, Stop
// hides it and closes the clip.
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>

class QMovie;

namespace vdkit {
class ResourcePackage;
}

namespace vdmain {

class AnimationProvider;

class CSearchAnimationDlg final : public QWidget {
public:
    static constexpr unsigned kDialogId = 290;
    static constexpr unsigned kClipControl = 1161;

    // package: the layout of dialog 290, null for the bare control; clips: null for none.
    CSearchAnimationDlg(const vdkit::ResourcePackage* package, const AnimationProvider* clips, QWidget* parent);
    ~CSearchAnimationDlg() override;

    // fill: 0x00BBGGRR.
    void Start(unsigned clipId, uint32_t fill);
    void Stop();

    QLabel* clipLabel() const { return label_; }
    QMovie* movie() const { return movie_.get(); }
    QColor fill() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const AnimationProvider* clips_;
    QPointer<QLabel> label_;
    std::unique_ptr<QMovie> movie_;
    uint32_t fill_ = 0xFFFFFF;
};

}  // namespace vdmain
