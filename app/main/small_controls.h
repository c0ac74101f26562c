#pragma once
// Small controls that the main program's windows share: the secret edit, the smooth label, the
// image lists filled from runs of consecutive resource ids, the icon holder and the setting page
// with its tiled background.
#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPixmap>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vdkit {
class ResourcePackage;
}

namespace vdmain {

// Copies text into buffer with its terminator: at most size - 1 bytes, cut before a character
// that would not fit whole (UTF-8). A buffer of size 0 gets nothing. Answers the bytes copied.
size_t copySecret(std::string_view text, std::span<char> buffer);

// An edit that shows a mask for a stored secret until the user types; the text is always shown
// masked. While untouched, the secret is the stored one; focusing it empties the field, leaving it
// untouched shows the mask again; Backspace, Delete or a double click on it clears it for good.
class CSecretEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CSecretEdit(QWidget* parent = nullptr);

    // An empty text empties the field and forgets a stored secret.
    void SetSecret(std::string_view text, int count = 10, char mask = '*');
    bool IsUnchanged() const { return !typed_; }
    std::string GetSecret() const;
    size_t GetSecret(std::span<char> buffer) const { return copySecret(GetSecret(), buffer); }
    // The length the field reports: the stored secret's while untouched.
    size_t secretLength() const { return GetSecret().size(); }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void showOwn(const QString& text);
    void onEdited();
    void touch();

    bool typed_ = true;
    bool ownChange_ = false;
    std::string secret_;
    QString mask_;
};

// A label drawn with anti-aliased text in its own colour, a line under it when a line colour is
// set, optionally with a shadow. Font height -1: one pixel taller than the widget's font, bold.
class CSmoothLabel : public QLabel {
public:
    static constexpr uint32_t kNoLine = 0xFFFFFFFF;
    // Colours as 0x00BBGGRR values.
    explicit CSmoothLabel(QWidget* parent = nullptr, uint32_t textColor = 0x808000, uint32_t lineColor = 0xAABF55,
                          bool shadow = false, int fontHeight = -1);
    uint32_t SetTextColor(uint32_t color);
    uint32_t SetLineColor(uint32_t color);
    QFont drawingFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    uint32_t text_;
    uint32_t line_;
    bool shadow_;
    int height_;
};

QColor colorOf(uint32_t colorRef);

// Icons of two runs of consecutive ids, each run ending at the first missing icon.
class CIconGroupList {
public:
    void LoadGroups(const vdkit::ResourcePackage& package, unsigned firstId, unsigned secondId);
    int GetIndex(int group, int n) const { return (group == 0 ? first_ : second_) + n; }
    int count() const { return int(icons_.size()); }
    QIcon icon(int index) const { return index >= 0 && index < count() ? icons_[index] : QIcon(); }
    void append(const QIcon& icon) { icons_.append(icon); }

private:
    QList<QIcon> icons_;
    int first_ = -1;
    int second_ = -1;
};

// Bitmaps of a run of consecutive ids, in groups of a fixed number of images.
class CBitmapGroupList {
public:
    explicit CBitmapGroupList(QSize imageSize = {80, 80}) : size_(imageSize) {}
    void LoadGroups(const vdkit::ResourcePackage& package, unsigned firstId, uint32_t perGroup);
    void append(const QImage& image);
    void setPerGroup(uint32_t perGroup) { perGroup_ = perGroup; }
    int GetIndex(int offset, int group) const { return int(perGroup_) * group + offset; }
    int GetGroupCount() const { return perGroup_ == 0 ? 0 : int(images_.size() / perGroup_); }
    int count() const { return int(images_.size()); }
    QPixmap pixmap(int index) const;
    // Image 1 drawn over another; none until set.
    void setOverlay(int index) { overlay_ = index; }
    int overlay() const { return overlay_; }

private:
    QSize size_;
    QList<QPixmap> images_;
    uint32_t perGroup_ = 0;
    int overlay_ = -1;
};

// One icon taken from an icon list.
class CIconHolder {
public:
    explicit CIconHolder(const CIconGroupList& list) : list_(list) {}
    void SetImage(int index) { icon_ = list_.icon(index); }
    const QIcon& icon() const { return icon_; }

private:
    const CIconGroupList& list_;
    QIcon icon_;
};

// A dialog page with a tiled picture as its background.
class CSettingPage : public QDialog {
public:
    using QDialog::QDialog;
    void SetBackground(const QImage& picture);
};

}  // namespace vdmain
