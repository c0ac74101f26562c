#pragma once
// The options dialog's own pages: the product information and the general settings (single
// sign-on, the first-profile offer, the notifier and applying the profiles' IP settings).
#include <QImage>

#include <cstdint>
#include <functional>

#include "app/dialogs/options_context.h"
#include "app/dialogs/page_tree.h"

class QAbstractButton;

namespace vddialogs {

class CProtectSettings;

class CVersionPage final : public COptionPage {
public:
    enum Id : unsigned { kTemplate = 297, kTitle = 1143, kText = 1332, kIcon = 1171, kLogo = 1137 };
    explicit CVersionPage(const vdkit::ResourcePackage& package, QWidget* parent = nullptr);
    bool IsModified() override { return false; }
    bool Apply() override { return true; }

protected:
    void OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;

private:
    const vdkit::ResourcePackage& package_;
    QImage logo_;
    QRect logoAt_;
};

struct GeneralControls {
    bool sso = false;
    bool offer = false;     // offer to create a first profile at start
    bool notifier = false;  // the agent's notifier popup
    bool applyIp = false;   // apply the profiles' IP settings

    bool operator==(const GeneralControls&) const = default;
};

enum GeneralId : unsigned {
    kGeneralTemplate = 298,
    kCheckSso = 1324,
    kCheckOffer = 1331,
    kCheckNotifier = 1333,
    kCheckApplyIp = 1164,
    kMsgApplyIpOn = 2635,
    kMsgApplyIpOff = 2636,
    kMsgNotifierNotStored = 2637,
};

class CGeneralSettings {
public:
    // applyProtectFirst applies the protect page's own changes before the apply-IP field is stored.
    CGeneralSettings(OptionContext& context, CProtectSettings& protect, std::function<bool()> applyProtectFirst)
        : context_(context), protect_(protect), applyProtectFirst_(std::move(applyProtectFirst)) {}

    void Load();
    bool ssoAvailable() const { return ssoAvailable_; }
    // The values at load (apply-IP: the protect page's stored record).
    GeneralControls loaded() const;
    bool IsModified(const GeneralControls& shown) const { return shown != loaded(); }
    bool Apply(const GeneralControls& shown);

private:
    OptionContext& context_;
    CProtectSettings& protect_;
    std::function<bool()> applyProtectFirst_;
    bool ssoAvailable_ = false;
    GeneralControls loaded_;
};

class CGeneralPage final : public COptionPage {
public:
    CGeneralPage(OptionContext& context, CProtectSettings& protect, COptionPage* protectPage,
                 QWidget* parent = nullptr);
    bool IsModified() override;
    bool Apply() override;
    CGeneralSettings& settings() { return settings_; }

protected:
    void OnInitDialog() override;

private:
    GeneralControls read() const;
    void showControls(const GeneralControls& shown);

    CGeneralSettings settings_;
    QAbstractButton* sso_ = nullptr;
    QAbstractButton* offer_ = nullptr;
    QAbstractButton* notifier_ = nullptr;
    QAbstractButton* applyIp_ = nullptr;
};

}  // namespace vddialogs
