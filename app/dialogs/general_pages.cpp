/*
 * Two pages of the options dialog: one paints product information over a background picture, the
 * other edits four switches. The logic of the switches is in CGeneralSettings, which touches no
 * widget: Load reads the stored state, and Apply compares the shown values with it and stores only
 * those that differ. CGeneralPage carries values between the check boxes and that object, so Load
 * has to run before the boxes are filled. The apply-IP switch has no copy of its own here; its
 * stored value is read from the protect settings whenever it is needed.
 */
#include "app/dialogs/general_pages.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QPainter>

#include <memory>

#include "app/dialogs/settings_password.h"
#include "app/kit/app_settings.h"
#include "app/kit/message_dialog.h"
#include "app/kit/resource_package.h"
#include "app/main/small_controls.h"

namespace vddialogs {

namespace {
constexpr unsigned kProgramIcon = 128, kLogoBitmap = 291, kPageBackground = 225;
constexpr QRgb kLogoMask = 0xFFFF00FF;
}  // namespace

CVersionPage::CVersionPage(const vdkit::ResourcePackage& package, QWidget* parent)
    : COptionPage(parent), package_(package) {}

void CVersionPage::OnInitDialog() {
    // The labels of the layout become smooth labels with the page's colours.
    const auto smooth = [this](unsigned id, uint32_t text, uint32_t line) {
        auto* label = findChild<QLabel*>(QString::number(id));
        if (!label) return;
        auto* smoothLabel = new vdmain::CSmoothLabel(label->parentWidget(), text, line);
        // The new label takes over the object name, so a look-up by the control id finds it once
        // the old label is gone.
        smoothLabel->setObjectName(label->objectName());
        smoothLabel->setText(label->text());
        smoothLabel->setTextFormat(Qt::PlainText);
        // The drawing font is larger than the widget's: the label is sized for it.
        const QFontMetrics metrics(smoothLabel->drawingFont());
        smoothLabel->setMinimumSize(metrics.horizontalAdvance(label->text()) + 8, metrics.height() + 4);
        // replaceWidget hands back the layout item of the old label, and the caller owns it; the
        // temporary unique_ptr deletes it.
        if (QLayout* layout = label->parentWidget()->layout())
            std::unique_ptr<QLayoutItem>(layout->replaceWidget(label, smoothLabel));
        // Deletes the old label at once. This has to come last, because its parent, name and text
        // are read above.
        std::unique_ptr<QLabel>{label};
    };
    smooth(kTitle, 0x808000, 0x008040);
    smooth(kText, 0x303030, vdmain::CSmoothLabel::kNoLine);
    if (auto* icon = findChild<QLabel*>(QString::number(kIcon)))
        icon->setPixmap(package_.icon(kProgramIcon).pixmap(48, 48));
    if (QWidget* logo = findChild<QWidget*>(QString::number(kLogo))) logoAt_ = QRect(QPoint(0, 0), logo->size());
    QImage logo = package_.image(kLogoBitmap);
    if (!logo.isNull()) {
        // The mask colour is transparent.
        QImage cut = logo.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < cut.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(cut.scanLine(y));
            // The alpha byte is forced to FF before the comparison, so only the colour counts:
            // 0x00FF00FF becomes 0xFFFF00FF and matches too. A pixel of 0 has zero alpha and lets
            // the background through.
            for (int x = 0; x < cut.width(); ++x)
                if ((line[x] | 0xFF000000) == kLogoMask) line[x] = 0;
        }
        logo_ = cut;
    }
    SetBackground(package_.image(kPageBackground));
}

void CVersionPage::paintEvent(QPaintEvent* event) {
    COptionPage::paintEvent(event);
    if (logo_.isNull()) return;
    QWidget* logo = findChild<QWidget*>(QString::number(kLogo));
    // The placeholder's position is mapped at each paint, so the logo follows it when the layout
    // moves. drawImage scales the picture to the 246 by 42 rectangle, whatever its own size.
    const QRect at = logo ? QRect(logo->mapTo(this, QPoint(0, 0)), QSize(246, 42)) : logoAt_;
    QPainter painter(this);
    painter.drawImage(at, logo_);
}

// The general page's logic.

void CGeneralSettings::Load() {
    // States 1 and 2 mean that single sign-on can be switched, and 2 that it is on. Any other
    // state leaves it both unavailable and off.
    const uint32_t sso = context_.api.GetSSOState();
    ssoAvailable_ = sso == 1 || sso == 2;
    loaded_.sso = sso == 2;
    // This flag and the notifier value below are stored as negatives: a set bit means no offer,
    // and a missing or zero disable value means the notifier is on.
    loaded_.offer = (context_.showFlags & vdkit::kShowNoFirstProfile) == 0;
    const std::optional<uint32_t> disabled = context_.api.ReadDisableNotifier();
    loaded_.notifier = !disabled || *disabled == 0;
}

GeneralControls CGeneralSettings::loaded() const {
    GeneralControls at = loaded_;
    at.applyIp = protect_.stored().applyIp != 0;
    return at;
}

// The steps run in order and stop at the first failure, without undoing earlier ones. Each stored
// value is copied to loaded_ at once, so if single sign-on succeeds and the notifier write fails,
// the next Apply skips the former and tries the latter again.
bool CGeneralSettings::Apply(const GeneralControls& shown) {
    const GeneralControls at = loaded();
    if (shown == at) return true;
    if (ssoAvailable_ && shown.sso != at.sso) {
        // Here 0 means failure, whereas WriteDisableNotifier and ApplyIpSetting below report
        // failure with a nonzero result.
        if (context_.api.EnableSSO(shown.sso ? 1 : 0) == 0) return false;
        loaded_.sso = shown.sso;
    }
    if (shown.offer != at.offer) {
        if (shown.offer) context_.showFlags &= ~uint32_t(vdkit::kShowNoFirstProfile);
        else context_.showFlags |= vdkit::kShowNoFirstProfile;
        loaded_.offer = shown.offer;
    }
    if (shown.notifier != at.notifier) {
        if (context_.api.WriteDisableNotifier(shown.notifier ? 0 : 1) != 0) {
            context_.box.show(context_.strings.text(kMsgNotifierNotStored),
                              vdkit::mb::kOk | vdkit::mb::kIconExclamation);
            return false;
        }
        loaded_.notifier = shown.notifier;
    }
    if (shown.applyIp != at.applyIp) {
        context_.box.show(context_.strings.text(shown.applyIp ? kMsgApplyIpOn : kMsgApplyIpOff),
                          vdkit::mb::kOk | vdkit::mb::kIconAsterisk);
        // When the protect page's changes cannot be applied, the apply-IP field stays as stored.
        // No update of loaded_ follows, since loaded() takes this value from the protect settings.
        if (applyProtectFirst_ && !applyProtectFirst_()) return false;
        if (protect_.ApplyIpSetting(shown.applyIp ? 1 : 0) != 0) return false;
    }
    return true;
}

// The general page.

CGeneralPage::CGeneralPage(OptionContext& context, CProtectSettings& protect, COptionPage* protectPage, QWidget* parent)
    : COptionPage(parent), settings_(context, protect, [this, protectPage] {
          // The tree is looked up when the callback runs, so the page need not belong to one at
          // construction. Without a protect page or a tree there is nothing to apply, which counts
          // as success.
          return !protectPage || !ownerTree() || ownerTree()->ApplyPage(protectPage);
      }) {}

void CGeneralPage::OnInitDialog() {
    sso_ = control<QAbstractButton>(this, kCheckSso);
    offer_ = control<QAbstractButton>(this, kCheckOffer);
    notifier_ = control<QAbstractButton>(this, kCheckNotifier);
    applyIp_ = control<QAbstractButton>(this, kCheckApplyIp);
    settings_.Load();
    if (sso_ && !settings_.ssoAvailable()) sso_->hide();
    showControls(settings_.loaded());
    // clicked comes from the user and not from setChecked, so filling the boxes does not report a
    // change.
    for (QAbstractButton* b : {sso_, offer_, notifier_, applyIp_})
        if (b) connect(b, &QAbstractButton::clicked, this, [this] { PageNotifyModified(this); });
}

GeneralControls CGeneralPage::read() const {
    // Starting from the loaded values makes a missing box, or an unavailable single sign-on,
    // compare as unchanged.
    GeneralControls c = settings_.loaded();
    if (sso_ && settings_.ssoAvailable()) c.sso = sso_->isChecked();
    if (offer_) c.offer = offer_->isChecked();
    if (notifier_) c.notifier = notifier_->isChecked();
    if (applyIp_) c.applyIp = applyIp_->isChecked();
    return c;
}

void CGeneralPage::showControls(const GeneralControls& shown) {
    if (sso_) sso_->setChecked(settings_.ssoAvailable() && shown.sso);
    if (offer_) offer_->setChecked(shown.offer);
    if (notifier_) notifier_->setChecked(shown.notifier);
    if (applyIp_) applyIp_->setChecked(shown.applyIp);
}

bool CGeneralPage::IsModified() { return IsWindow() && settings_.IsModified(read()); }

bool CGeneralPage::Apply() { return !IsWindow() || settings_.Apply(read()); }

}  // namespace vddialogs
