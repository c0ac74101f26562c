#pragma once
// What the list-mode frame asks of the connection manager: connecting, the profile commands and
// the adapters for the adapter menu. CManagerFrameCommands and CManagerListCommands carry them
// to CConnectionManager, turning the frame's list indexes into the manager's arguments.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/main/list_api.h"

namespace vdmain {

class CConnectionManager;
class CNetworkModel;
class ConnectReporter;

struct AdapterName {
    std::string name;         // braced GUID
    std::string description;  // shown in the menu
};

class IFrameCommands {
public:
    virtual ~IFrameCommands() = default;
    // CanConnect and the confirmation; false: nothing is done.
    virtual bool ConfirmConnect(int index) = 0;
    // Starts the activation of the item's profile; true when a wait should follow.
    virtual bool RequestConnect(int index, bool reconnect) = 0;
    // Makes and stores a profile for the item (-1: a blank one); false when none was made.
    virtual bool AddProfileForItem(int index, BASICPROFILE_INFO& basic, EAP_INFO& ext) = 0;
    virtual bool EditProfiles(uint32_t profileId) = 0;
    // True when a deletion was tried.
    virtual bool DeleteProfile(int index) = 0;
    virtual std::vector<AdapterName> GetAdapterNames() = 0;
    // Waits for the link on the connect thread and reports its end.
    virtual ConnectReporter& reporter() = 0;
};

class CManagerFrameCommands final : public IFrameCommands {
public:
    CManagerFrameCommands(CConnectionManager& manager, CNetworkModel& model) : manager_(manager), model_(model) {}
    bool ConfirmConnect(int index) override;
    bool RequestConnect(int index, bool reconnect) override;
    bool AddProfileForItem(int index, BASICPROFILE_INFO& basic, EAP_INFO& ext) override;
    bool EditProfiles(uint32_t profileId) override;
    bool DeleteProfile(int index) override;
    std::vector<AdapterName> GetAdapterNames() override;
    ConnectReporter& reporter() override;

private:
    CConnectionManager& manager_;
    CNetworkModel& model_;
};

// What the network list asks of the connection manager; connecting the selection goes to the frame.
class CManagerListCommands final : public IListCommands {
public:
    explicit CManagerListCommands(CConnectionManager& manager) : manager_(manager) {}
    bool IsShownInView(int index) const override;
    uint32_t ViewMode() const override;
    void SetViewMode(uint32_t command) override;
    bool AddProfileForItem(int index, BASICPROFILE_INFO& basic, EAP_INFO& ext) override;
    bool ConfirmConnect(int index, bool alwaysAsk) override;
    void ConnectSelected() override {
        if (connect_) connect_();
    }
    void setConnect(std::function<void()> connect) { connect_ = std::move(connect); }

private:
    CConnectionManager& manager_;
    std::function<void()> connect_;
};

}  // namespace vdmain
