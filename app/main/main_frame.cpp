/*
 * Builds the main window from packaged resources, routes commands and does the on-screen work the
 * frame logic asks for. An action triggered in a menu or on the toolbar goes to the list pane
 * first and then to the logic, which calls back through the FrameView methods; the action states
 * are then recomputed. One shared set of actions, looked up by command id, serves menus and
 * toolbar alike. Searches and connects run on worker threads and end in a rebuild of both panes.
 * The list and status panes come after construction through buildListPanes, so much of the code
 * has a branch for their absence.
 */
#include "app/main/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMovie>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "app/kit/agent_messages.h"
#include "app/kit/app_settings.h"
#include "app/kit/help.h"
#include "app/kit/interrupt.h"
#include "app/kit/resource_package.h"
#include "app/kit/text_format.h"
#include "app/kit/timer_bridge.h"
#include "app/kit/ui_post.h"
#include "app/main/animation_dialog.h"
#include "app/main/animation_widget.h"
#include "app/main/connection_status.h"
#include "app/main/connection_status_dialog.h"
#include "app/main/html_log_dialog.h"
#include "app/main/main_list.h"
#include "app/main/status_view.h"
#include "app/main/target_network_dialog.h"
#include "app/main/toolbar_customize.h"
#include "app/main/worker_threads.h"
#include "common/log_file.h"
#include "netmgmt/vdlannet.h"
#include "platform/text/text.h"

namespace vdmain {

namespace {

// The buttons that show only their images under text option 2.
constexpr uint32_t kImageOnly[] = {32805, 32807, 32832, 32833, 32835, 32836, 57670};
constexpr int kCellPadding = 12;  // a cell's margins beside its text
constexpr uint32_t kTextNotConnected = 3009, kTextConnected = 3011;

}  // namespace

namespace {

// Takes what follows the first newline: "Search for networks\nSearch" gives "Search". Text without
// a newline is returned whole, and text ending in its first newline gives an empty string.
QString tooltipPart(const QString& text) {
    const qsizetype at = text.indexOf(QLatin1Char('\n'));
    return at < 0 ? text : text.mid(at + 1);
}

}  // namespace

// The parts hold references, so the model, locks, stores and log behind them must outlive the
// frame. The order of construction matters: the menus and toolbar ask the logic for its state
// while they are built.
CMainFrame::CMainFrame(FrameParts parts, QWidget* parent) : QMainWindow(parent), parts_(parts) {
    setObjectName(QString::number(kFrameResource));
    setWindowTitle(QString::fromLatin1("Veradynite"));
    setWindowIcon(parts_.package.icon(kFrameResource));
    logic_ = std::make_unique<CMainFrameLogic>(parts_.model, parts_.commands, *this, parts_.busy, parts_.presenter,
                                               parts_.log, parts_.intervals, parts_.disable5G);
    timers_ = std::make_unique<vdkit::TimerBridge>([this](uint32_t id) { logic_->onTimer(id); });

    // The runner works with the clips and the owner. The three members are declared in this order,
    // so destruction runs backwards and the runner goes first.
    clips_ = std::make_unique<PackageClips>(parts_.package);
    owner_ = std::make_unique<CWidgetOwner>(this);
    runner_ = std::make_unique<CAnimationRunner>(*owner_, widgetViews(clips_.get(), this), parts_.interrupt, parts_.log,
                                                 vdkit::postTo(this), [this] { rebuildAfterWait(); });

    // The menus come before the toolbar because an action keeps the text given by whoever asks for
    // it first. A command found in both thus keeps its menu wording, and the toolbar sets just its
    // icon, icon text and tooltip.
    buildMenus();
    buildToolbar();

    message_ = new QLabel(this);
    message_->setTextFormat(Qt::PlainText);
    indicator_ = new QLabel(this);
    indicator_->setObjectName(QStringLiteral("59144"));
    statusBar()->addWidget(message_, 1);
    statusBar()->addPermanentWidget(indicator_);

    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName(QString::number(0xE900));
    // Two plain widgets hold the splitter's places, since setPanes replaces by index and needs
    // something at 0 and 1.
    auto* list = new QWidget(splitter_);
    list->setObjectName(QStringLiteral("networkList"));
    auto* status = new QWidget(splitter_);
    status->setObjectName(QStringLiteral("statusView"));
    splitter_->addWidget(list);
    splitter_->addWidget(status);
    splitter_->setChildrenCollapsible(false);
    // Remembers the right pane's width after a drag; resizeEvent keeps that width and
    // SaveWindowSettings stores it.
    connect(splitter_, &QSplitter::splitterMoved, this, [this] {
        const QList<int> sizes = splitter_->sizes();
        if (sizes.size() == 2) detail_ = sizes[1];
    });
    setCentralWidget(splitter_);
    indicator_->setText(logic_->indicatorText());
}

// The workers are joined in the destructor's body, while the members and the objects their tasks
// refer to still exist.
CMainFrame::~CMainFrame() { stopWorkers(); }

// The flag makes a second call do nothing, as happens when closeEvent has already stopped the
// workers before the destructor runs.
void CMainFrame::stopWorkers() {
    if (workersStopped_) return;
    workersStopped_ = true;
    runner_->interruptAndJoin(parts_.interrupt);
}

void CMainFrame::setPanes(QWidget* list, QWidget* status) {
    // The old widgets are noted first because replaceWidget takes them out of the splitter and
    // leaves them without a parent, so they must be deleted here. The new ones pass into the
    // splitter's ownership.
    QWidget* old[] = {splitter_->widget(0), splitter_->widget(1)};
    splitter_->replaceWidget(0, list);
    splitter_->replaceWidget(1, status);
    for (QWidget* w : old) delete w;
}

// Pointers to the API, commands and strings are kept after this returns, so those objects must
// outlive their use by the frame. Until this has run, the connection status and target network
// dialogs do not open.
void CMainFrame::buildListPanes(const ListWidgets& services) {
    auto* list = new CMainList(services);
    list->setObjectName(QStringLiteral("networkList"));
    auto* status = new CStatusView({services.model, services.api, services.strings, services.package, services.log});
    status->setObjectName(QStringLiteral("statusView"));
    setPanes(list, status);
    list_ = list;
    status_ = status;
    listApi_ = &services.api;
    listCommands_ = &services.commands;
    strings_ = &services.strings;
    // One signal record updates both the list row and the status icon. The receiver holds plain
    // pointers to the two panes, which the splitter owns.
    status->SetSignalReceiver([list, status](const SIGNAL_RECORD* r) {
        list->UpdateRowSignal(r);
        status->UpdateSignalIcon(r);
    });
    connect(list, &CMainList::commandChosen, this, [this](unsigned command) { onCommand(command); });
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateCommands(); });
    // The list gets what the status pane leaves, at least one pixel: a width of 1000 with detail_
    // at 300 gives 700 and 300, while a width of 250 gives 1 and 300.
    splitter_->setSizes({std::max(width() - detail_, 1), detail_});
    updateCommands();
}

// The status pane is kept wide enough for its details' labels and values, at most half the frame.
void CMainFrame::fitStatusPane() {
    if (!status_) return;
    const CNetworkDetailList& details = status_->details();
    // The label column starts from its present width and so is never counted narrower; the value
    // column starts from zero and is measured by its texts alone.
    int columns[2] = {details.columnWidth(0), 0};
    for (int row = 0; row < details.rowCount(); ++row)
        for (int column = 0; column < 2; ++column)
            if (const QTableWidgetItem* item = details.item(row, column))
                columns[column] = std::max(columns[column],
                                           details.fontMetrics().horizontalAdvance(item->text()) + kCellPadding);
    const QMargins margins = status_->layout() ? status_->layout()->contentsMargins() : QMargins();
    // The scroll bar's width is counted whether or not it is showing, so its appearance does not
    // cover the values.
    const int needed = columns[0] + columns[1] + 2 * details.frameWidth() + margins.left() + margins.right() +
                       details.verticalScrollBar()->sizeHint().width();
    // If 560 pixels are needed in a frame 1000 wide, the minimum becomes 500. The cap uses the
    // width at the time of the call, which comes after a refresh or a wait.
    status_->setMinimumWidth(std::min(needed, width() / 2));
}

// The states are recomputed whichever side took the command, since either may have changed what is
// enabled or checked.
void CMainFrame::onCommand(uint32_t command) {
    if (!listCommand(command)) logic_->onCommand(command);
    updateCommands();
}

// Returns false for a command that is not the list's, and for all commands while there is no list
// pane, which sends them to the logic. The view modes are tested as one range, so their ids must
// stay contiguous.
bool CMainFrame::listCommand(uint32_t command) {
    if (!list_) return false;
    if (command == cmd::kGroupToggle) list_->ToggleGroup();
    else if (command >= kViewAll && command <= kViewInRange) list_->SetViewMode(command);
    else if (command == cmd::kSelectColumns) list_->SelectColumns();
    else return false;
    return true;
}

// Finds the action for a command or makes it. For an existing action the text argument is ignored,
// so a caller that needs new text must first take the old action out of actions_, as
// rebuildAdapterMenu does.
QAction* CMainFrame::commandAction(uint32_t command, const QString& text) {
    for (QAction* a : actions_)
        if (a->data().toUInt() == command) return a;
    auto* a = new QAction(text, this);
    a->setData(command);
    if (command == cmd::kHelp) a->setShortcut(QKeySequence::HelpContents);
    // The result is an optional: the test asks whether the command has a check state at all, not
    // whether it is checked now.
    if (commandChecked(command, logic_->state())) a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, command] {
        // Exit is handled here rather than in the logic, so it takes the same path through
        // closeEvent as closing the window.
        if (command == kAppExit) {
            close();
            return;
        }
        onCommand(command);
    });
    actions_.append(a);
    return a;
}

// Unlike commandAction this creates nothing; a command without an action gives null, which callers
// use to skip it.
QAction* CMainFrame::action(uint32_t command) const {
    for (QAction* a : actions_)
        if (a->data().toUInt() == command) return a;
    return nullptr;
}

QMenu* CMainFrame::buildMenu(const QList<vdkit::MenuEntry>& entries, QMenu* into) {
    for (const vdkit::MenuEntry& e : entries) {
        switch (e.kind) {
        case vdkit::MenuEntry::Kind::Separator: into->addSeparator(); break;
        case vdkit::MenuEntry::Kind::Item:
            // The entry with the first adapter id marks its menu as the one to refill on opening.
            // This connection is made before the one to updateCommands below, and Qt calls slots
            // in the order they were connected, so the refill comes first.
            if (e.command == cmd::kAdapterFirst) {
                adapterMenu_ = into;
                connect(into, &QMenu::aboutToShow, this, &CMainFrame::rebuildAdapterMenu);
            }
            into->addAction(commandAction(e.command, e.text));
            break;
        case vdkit::MenuEntry::Kind::Popup: buildMenu(e.children, into->addMenu(e.text)); break;
        }
    }
    connect(into, &QMenu::aboutToShow, this, &CMainFrame::updateCommands);
    return into;
}

void CMainFrame::buildMenus() {
    std::optional<QList<vdkit::MenuEntry>> menus = parts_.package.menuDescription(kFrameResource);
    if (!menus) return;
    // The entries are adjusted before any action is made from them; afterwards the change would
    // not reach the menus.
    fixFrameMenu(*menus, parts_.disable5G);
    menuBar()->setObjectName(QString::number(kMenuBarId));
    for (const vdkit::MenuEntry& top : *menus) {
        if (top.kind == vdkit::MenuEntry::Kind::Popup) buildMenu(top.children, menuBar()->addMenu(top.text));
        else if (top.kind == vdkit::MenuEntry::Kind::Item) menuBar()->addAction(commandAction(top.command, top.text));
    }
}

void CMainFrame::buildToolbar() {
    // The toolbar is created ahead of the early return, so toolbar_ is valid for the other methods
    // even when the package describes no buttons.
    toolbar_ = addToolBar(QString());
    toolbar_->setObjectName(QString::number(kToolbarId));
    const std::optional<vdkit::ToolbarDescription> bar = parts_.package.toolbar(kFrameResource);
    if (!bar) return;
    toolbar_->setIconSize(bar->buttonSize);
    const QImage strip = parts_.package.image(kFrameResource);
    // Counts buttons, not separators, because the strip has pictures for buttons alone. With
    // commands {A, 0, B} and 16-pixel buttons, B's picture starts at x = 16.
    int image = 0;
    for (const unsigned command : bar->commands) {
        defaultLayout_.push_back(command);
        if (command == 0) {
            toolbar_->addSeparator();
            continue;
        }
        defaultButtons_.append(command);
        QAction* a = commandAction(command, tooltipPart(parts_.package.string(command)));
        if (!strip.isNull()) {
            const int w = bar->buttonSize.width();
            QPixmap picture = QPixmap::fromImage(strip.copy(image * w, 0, w, strip.height()));
            // Magenta pixels are the picture's background and become transparent.
            picture.setMask(picture.createMaskFromColor(QColor(0xFF, 0x00, 0xFF)));
            a->setIcon(QIcon(picture));
        }
        a->setIconText(tooltipPart(parts_.package.string(command)));
        a->setToolTip(tooltipPart(parts_.package.string(command)));
        ++image;
        toolbar_->addAction(a);
    }
    // Must follow the loop, since the style is set on the buttons that exist at that moment.
    setTextOption(kDefaultTextOption);
}

// Sets the style button by button. Option 0 puts text under the icon, 3 shows icons alone, and 2
// puts text beside the icon except for the commands in kImageOnly. Other accepted values leave the
// text beside the icon, and a value that cannot be normalised becomes the default.
void CMainFrame::setTextOption(int32_t option) {
    textOption_ = normaliseTextOption(option).value_or(kDefaultTextOption);
    for (QAction* a : toolbar_->actions()) {
        auto* button = qobject_cast<QToolButton*>(toolbar_->widgetForAction(a));
        if (!button || a->isSeparator()) continue;
        const uint32_t command = a->data().toUInt();
        Qt::ToolButtonStyle style = Qt::ToolButtonTextBesideIcon;
        if (textOption_ == 0) style = Qt::ToolButtonTextUnderIcon;
        if (textOption_ == 3) style = Qt::ToolButtonIconOnly;
        if (textOption_ == 2 &&
            std::find(std::begin(kImageOnly), std::end(kImageOnly), command) != std::end(kImageOnly))
            style = Qt::ToolButtonIconOnly;
        button->setToolButtonStyle(style);
    }
}

void CMainFrame::updateCommands() {
    const FrameState state = logic_->state();
    for (QAction* a : actions_) {
        const uint32_t command = a->data().toUInt();
        // The ten adapter ids are left alone because rebuildAdapterMenu sets their states from the
        // adapter list, which the logic's state would overwrite.
        if (command >= cmd::kAdapterFirst && command <= cmd::kAdapterFirst + 9) continue;  // its own menu
        a->setEnabled(commandEnabled(command, state));
        if (const std::optional<bool> checked = commandChecked(command, state)) {
            a->setCheckable(true);
            a->setChecked(*checked);
        }
    }
}

void CMainFrame::rebuildAdapterMenu() {
    if (!adapterMenu_) return;
    const QList<QAction*> old = adapterMenu_->actions();
    // Refills the menu only while its first entry is still an adapter entry.
    if (old.isEmpty() || old.front()->data().toUInt() != cmd::kAdapterFirst) return;
    for (QAction* a : old) {
        const uint32_t command = a->data().toUInt();
        if (command < cmd::kAdapterFirst || command > cmd::kAdapterFirst + 9) continue;
        adapterMenu_->removeAction(a);
        // The action must leave actions_ as well as the menu, or commandAction below would find it
        // by id and return it with the old adapter's name. Deletion waits for the event loop, in
        // case the action is still in use further up the call.
        actions_.removeOne(a);
        a->deleteLater();
    }
    const std::string selected(platform::fieldText(parts_.model.GetAdapterId().name));
    for (const AdapterMenuItem& item : adapterMenu(parts_.commands.GetAdapterNames(), selected)) {
        QAction* a = commandAction(item.command, item.text);
        a->setCheckable(true);
        a->setChecked(item.checked);
        a->setEnabled(item.enabled);
        adapterMenu_->addAction(a);
    }
}

// Without a list pane the index is the one given to setSelectedIndex; a negative value means no
// selection.
int CMainFrame::selectedIndex() const { return list_ ? list_->GetSelectedIndex() : selected_; }

std::vector<int> CMainFrame::selectedIndexes() const {
    const int selected = selectedIndex();
    return selected >= 0 ? std::vector<int>{selected} : std::vector<int>{};
}

uint32_t CMainFrame::bandMode() const { return list_ ? list_->logic().bandMode() : bandMode_; }

uint32_t CMainFrame::supportedBands() const { return list_ ? list_->logic().bandMask() : 0; }

// The mode comes from the list commands, not the list itself, and is "all" until buildListPanes
// has supplied them.
uint32_t CMainFrame::viewMode() const { return listCommands_ ? listCommands_->ViewMode() : kViewAll; }

bool CMainFrame::grouped() const { return list_ && list_->logic().groupingChoice() && list_->logic().groupedView(); }

void CMainFrame::refreshConnectionRows() {
    if (status_) status_->details().RefreshStatus();
}

void CMainFrame::emptyList() {
    selected_ = -1;
    if (list_) list_->EmptyList();
}

void CMainFrame::rereadBands() {
    if (list_) list_->UpdateRadioMode();
}

void CMainFrame::showConnectionStatus() {
    if (!listApi_ || !strings_) return;
    CConnectStatus st(parts_.model, *listApi_, *strings_, parts_.log, parts_.presenter, parts_.busy);
    CConnectStatusDlg dialog(st, *strings_, parts_.package, vdkit::appSettings().refreshMs(), this);
    if (!dialog.Failed()) dialog.exec();
}

void CMainFrame::showTargetNetwork(int index) {
    if (!listApi_ || !strings_) return;
    const NETWORK_ITEM item = parts_.model.GetItem(index);
    // A row without scan data has no SSID to open the dialog with, so nothing is shown.
    if (!item.scan) return;
    CTargetNetworkDlg dialog(parts_.model, *listApi_, *strings_, parts_.package, parts_.log, this);
    dialog.Open(platform::fieldText(item.scan->ssid));
    dialog.exec();
}

void CMainFrame::focusInEvent(QFocusEvent* event) {
    QMainWindow::focusInEvent(event);
    if (list_) list_->setFocus();
}

void CMainFrame::setStatusText(const QString& text) { message_->setText(text); }

void CMainFrame::refreshViews() {
    // The override cursor is a stack in Qt, so this call needs its matching restore below.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (list_) list_->Refresh();
    else parts_.model.Refresh();
    if (status_) status_->Refresh();
    // Comes after the status view's refresh because it measures the texts now in the details.
    fitStatusPane();
    QApplication::restoreOverrideCursor();
    indicator_->setText(logic_->indicatorText());
    updateCommands();
    update();
}

// After a search or connect wait: a fresh model refresh into the list and the status view.
void CMainFrame::rebuildAfterWait() {
    if (!list_) {
        refreshViews();
        return;
    }
    list_->UpdateIndexes();
    list_->FillRows();
    if (status_) status_->Refresh();
    fitStatusPane();
    // Only a search asks for the count. After a connect alone the flag is false, and the line
    // telling whether it linked stays in the status bar.
    if (countDue_) {
        const bool linked = parts_.model.GetLinkedIndex() >= 0;
        setStatusText(
            vdkit::formatText(parts_.presenter.strings().text(linked ? 3001 : 3000), parts_.model.GetScanCount()));
    }
    countDue_ = false;
    indicator_->setText(logic_->indicatorText());
    updateCommands();
}

void CMainFrame::startSearch(uint32_t minimumMs, bool silent) {
    if (!silent) setStatusText(parts_.presenter.strings().text(3010));
    // Set for a silent search too: silence drops the opening message, not the count at the end.
    countDue_ = true;
    WorkerContext context{parts_.busy, parts_.interrupt, parts_.log};
    runner_->run({294, [context, minimumMs] { runNetSearch(context, minimumMs); }});
}

void CMainFrame::startConnect(int index, bool reconnect) {
    const NETWORK_ITEM item = parts_.model.GetItem(index);
    const CONNECT_PARAM param = makeConnectParam(0, reconnect, item.profile, item.scan);
    setStatusText(vdkit::formatText(parts_.presenter.strings().text(3008), QString::fromStdString(param.name())));
    WorkerContext context{parts_.busy, parts_.interrupt, parts_.log};
    ConnectReporter& reporter = parts_.commands.reporter();
    const auto post = vdkit::postTo(this);
    // The task runs on a worker thread, so it copies the context and the parameters. Widgets may
    // be touched only on the GUI thread, so the result is posted there, and this is used inside
    // the posted function alone.
    runner_->run({293, [this, context, param, &reporter, post] {
                      const ConnectOutcome outcome = runConnect(context, param, reporter);
                      // Whether it linked goes into the status bar of the frame, when the frame is still there.
                      post([this, outcome] {
                          const uint32_t id = outcome.linked ? kTextConnected : kTextNotConnected;
                          setStatusText(vdkit::formatText(parts_.presenter.strings().text(id),
                                                          QString::fromStdString(outcome.name)));
                      });
                  }});
}

// A period of zero or less stops the timer.
void CMainFrame::setTimer(uint32_t id, int32_t ms) {
    if (ms > 0) timers_->setTimer(id, ms);
    else timers_->killTimer(id);
}

void CMainFrame::applyToolbar(const ToolbarState& state) {
    // The list of actions is a copy, so removing while walking it is fine. Separators are deleted
    // because new ones are made below; command actions belong to the frame and are put back.
    for (QAction* a : toolbar_->actions()) {
        toolbar_->removeAction(a);
        if (a->isSeparator()) a->deleteLater();
    }
    for (const uint32_t command : state.commands) {
        if (command == 0) toolbar_->addSeparator();
        else if (QAction* a = action(command)) toolbar_->addAction(a);
    }
    // Qt makes a new button when an action is added again, so the text style has to be set anew.
    setTextOption(state.textOption);
}

ToolbarState CMainFrame::toolbarState() const {
    ToolbarState state;
    state.textOption = textOption_;
    // A separator is stored as 0, the form applyToolbar reads back.
    for (QAction* a : toolbar_->actions()) state.commands.push_back(a->isSeparator() ? 0 : a->data().toUInt());
    return state;
}

void CMainFrame::customizeToolbar() {
    QList<CToolbarCustomizeDlg::Button> buttons;
    for (const uint32_t command : defaultButtons_)
        if (QAction* a = action(command)) buttons.append({command, a->iconText(), a->icon()});
    CToolbarCustomizeDlg dialog(parts_.package, buttons, toolbarState(), this);
    if (dialog.exec() == QDialog::Accepted) applyCustomized(dialog.chosen());
}

void CMainFrame::applyCustomized(const ToolbarState& chosen) {
    // The chosen buttons in the default layout, a separator between groups that both show one.
    ToolbarState state;
    state.textOption = chosen.textOption;
    bool pendingSeparator = false;
    for (const uint32_t command : defaultLayout_) {
        if (command == 0) {
            // A separator is only noted here and written before the next chosen button, so none
            // leads, trails or doubles. With the default {A, B, 0, C, 0, D} and A and D chosen,
            // both separators merge and the result is {A, 0, D}.
            pendingSeparator = !state.commands.empty();
            continue;
        }
        if (std::find(chosen.commands.begin(), chosen.commands.end(), command) == chosen.commands.end()) continue;
        if (pendingSeparator) state.commands.push_back(0);
        pendingSeparator = false;
        state.commands.push_back(command);
    }
    applyToolbar(state);
}

void CMainFrame::setBandsLocked(bool locked) { toolbar_->setMovable(!locked); }

void CMainFrame::showAbout() {
    CAboutDlg dialog(parts_.package, this);
    dialog.exec();
}

void CMainFrame::showHelp() {
    // The help service is opened at the first request and kept; if opening gave nothing, the next
    // request tries again. Failure at any stage ends in the same message.
    if (!help_) help_ = vdkit::ContextHelpService::openProgramHelp();
    if (!help_ || !help_->isReady() || !help_->showContents())
        parts_.presenter.ShowText(parts_.presenter.strings().text(kHelpFailed), mb::kOk | mb::kIconExclamation);
}

void CMainFrame::writeInfoReport() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    OutputInfoLog();
    QApplication::restoreOverrideCursor();
}

void CMainFrame::setVendorBand(uint32_t bandMode, bool radioOff) {
    ADAPTER_ID id = parts_.model.GetAdapterId();
    SetVendorRadioMode(id.name, id.vendor, bandMode, radioOff ? 1 : 0);
    // This value answers bandMode() while there is no list pane; with one, the list's logic
    // answers.
    bandMode_ = bandMode;
}

void CMainFrame::notifyAgent(uint32_t code, uint32_t value) {
    vdkit::notifyAgent(code, platform::fieldText(parts_.model.GetAdapterId().name), value);
}

void CMainFrame::setToolbarShown(bool shown) { toolbar_->setVisible(shown); }

void CMainFrame::setStatusBarShown(bool shown) { statusBar()->setVisible(shown); }

RebarState CMainFrame::collectRebar() const {
    RebarState state;
    state.locked = logic_->bandsLocked();
    // The widths are capped before they are narrowed to 16 bits. The menu bar is recorded as not
    // starting a new row.
    state.bands.push_back({kMenuBarId, int16_t(std::min(menuBar()->width(), int(kMaxBandWidth))), false});
    state.bands.push_back(
        {kToolbarId, int16_t(std::min(toolbar_->width(), int(kMaxBandWidth))), toolBarBreak(toolbar_)});
    return state;
}

void CMainFrame::applyRebar(const RebarState& state) {
    // Only the toolbar's row break is restored; the saved widths are not applied. The lock goes to
    // both the logic and the toolbar, so the command's check mark agrees with what can be moved.
    for (const vdkit::RebarBand& band : state.bands)
        if (band.id == kToolbarId && band.newRow) insertToolBarBreak(toolbar_);
    logic_->setBandsLocked(state.locked);
    setBandsLocked(state.locked);
}

void CMainFrame::LoadWindowSettings() {
    const std::vector<uint32_t> defaults(defaultButtons_.begin(), defaultButtons_.end());
    if (const std::optional<ToolbarState> saved = loadToolbarState(parts_.bars, defaults)) {
        // The saved order of the buttons that are there.
        for (QAction* a : toolbar_->actions()) toolbar_->removeAction(a);
        for (const uint32_t command : saved->commands) {
            if (command == 0) toolbar_->addSeparator();
            else if (QAction* a = action(command)) toolbar_->addAction(a);
        }
        setTextOption(saved->textOption);
    }
    const uint32_t show = parts_.placement.show;
    // The low half is the width and the high half the height. With nothing saved the value is 0,
    // both halves fail the test below, and the default of 1000 by 520 applies.
    const vdkit::WindowPoint size = vdkit::unpackWindowPoint(
        vdkit::CAppSettings::ReadSettingsDword("Window", "Size", 0));
    const uint32_t detail = vdkit::CAppSettings::ReadSettingsDword("Window", "Detail", vdkit::kDefaultDetailWidth);
    // A saved width outside 1 to 4095 is ignored and detail_ keeps its present value.
    if (detail > 0 && detail < 4096) detail_ = int(detail);
    if (size.low > 0 && size.high > 0) resize(size.low, size.high);
    else resize(kDefaultSize);
    const vdkit::WindowPoint at = vdkit::unpackWindowPoint(parts_.placement.position);
    if (at.low > 0 && at.high > 0) move(at.low, at.high);
    // The bits mean "hidden", so a value of 0 shows both bars.
    const bool toolbar = (show & vdkit::kShowNoToolbar) == 0, statusBarShown = (show & vdkit::kShowNoStatusBar) == 0;
    logic_->setBarsShown(toolbar, statusBarShown);
    setToolbarShown(toolbar);
    setStatusBarShown(statusBarShown);
    applyRebar(loadRebarState(parts_.bars, std::array<uint16_t, 2>{kMenuBarId, kToolbarId}));
    // Comes after the resize because the list's share is worked out from the frame's new width.
    splitter_->setSizes({std::max(width() - detail_, 1), detail_});
}

void CMainFrame::SaveWindowSettings() {
    saveToolbarState(parts_.bars, toolbarState());
    if (list_) list_->SaveSettings();
    // While maximized or minimized the size and position are not those of the normal window, so
    // the values saved earlier are kept.
    if (!isMaximized() && !isMinimized()) {
        vdkit::CAppSettings::WriteSettingsDword("Window", "Size",
                                                vdkit::packWindowPoint({int16_t(width()), int16_t(height())}));
        parts_.placement.position = vdkit::packWindowPoint({int16_t(x()), int16_t(y())});
    }
    vdkit::CAppSettings::WriteSettingsDword("Window", "Detail", uint32_t(detail_));
    uint32_t show = parts_.placement.show;
    // Clears just the three bits decided here; the others in the stored value pass through
    // unchanged.
    show &= ~(vdkit::kShowNoToolbar | vdkit::kShowNoStatusBar | vdkit::kShowMaximized);
    // isHidden tells whether the bar itself was hidden. isVisible would also be false whenever the
    // frame is not on screen.
    if (toolbar_->isHidden()) show |= vdkit::kShowNoToolbar;
    if (statusBar()->isHidden()) show |= vdkit::kShowNoStatusBar;
    if (isMaximized()) show |= vdkit::kShowMaximized;
    parts_.placement.show = show;
    saveRebarState(parts_.bars, collectRebar());
}

QMenu* CMainFrame::createPopupMenu() {
    // This menu has no aboutToShow connection of its own, so the check marks are brought up to
    // date before it is handed out. Qt's caller takes ownership of it.
    updateCommands();
    auto* menu = new QMenu(this);
    for (const uint32_t command : {cmd::kLockToolbars, cmd::kViewToolbar})
        if (QAction* a = action(command)) menu->addAction(a);
    return menu;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // The interrupt is signalled first, so the workers can begin to end while the settings are
    // written and the join below waits less. Settings are saved while the panes and bars are still
    // in place.
    parts_.interrupt.signal();
    SaveWindowSettings();
    logic_->UpdateEnable(false);
    stopWorkers();
    QMainWindow::closeEvent(event);
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The status pane keeps its width and the list takes the change: with detail_ at 300, going
    // from 1000 to 1200 turns 700 and 300 into 900 and 300. In a frame narrower than detail_ the
    // splitter shares out the space itself.
    if (splitter_ && width() >= detail_ && splitter_->isVisible()) splitter_->setSizes({width() - detail_, detail_});
}

}  // namespace vdmain
