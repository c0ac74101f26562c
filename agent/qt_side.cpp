#include "agent/qt_side.h"

#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QTimer>

#include "agent/child_frame.h"
#include "app/kit/agent_messages.h"
#include "app/kit/single_instance.h"

namespace vdagent {

namespace {

QString menuText(const QString& name) {
    QString escaped = name;
    return escaped.replace('&', QStringLiteral("&&"));
}

QAction* actionOf(QMenu& menu, uint32_t command) {
    for (QAction* action : menu.actions())
        if (!action->menu() && action->data().toUInt() == command) return action;
    return nullptr;
}

void drop(QMenu& menu, uint32_t command, bool keep) {
    if (keep) return;
    if (QAction* action = actionOf(menu, command)) {
        menu.removeAction(action);
        delete action;
    }
}

}  // namespace

std::unique_ptr<QMenu> buildTrayMenu(const vdkit::ResourcePackage& resources, const MenuPlan& plan) {
    std::unique_ptr<QMenu> bar = resources.menu(507);
    if (!bar || bar->actions().isEmpty() || !bar->actions().front()->menu()) return nullptr;
    QMenu* first = bar->actions().front()->menu();
    auto popup = std::make_unique<QMenu>();
    popup->setTitle(first->title());
    for (QAction* action : first->actions()) {
        first->removeAction(action);
        action->setParent(popup.get());
        if (QMenu* sub = action->menu()) sub->setParent(popup.get(), sub->windowFlags());
        popup->addAction(action);
    }
    if (QAction* open = actionOf(*popup, cmd::kOpenMain)) {
        QFont bold = open->font();
        bold.setBold(true);
        open->setFont(bold);  // the default item
        popup->setDefaultAction(open);
    }
    drop(*popup, cmd::kRadioOn, plan.radioOn);
    drop(*popup, cmd::kRadioOff, plan.radioOff);
    drop(*popup, cmd::kBandAOff, plan.bandAOff);
    drop(*popup, cmd::kBandAOn, plan.bandAOn);
    const QList<QAction*> actions = popup->actions();
    if (actions.size() > 1 && actions[1]->menu()) {
        QAction* profiles = actions[1];
        if (!plan.profiles) {
            popup->removeAction(profiles);
        } else {
            QMenu* sub = profiles->menu();
            sub->clear();
            for (const ProfileMenuItem& item : plan.profileItems) {
                QAction* a = sub->addAction(menuText(item.name));
                a->setData(item.command);
                a->setCheckable(item.checked);
                a->setChecked(item.checked);
                a->setEnabled(!item.greyed);
            }
        }
    }
    return popup;
}

QIcon trayIcon(const vdkit::ResourcePackage& resources, uint32_t state) {
    QIcon icon = resources.icon(state);
    if (!icon.isNull()) return icon;
    // Built in, for an agent that runs without the package.
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = state == vdkit::kTrayRadioOff    ? QColor(128, 128, 128)
                          : state == vdkit::kTrayNotLinked ? QColor(200, 40, 40)
                          : state == vdkit::kTrayNoAddress ? QColor(230, 160, 0)
                                                           : QColor(30, 150, 60);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(2, 2, 12, 12);
    return QIcon(picture);
}

CQtTray::CQtTray(const vdkit::ResourcePackage& resources, QObject* parent)
    : QObject(parent), resources_(resources), balloonTimer_(new QTimer(this)) {
    balloonTimer_->setSingleShot(true);
    connect(balloonTimer_, &QTimer::timeout, this, [this] { raise(TrayEvent::BalloonTimeout); });
}

CQtTray::~CQtTray() = default;

uint32_t CQtTray::add(uint32_t iconId, const QString& tip) {
    if (icon_) return 0;
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return kTrayTimeout;
    icon_ = new QSystemTrayIcon(trayIcon(resources_, iconId), this);
    icon_->setToolTip(tip);
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // The area reports no hovering: the tooltip is brought up to date on each activation.
        raise(TrayEvent::MouseMove);
        switch (reason) {
        case QSystemTrayIcon::Trigger: raise(TrayEvent::LeftDown); break;
        case QSystemTrayIcon::DoubleClick: raise(TrayEvent::DoubleClick); break;
        case QSystemTrayIcon::Context: raise(TrayEvent::ContextMenu); break;
        default: break;
        }
    });
    connect(icon_, &QSystemTrayIcon::messageClicked, this, [this] {
        balloonTimer_->stop();
        raise(TrayEvent::BalloonClick);
    });
    icon_->show();
    return 0;
}

uint32_t CQtTray::modify(const uint32_t* iconId, const QString* tip) {
    if (!icon_) return kNoIcon;
    if (iconId) icon_->setIcon(trayIcon(resources_, *iconId));
    if (tip) icon_->setToolTip(*tip);
    return 0;
}

uint32_t CQtTray::remove() {
    if (!icon_) return 0;
    balloonTimer_->stop();
    icon_->hide();
    icon_->deleteLater();
    icon_ = nullptr;
    return 0;
}

uint32_t CQtTray::balloon(const QString& title, const QString& text, BalloonIcon icon, uint32_t milliseconds) {
    if (!icon_) return kNoIcon;
    if (title.isEmpty() && text.isEmpty()) {
        balloonTimer_->stop();
        return 0;
    }
    const QSystemTrayIcon::MessageIcon kind = icon == BalloonIcon::Warning       ? QSystemTrayIcon::Warning
                                              : icon == BalloonIcon::Information ? QSystemTrayIcon::Information
                                                                                 : QSystemTrayIcon::NoIcon;
    icon_->showMessage(title, text, kind, int(milliseconds));
    balloonTimer_->start(int(milliseconds));
    return 0;
}

uint32_t CQtTray::popup(const MenuPlan& plan) {
    std::unique_ptr<QMenu> menu = buildTrayMenu(resources_, plan);
    if (!menu) return 0;
    QAction* chosen = menu->exec(QCursor::pos());
    return chosen ? chosen->data().toUInt() : 0;
}

void CQtTray::raise(TrayEvent event) {
    if (listener_) listener_(event);
}

CMappingMainLink::CMappingMainLink() { vdkit::openMainWindowMapping(mapping_); }
bool CMappingMainLink::isRunning() { return vdkit::liveMainWindow(mapping_) != 0; }
bool CMappingMainLink::activate() { return vdkit::raiseRunningMain(mapping_) == 0; }
void CMappingMainLink::send(const vdkit::AGENT_NOTIFY& record) { vdkit::sendSyncToMain(mapping_, record); }
void CMappingMainLink::postResume() { vdkit::postResumeToMain(mapping_); }

}  // namespace vdagent
