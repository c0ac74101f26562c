#pragma once
// The profile manager's security pages: authentication and encryption with the pre-shared key,
// the four WEP keys, and the EAP type with its settings sheet. The security page loads the other
// two with its profile and makes them validate when the user leaves it for anything else.
#include <cstdint>

#include "app/dialogs/eap_pages.h"
#include "app/dialogs/profile_pages.h"
#include "app/dialogs/security_page_rules.h"

class QButtonGroup;

namespace vdmain {
class CSecretEdit;
}

namespace vddialogs {

class CItemDataCombo;

class CWepKeyPage : public CProfilePage {
public:
    enum : unsigned { kDialog = 168, kFirstRadio = 1281, kFirstKey = 1285, kFirstKind = 1289 };
    CWepKeyPage(const ProfilePageEnv& env, QWidget* parent = nullptr);
    void Load(uint32_t id);
    // next: the page the user goes to within the same profile, else 0.
    bool Validate(uint32_t id, uint32_t next);
    WepForm form() const;
    vdmain::CSecretEdit* key(int slot) const;
    int defaultKey() const { return default_; }
    uint32_t lengthLimit() const { return limit_; }

    void OnKeyChange(int slot);

private:
    void setDefault(int slot);

    QButtonGroup* radios_ = nullptr;
    int default_ = kNoDefaultKey;
    uint32_t limit_ = 26;
};

class CProfileEapPage : public CProfilePage {
public:
    enum : unsigned { kDialog = 167, kType = 1067, kMachine = 1046, kGuest = 1048, kSettings = 1071 };
    // chooseCertificate and the rest: as the EAP pages take them; empty runs the real dialogs.
    CProfileEapPage(const ProfilePageEnv& env, QWidget* parent = nullptr);
    void Load(uint32_t id);
    bool Validate(uint32_t id, uint32_t next);
    CItemDataCombo* types() const { return types_; }
    // Runs the EAP sheet; tests replace it (answers the sheet's result).
    std::function<int(CEapSettings& model, uint32_t type)> editEap;

    void OnSettings();
    void UpdateVisibility();

private:
    bool selectedType(uint32_t& type) const;
    CEapSettings model(uint32_t id) const;

    CItemDataCombo* types_ = nullptr;
    uint32_t id_ = 0;
    EapPageEnv eapEnv_;
};

class CSecurityPage : public CProfilePage {
public:
    enum : unsigned {
        kDialog = 166,
        k8021x = 1066,
        kAuthentication = 1065,
        kEncryption = 1042,
        kKey = 1068,
        kKeyCaption = 1171,
        kKeyHint = 1172
    };
    CSecurityPage(const ProfilePageEnv& env, CWepKeyPage& wep, CProfileEapPage& eap, QWidget* parent = nullptr);
    void Show(uint32_t id);
    bool Validate(uint32_t id, uint32_t next);
    CItemDataCombo* authentications() const { return auth_; }
    CItemDataCombo* encryptions() const { return enc_; }
    vdmain::CSecretEdit* networkKey() const { return key_; }

    void OnAuthenticationChange();
    void OnEncryptionChange();
    void On8021x();

private:
    bool keyShown(uint32_t authentication) const;
    void showKey(uint32_t authentication);
    bool adhoc() const;

    CWepKeyPage& wep_;
    CProfileEapPage& eap_;
    CItemDataCombo* auth_ = nullptr;
    CItemDataCombo* enc_ = nullptr;
    vdmain::CSecretEdit* key_ = nullptr;
    uint32_t id_ = 0;
    uint32_t previousFamily_ = 0;
};

}  // namespace vddialogs
