/*
 * Finds the networks in range that have no profile, lets the user pick one or a blank profile, and
 * turns the choice into a profile with a connection request. OfferFirstProfile runs
 * CreateFirstProfile, which reaches the chooser and the creation through its host and then looks
 * the new profile up in the refreshed model. A choice travels as an index into the network model,
 * with -1 for a blank profile, while the created profile travels as its id, with 0 for failure.
 */
#include "app/dialogs/network_chooser.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>

#include "app/kit/bitmap_button.h"
#include "app/kit/resource_package.h"
#include "app/main/busy_section.h"
#include "platform/text/text.h"

namespace vddialogs {

namespace {

namespace mb = vdmain::mb;

constexpr uint32_t kAskBlankProfile = 2660;
constexpr unsigned kButtonStrip = 233, kBackground = 277, kProfileIcons = 5301, kNetworkIcons = 5501;
constexpr uint32_t kLabelText = 0x808000, kLabelLine = 0xAABF55;

}  // namespace

std::vector<ChooserEntry> chooserEntries(std::span<const vdmain::NETWORK_ITEM> items) {
    using vdmain::NETWORK_ITEM;
    std::vector<ChooserEntry> entries;
    for (size_t i = 0; i < items.size(); ++i) {
        const NETWORK_ITEM& item = items[i];
        if (!item.Test(NETWORK_ITEM::kHasScan) || item.Test(NETWORK_ITEM::kHasProfile)) continue;
        const std::string_view ssid = platform::fieldText(item.scan->ssid);
        // The entry keeps the model index, because skipped items make the list rows differ from
        // it: if items 1 and 3 of four qualify, rows 0 and 1 carry 1 and 3.
        entries.push_back({int(i), QString::fromUtf8(ssid.data(), qsizetype(ssid.size())), item.scan->adhoc});
    }
    return entries;
}

uint32_t CreateProfileFromNetwork(INewProfileMaker& maker, vdmain::IProfileWizard& wizard, bool administrator,
                                  int index) {
    // A refusal here ends the call before anything is created.
    if (!maker.ConfirmCreateProfile(index)) return 0;
    BASICPROFILE_INFO basic{};
    EAP_INFO ext{};
    // A negative index must be tested first, so that the automatic way is not asked about a
    // network that does not exist. When that way fails, the wizard's result replaces basic as a
    // whole.
    if (index < 0 || !maker.CreateProfileAuto(index, basic, ext)) {
        const std::optional<BASICPROFILE_INFO> made = wizard.Run(index, administrator);
        if (!made) return 0;
        basic = *made;
    }
    // A result of 0 here means that the connection request failed, not that the profile is
    // missing.
    return maker.RequestConnect(basic, false) ? basic.profileId : 0;
}

CSelectNetworkDlg::CSelectNetworkDlg(const vdkit::ResourcePackage& resources, const IStrings& strings, IMessageBox& box,
                                     std::vector<ChooserEntry> entries, QWidget* parent, ContextHelp help)
    : CSettingPage(parent), strings_(strings), box_(box), entries_(std::move(entries)) {
    new CDialogHelp(this, kTemplate, std::move(help));
    const vdkit::WidgetFactory controls = [&resources](const QString&, const QString& name,
                                                       QWidget* parent) -> QWidget* {
        // A name that is not a number gives 0, which matches none of the ids below.
        const unsigned id = name.toUInt();
        if (id == kYes || id == kNo) {
            auto* button = new vdkit::CBitmapButtonEx(resources, kButtonStrip, QSize(99, 22), vdkit::kMaskColour,
                                                      vdkit::CBitmapButtonEx::Caption::Smooth, parent);
            button->setTextStyle(true, std::nullopt, -1);
            return button;
        }
        if (id == kLabel) return new vdmain::CSmoothLabel(parent, kLabelText, kLabelLine, false, -1);
        return nullptr;
    };
    resources.loadDialog(kTemplate, this, controls);
    // findChild gives null for a control the template lacks, so the later uses of these three
    // pointers test them.
    list_ = findChild<QComboBox*>(QString::number(kList));
    fromList_ = findChild<QRadioButton*>(QString::number(kFromList));
    blank_ = findChild<QRadioButton*>(QString::number(kBlank));

    icons_.LoadGroups(resources, kProfileIcons, kNetworkIcons);
    if (list_) {
        list_->setIconSize(QSize(16, 16));
        for (const ChooserEntry& entry : entries_) {
            const QIcon icon = icons_.icon(icons_.GetIndex(1, entry.adhoc != 0 ? 1 : 0));
            // The model index goes along as the row's data, and chosenIndex() reads it back from
            // there.
            list_->addItem(icon, entry.ssid, entry.item);
        }
        if (list_->count() > 0) list_->setCurrentIndex(0);
    }
    if (fromList_) {
        // Checked before the signal is connected, so the handler does not run yet; enableList()
        // below sets the first state.
        fromList_->setChecked(true);
        connect(fromList_, &QRadioButton::toggled, this, [this] { enableList(); });
    }
    if (blank_) connect(blank_, &QRadioButton::toggled, this, [this] { enableList(); });
    enableList();

    if (auto* yes = findChild<QAbstractButton*>(QString::number(kYes))) {
        connect(yes, &QAbstractButton::clicked, this, [this] {
            // The choice is stored before done() ends exec(), and Run() reads it from chosen_
            // afterwards.
            chosen_ = chosenIndex();
            done(int(kYes));
        });
    }
    if (auto* no = findChild<QAbstractButton*>(QString::number(kNo)))
        connect(no, &QAbstractButton::clicked, this, [this] { done(int(kNo)); });

    SetBackground(resources.image(kBackground));
    if (auto* icon = findChild<QLabel*>(QString::number(kIcon)))
        icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
}

void CSelectNetworkDlg::enableList() {
    if (list_) list_->setEnabled(!blank_ || !blank_->isChecked());
}

int CSelectNetworkDlg::chosenIndex() const {
    // The blank radio wins over the list, which keeps its current row while disabled. Otherwise a
    // selected row gives its model index, so row 1 holding item 3 answers 3.
    if (blank_ && blank_->isChecked()) return -1;
    if (!list_ || list_->currentIndex() < 0) return -1;
    return list_->currentData().toInt();
}

bool CSelectNetworkDlg::askBlankProfile() {
    return box_.show(strings_.text(kAskBlankProfile), mb::kYesNo | mb::kIconQuestion) == mb::kIdYes;
}

bool CSelectNetworkDlg::Run(int& index) {
    if (!hasEntries()) {
        // Set before the question, so index is -1 even when the answer is No. When the dialog
        // below is cancelled, index stays as the caller passed it.
        index = -1;
        return askBlankProfile();
    }
    // The buttons end the dialog with their own ids, so a plain reject, which gives 0, counts as a
    // cancel like No.
    if (exec() != int(kYes)) return false;
    index = chosen_;
    return true;
}

int CreateFirstProfile(IFirstProfileHost& host, vdmain::CBusyLock& busy) {
    using vdmain::AdaptorStatus;
    using vdmain::CNetworkModel;
    if (host.IsRestricted(CNetworkModel::kRestrictEditing)) return -1;
    const AdaptorStatus status = host.Status();
    if (status != AdaptorStatus::LinkOff && status != AdaptorStatus::LinkOn) return -1;
    uint32_t profileId = 0;
    {
        // The section lives for this block alone: the refresh and lookup below run after it, and a
        // cancelled chooser leaves it too.
        vdmain::CBusySection section(busy);
        int index = -1;
        if (!host.ChooseNetwork(index)) return -1;
        profileId = host.CreateProfile(index);
    }
    if (profileId == 0) return -1;
    // The refresh must come before the lookup, as the new profile's item is searched in the
    // refreshed model.
    host.RefreshViews();
    const int item = host.FindItemByProfileId(profileId);
    // With switching restricted the profile stays made; -1 just keeps the caller from connecting.
    if (item < 0 || host.IsRestricted(CNetworkModel::kRestrictSwitching)) return -1;
    return item;
}

void OfferFirstProfile(IFirstProfileHost& host, vdmain::CBusyLock& busy) {
    const int item = CreateFirstProfile(host, busy);
    if (item < 0) return;
    if (host.HasScan(item)) host.StartConnect(item);
    else host.RefreshViews();
}

}  // namespace vddialogs
