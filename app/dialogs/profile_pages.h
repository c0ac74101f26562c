#pragma once
// The profile manager's pages: the look they share and the general, network name, IP settings
// and root pages. A page holds no copy of a profile: it loads from the manager's records and
// writes its fields back into them as it validates.
#include <cstdint>

#include "app/dialogs/profile_book.h"
#include "app/dialogs/profile_page_rules.h"
#include "app/dialogs/security_api.h"
#include "app/kit/resource_package.h"
#include "app/main/small_controls.h"

class QAbstractButton;
class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vddialogs {

class CIpAddressCtrlEx;
class CStateImageListCtrl;

// What every page works with.
struct ProfilePageEnv {
    const vdkit::ResourcePackage& resources;
    const SecurityContext& context;
    IProfilePageHost& host;
    const vdmain::CBitmapGroupList& symbols;  // the profile symbols the general page offers
};

// The base of the profile pages: the page's layout from the package, the shared background,
// and Esc and Enter left to the dialog that holds the page.
class CProfilePage : public vdmain::CSettingPage {
public:
    CProfilePage(const ProfilePageEnv& env, unsigned dialogId, QWidget* parent,
                 const vdkit::WidgetFactory& factory = {});
    QWidget* control(unsigned id) const;
    template <class T>
    T* find(unsigned id) const {
        return findChild<T*>(QString::number(id));
    }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Shows the message; false.
    bool fail(uint32_t message) const;
    CProfileBook& book() const { return env_.host.book(); }
    void onClicked(unsigned id, const std::function<void()>& handler);
    void setShown(unsigned id, bool shown);
    void setEnabled(unsigned id, bool enabled);
    bool checked(unsigned id) const;
    void setChecked(unsigned id, bool on);
    QString text(unsigned id) const;
    void setText(unsigned id, const QString& text);

    const ProfilePageEnv& env_;
};

// The look of the profile and wizard pages: the package's pattern tiled under the page and,
// where the pattern exists, the pages' text colour over it.
void setPageLook(vdmain::CSettingPage& page, const vdkit::ResourcePackage& resources, unsigned pattern);
// Esc and Enter belong to the dialog that holds a page: true (and the key passed on) for those.
bool leaveKeyToHolder(QKeyEvent* event);

// The profile symbols of the package (bitmaps 5001 onwards, four images a symbol); without them,
// the profile icons 5301 onwards stand in, one symbol each.
void loadProfileSymbols(const vdkit::ResourcePackage& resources, vdmain::CBitmapGroupList& symbols);

// Limits an edit to a number of bytes of its stored text.
void limitBytes(QLineEdit* edit, int bytes);
// The text of an edit as its record stores it.
std::string recordText(const QString& text);

class CProfileGeneralPage : public CProfilePage {
public:
    enum : unsigned {
        kDialog = 163,
        kName = 1047,
        kIcons = 1064,
        kAutomatic = 1046,
        kShared = 1208,
        kLocal = 1209,
        kRemove = 1045
    };
    CProfileGeneralPage(const ProfilePageEnv& env, QWidget* parent = nullptr);
    void Load(uint32_t id);
    bool Save(uint32_t id);
    GeneralForm form() const;
    CStateImageListCtrl* icons() const { return icons_; }

    void OnRemove();
    void OnShared();

private:
    uint32_t id_ = 0;
    CStateImageListCtrl* icons_ = nullptr;
};

class CSsidPage : public CProfilePage {
public:
    enum : unsigned { kDialog = 164, kType = 1053, kSsid = 1040 };
    CSsidPage(const ProfilePageEnv& env, QWidget* parent = nullptr);
    void Show(uint32_t id);
    bool Validate(uint32_t id);
};

class CIpSettingsPage : public CProfilePage {
public:
    enum : unsigned {
        kDialog = 165,
        kAddress = 1052,
        kMask = 1050,
        kGateway = 1049,
        kDns1 = 1055,
        kDns2 = 1054,
        kWins1 = 1057,
        kWins2 = 1056,
        kDhcp = 1058,
        kDnsAuto = 1175,
        kWinsAuto = 1176
    };
    CIpSettingsPage(const ProfilePageEnv& env, QWidget* parent = nullptr);
    void Load(const IP_INFO& ip);
    bool Save(IP_INFO& ip);
    IpForm form() const;
    CIpAddressCtrlEx* address(unsigned id) const;

    void OnDhcp();
    void OnDnsAuto();
    void OnWinsAuto();

private:
    void showField(unsigned id, const IpField& value);
    // The field and the label before it.
    void enableField(unsigned id, bool on);
    void enableServers(unsigned first, unsigned second, bool on);
};

class CProfileRootPage : public CProfilePage {
public:
    enum : unsigned { kDialog = 397, kCaption = 1259, kImport = 1183, kExport = 1046 };
    CProfileRootPage(const ProfilePageEnv& env, QWidget* parent = nullptr);
    void ShowRoot(uint32_t group);
    uint32_t group() const { return group_; }

    void OnExport();
    void OnImport();

private:
    // The manager's current page validated and both lists written to the work copy.
    bool prepare();
    uint32_t group_ = 0;
};

}  // namespace vddialogs
