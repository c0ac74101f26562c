#pragma once
// What the list-mode frame asks of the connection manager: connecting, the profile commands and
// the adapters for the adapter menu. CModelFrameCommands serves them from the network model alone.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/main/list_api.h"

namespace vdmain {

class CNetworkModel;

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
    // The new profile's id, 0 when none was made; existing: -1 when the item has one already.
    virtual uint32_t AddProfileForItem(int index) = 0;
    virtual bool EditProfiles(uint32_t profileId) = 0;
    // True when a deletion was tried.
    virtual bool DeleteProfile(int index) = 0;
    virtual std::vector<AdapterName> GetAdapterNames() = 0;
};

class CModelFrameCommands final : public IFrameCommands {
public:
    explicit CModelFrameCommands(CNetworkModel& model) : model_(model) {}
    bool ConfirmConnect(int index) override;
    bool RequestConnect(int index, bool reconnect) override;
    uint32_t AddProfileForItem(int index) override;
    bool EditProfiles(uint32_t profileId) override;
    bool DeleteProfile(int index) override;
    std::vector<AdapterName> GetAdapterNames() override;

private:
    CNetworkModel& model_;
};

// What the network list asks of the connection manager, from the model: the view filter, the
// confirmation as CanConnect, no profile made; connecting goes to the frame.
class CModelListCommands final : public IListCommands {
public:
    explicit CModelListCommands(CNetworkModel& model) : model_(model) {}
    bool IsShownInView(int index) const override;
    uint32_t ViewMode() const override { return viewMode_; }
    void SetViewMode(uint32_t command) override;
    bool AddProfileForItem(int index, BASICPROFILE_INFO& basic, EAP_INFO& ext) override;
    bool ConfirmConnect(int index, bool alwaysAsk) override;
    void ConnectSelected() override {
        if (connect_) connect_();
    }
    void setConnect(std::function<void()> connect) { connect_ = std::move(connect); }

private:
    CNetworkModel& model_;
    uint32_t viewMode_ = kViewAll;
    std::function<void()> connect_;
};

}  // namespace vdmain
