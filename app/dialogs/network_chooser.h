#pragma once
// The network chooser of the first profile: a network in range that has no profile yet, or a
// blank profile; then the profile is made (at once for an open network, else by the wizard) and
// connected. Also the first-profile offer of the program's start that runs it.
#include <QString>

#include <cstdint>
#include <span>
#include <vector>

#include "app/dialogs/dialog_help.h"
#include "app/main/connection_manager.h"
#include "app/main/network_model.h"
#include "app/main/small_controls.h"

class QComboBox;
class QRadioButton;

namespace vdkit {
class ResourcePackage;
}
namespace vdmain {
class CBusyLock;
}

namespace vddialogs {

using vdmain::IMessageBox;
using vdmain::IStrings;

struct ChooserEntry {
    int item;  // index of the item in the network model
    QString ssid;
    uint32_t adhoc;
};

// The items with a scan entry and no profile, in model order.
std::vector<ChooserEntry> chooserEntries(std::span<const vdmain::NETWORK_ITEM> items);

// The connection manager's steps of making a profile for a network.
class INewProfileMaker {
public:
    virtual ~INewProfileMaker() = default;
    virtual bool ConfirmCreateProfile(int index) = 0;
    virtual bool CreateProfileAuto(int index, BASICPROFILE_INFO& basic, EAP_INFO& ext) = 0;
    virtual bool RequestConnect(const BASICPROFILE_INFO& profile, bool reconnect) = 0;
};

class CManagerProfileMaker final : public INewProfileMaker {
public:
    explicit CManagerProfileMaker(vdmain::CConnectionManager& manager) : manager_(manager) {}
    bool ConfirmCreateProfile(int index) override { return manager_.ConfirmCreateProfile(index); }
    bool CreateProfileAuto(int index, BASICPROFILE_INFO& basic, EAP_INFO& ext) override {
        return manager_.CreateProfileAuto(index, basic, ext);
    }
    bool RequestConnect(const BASICPROFILE_INFO& profile, bool reconnect) override {
        return manager_.RequestConnect(profile, reconnect);
    }

private:
    vdmain::CConnectionManager& manager_;
};

// Makes the profile of model item index (-1: a blank one, always by the wizard) and asks for the
// connection; the new profile's id, 0 when none was made or the connection did not start.
uint32_t CreateProfileFromNetwork(INewProfileMaker& maker, vdmain::IProfileWizard& wizard, bool administrator,
                                  int index);

class CSelectNetworkDlg : public vdmain::CSettingPage {
public:
    static constexpr unsigned kTemplate = 453, kList = 1097, kIcon = 1104, kLabel = 1105, kFromList = 1328,
                              kBlank = 1327, kYes = 6, kNo = 7;

    CSelectNetworkDlg(const vdkit::ResourcePackage& resources, const IStrings& strings, IMessageBox& box,
                      std::vector<ChooserEntry> entries, QWidget* parent = nullptr, ContextHelp help = {});

    // Runs the dialog (only the question of a blank profile when no network is listed): true with
    // the chosen item's index, -1 for a blank profile, when it ended with Yes.
    bool Run(int& index);

    bool hasEntries() const { return !entries_.empty(); }
    // Without entries: asks whether to start from a blank profile.
    bool askBlankProfile();
    // The index Yes hands back.
    int chosenIndex() const;

    QComboBox* list() const { return list_; }
    QRadioButton* fromListRadio() const { return fromList_; }
    QRadioButton* blankRadio() const { return blank_; }

private:
    void enableList();

    const IStrings& strings_;
    IMessageBox& box_;
    std::vector<ChooserEntry> entries_;
    vdmain::CIconGroupList icons_;
    QComboBox* list_ = nullptr;
    QRadioButton* fromList_ = nullptr;
    QRadioButton* blank_ = nullptr;
    int chosen_ = -1;
};

// What the first-profile offer asks of the program.
class IFirstProfileHost {
public:
    virtual ~IFirstProfileHost() = default;
    virtual bool IsRestricted(uint32_t kind) const = 0;
    virtual vdmain::AdaptorStatus Status() const = 0;
    // The chooser; false when it was cancelled.
    virtual bool ChooseNetwork(int& index) = 0;
    virtual uint32_t CreateProfile(int index) = 0;
    virtual void RefreshViews() = 0;  // rebuilds the views, which refreshes the model
    virtual int FindItemByProfileId(uint32_t id) const = 0;
    virtual bool HasScan(int index) const = 0;
    virtual void StartConnect(int index) = 0;  // the connect thread's wait for the link
};

// Offers the first profile: nothing while editing is restricted or the radio is not usable;
// else chooser and creation inside a busy section. The model item that carries the new profile,
// -1 when there is none or switching networks is restricted.
int CreateFirstProfile(IFirstProfileHost& host, vdmain::CBusyLock& busy);
// The list mode's offer: the new profile's network is connected when it is in range.
void OfferFirstProfile(IFirstProfileHost& host, vdmain::CBusyLock& busy);

}  // namespace vddialogs
