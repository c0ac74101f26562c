#pragma once
// The simple-mode window's widgets: the skinned window (CSimpleModeDlg) with its wheel, its
// symbol buttons, arrows and top buttons, the button bar that rolls out below it and the
// information panel that rolls out to its right. They draw and forward; CSimpleModeLogic decides.
#include <QDialog>
#include <QLabel>
#include <QList>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "app/kit/bitmap_button.h"
#include "app/main/simple_logic.h"

namespace vdkit {
class ResourcePackage;
class TimerBridge;
}  // namespace vdkit

namespace vdmain {

class CNetworkDetailList;
class CSearchAnimationDlg;
class CSimpleModeDlg;
class IListApi;
class INetworkApi;
class PackageClips;

// The pictures of the wheel, cut from the package's strips.
struct SimplePictures {
    QPixmap background;                            // 214
    std::array<QList<QPixmap>, 5> mySymbol;        // 500 to 504, five states each
    QList<QList<QPixmap>> profileSymbols;          // 5001 onwards, four states each
    std::array<QList<QPixmap>, 2> networkSymbols;  // 5201 infrastructure, 5202 ad hoc
    QPixmap encrypted, unusable, halo, dot;
    QRegion symbolShape;  // the opaque part of 5001's first image

    static SimplePictures load(const vdkit::ResourcePackage& package);
    const QPixmap& symbol(unsigned picture, int state) const;
};

// What a network symbol shows; it keeps copies of the item's records past the model's refresh.
struct SymbolItem {
    int index = -1;
    std::optional<NETWORK_ENTRY> scan;
    std::optional<BASICPROFILE_INFO> profile;
    uint32_t shared = 0;
    NETWORK_ITEM item() const { return {scan ? &*scan : nullptr, profile ? &*profile : nullptr, shared}; }
    bool linked = false;
    bool encrypted = false;
    bool unusable = false;
    QString name;
};

// A button whose picture the subclass draws from a list of states.
class CSkinButton : public vdkit::CBitmapButtonEx {
public:
    using vdkit::CBitmapButtonEx::CBitmapButtonEx;
    vdkit::ButtonState buttonState() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    virtual QPixmap picture() const = 0;
};

// A button over a strip of the package with the given number of states, the image by a function.
class CStripButton : public CSkinButton {
public:
    CStripButton(const vdkit::ResourcePackage& package, unsigned bitmap, QSize size, int images,
                 std::function<int(const vdkit::ButtonState&)> image, QWidget* parent);

protected:
    QPixmap picture() const override;

private:
    QList<QPixmap> images_;
    std::function<int(const vdkit::ButtonState&)> image_;
};

// A wheel arrow: held, it repeats its command after 500 ms and then every 200 ms.
class CRepeatButton final : public CStripButton {
public:
    CRepeatButton(const vdkit::ResourcePackage& package, unsigned bitmap, QSize size, QWidget* parent);
    std::function<void()> onRepeat;
    QTimer& repeatTimer() { return repeat_; }
    // The repeat timer's tick.
    void tick();

private:
    QTimer repeat_;
};

class CSymbolButton : public CSkinButton {
public:
    CSymbolButton(CSimpleModeDlg& window, QWidget* parent);
    virtual void Activate() = 0;
    virtual void ShowContextMenu(QPoint at) = 0;
    virtual void Connect() = 0;
    // Submenu `sub` of menu 191 fixed for index; the own PC's gets the adapters at position 9.
    std::unique_ptr<QMenu> buildMenu(int sub, int index, bool mySymbol);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void runMenu(int sub, int index, bool mySymbol, QPoint at);

    CSimpleModeDlg& window_;
};

class CNetSymbolButton final : public CSymbolButton {
public:
    CNetSymbolButton(CSimpleModeDlg& window, QWidget* parent);
    void SetItem(const SymbolItem& item);
    const SymbolItem& item() const { return item_; }
    void Activate() override;
    void ShowContextMenu(QPoint at) override;
    void Connect() override;

    // The whole symbol at a corner of a foreign surface (the wheel's turn).
    static void DrawSymbol(QPainter& painter, const SimplePictures& pictures, QPoint at, int state,
                           const SymbolItem& item);
    // Label, connection line and encrypted mark on the window's background.
    void DrawOnParent(QPainter& painter) const;

protected:
    QPixmap picture() const override;
    void paintEvent(QPaintEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    SymbolItem item_;
};

class CMySymbolButton final : public CSymbolButton {
public:
    CMySymbolButton(CSimpleModeDlg& window, QWidget* parent);
    bool SetMark(bool problem);
    bool mark() const { return problem_; }
    void refreshTip();
    void Activate() override;
    void ShowContextMenu(QPoint at) override;
    void Connect() override;

protected:
    QPixmap picture() const override;

private:
    bool problem_ = false;
};

class CSimpleButtonBar final : public QWidget {
public:
    CSimpleButtonBar(const vdkit::ResourcePackage& package, const IStrings& strings, QWidget* parent);
    void UpdateButtons(const CNetworkModel& model);
    QAbstractButton* button(int id) const;
    std::function<void(uint32_t)> onCommand;
    std::function<bool()> radioUsable;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap background_;
    const IStrings& strings_;
};

class CNetworkInfoPanel final : public QWidget {
public:
    CNetworkInfoPanel(const vdkit::ResourcePackage& package, CNetworkModel& model, IListApi& api,
                      const IStrings& strings, CLogFile& log, QWidget* parent);
    void ShowNetwork(int index, bool linked);
    void ShowMessage(uint32_t text, uint32_t title);
    uint32_t RefreshStatus();
    const simple::PanelContent& content() const { return content_; }
    QLabel* title() const { return title_; }
    QLabel* message() const { return message_; }
    QLabel* modeIcon() const { return mode_; }
    QLabel* signalIcon() const { return signal_; }
    CNetworkDetailList* details() const { return details_; }
    QAbstractButton* closeButton() const { return close_; }
    int signalBars() const { return bars_; }
    std::function<void()> onClose;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void show(const simple::PanelContent& content);

    CNetworkModel& model_;
    const IStrings& strings_;
    QPixmap background_;
    QList<QPixmap> modes_, signals_;
    QLabel* title_;
    QLabel* message_;
    QLabel* mode_;
    QLabel* signal_;
    CNetworkDetailList* details_;
    CStripButton* close_;
    simple::PanelContent content_;
    int bars_ = 0;
};

struct SimpleWindowParts {
    const vdkit::ResourcePackage& package;
    CNetworkModel& model;
    INetworkApi& api;
    CConnectionManager& manager;
    IListApi& listApi;
    ISimpleSettings& settings;
    CErrorPresenter& presenter;
    CBusyLock& busy;
    vdkit::CInterrupt& interrupt;
    CLogFile& log;
    int32_t refreshMs = 2000;
    int32_t allRefreshMs = 30000;
    std::function<void()> writeInfoReport;
    std::function<void()> showHelp;
};

class CSimpleModeDlg final : public QDialog, private SimpleModeView {
public:
    static constexpr const char* kTitle = "Veradynite";

    CSimpleModeDlg(SimpleWindowParts parts, QWidget* parent = nullptr);
    ~CSimpleModeDlg() override;

    CSimpleModeLogic& logic() { return *logic_; }
    // OnInitDialog after LoadLayout: placed at the saved corner.
    void start(bool firstStart, QPoint corner, const std::function<int()>& offerFirstProfile);
    // WM_DESTROY's work; listModeTakesOver when the window hands over to the list mode.
    void shutdown(bool listModeTakesOver);

    QAbstractButton* control(int id) const;
    CNetSymbolButton* symbol(int k) const { return symbols_[size_t(k)]; }
    CMySymbolButton* mySymbol() const { return mySymbol_; }
    CSimpleButtonBar* buttonBar() const { return bar_; }
    CNetworkInfoPanel* infoPanel() const { return panel_; }
    CSearchAnimationDlg* animation() const { return animation_; }
    const QString& statusText() const { return logic_->statusText(); }
    bool deviceNotification() const { return notification_; }
    vdkit::TimerBridge& timers() { return *timers_; }

    // For the symbols.
    const SimplePictures& pictures() const { return pictures_; }
    CNetworkModel& model() { return p_.model; }
    const IStrings& strings() const;
    const vdkit::ResourcePackage& package() const { return p_.package; }
    CConnectionManager& manager() { return p_.manager; }
    bool isBusyCursor() const { return logic_->busyCursor(); }
    void setCursorWait(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void reject() override;

private:
    // SimpleModeView.
    void showWheel(const simple::WheelLayout& layout, const std::vector<int>& order) override;
    void animateTurn(int first, bool forward, const std::vector<int>& order) override;
    void setStatusLine(const QString& text, bool invalidate) override;
    void setTimer(uint32_t id, int32_t ms) override;
    void setDeviceNotification(bool on) override { notification_ = on; }
    void rollBar(bool show, bool animate) override;
    void rollPanel(bool show, bool animate) override;
    void applyShape(bool bar, bool panel) override;
    void panelShowNetwork(int index, bool linked) override { panel_->ShowNetwork(index, linked); }
    void panelShowMessage(uint32_t text, uint32_t title) override { panel_->ShowMessage(text, title); }
    uint32_t panelRefreshStatus() override { return panel_->RefreshStatus(); }
    void setProblemMark(bool on) override { mySymbol_->SetMark(on); }
    void updateBarButtons() override;
    void beginAnimation(const SearchAnimation& animation) override;
    void endAnimation() override;
    void redraw() override { update(); }
    void setWaitCursor(bool on) override { setCursorWait(on); }
    void writeInfoReport() override;
    void finish(int result) override { done(result); }

    SymbolItem symbolItem(int index) const;
    void drawFrame(QPainter& painter, const simple::RevolveFrame& frame, const std::vector<int>& order);
    void addButtonTip(QWidget* button, uint32_t text);
    void roll(QWidget* child, const QRegion& shape, bool show, bool animate, bool vertical);
    void setShape(bool bar, bool panel);

    SimpleWindowParts p_;
    SimplePictures pictures_;
    std::unique_ptr<vdkit::TimerBridge> timers_;
    std::array<CNetSymbolButton*, 3> symbols_{};
    CMySymbolButton* mySymbol_ = nullptr;
    CRepeatButton* forward_ = nullptr;
    CRepeatButton* back_ = nullptr;
    CStripButton* toggle_ = nullptr;
    CSimpleButtonBar* bar_ = nullptr;
    CNetworkInfoPanel* panel_ = nullptr;
    CSearchAnimationDlg* animation_ = nullptr;
    std::unique_ptr<PackageClips> clips_;
    std::optional<QPixmap> frame_;  // a frame of a turn in place of the wheel
    std::unique_ptr<QVariantAnimation> roll_;
    std::optional<std::pair<bool, bool>> pendingShape_;  // bar, panel
    bool notification_ = false;
    int cursorDepth_ = 0;
    std::unique_ptr<CSimpleModeLogic> logic_;  // last: its workers are joined first
};

}  // namespace vdmain
