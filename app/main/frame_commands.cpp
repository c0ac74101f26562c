/*
 * Forwards requests from the frame and the network list to the connection manager, with small
 * checks and conversions on the way. The frame's side also asks the network model about the item
 * behind a list index. Connecting takes two calls: ConfirmConnect, then RequestConnect once it has
 * returned true.
 */
#include "app/main/frame_commands.h"

#include "app/main/connection_manager.h"
#include "app/main/network_model.h"
#include "platform/text/text.h"

namespace vdmain {

bool CManagerFrameCommands::ConfirmConnect(int index) {
    // The model is asked first, so no confirmation appears for an item that cannot be connected.
    return model_.CanConnect(index) && manager_.ConfirmConnect(index, false);
}

bool CManagerFrameCommands::RequestConnect(int index, bool reconnect) {
    const NETWORK_ITEM item = model_.GetItem(index);
    if (!item.profile) return false;
    const BASICPROFILE_INFO profile = *item.profile;  // the item may change while the request runs
    return manager_.RequestConnect(profile, reconnect);
}

bool CManagerFrameCommands::AddProfileForItem(int index, BASICPROFILE_INFO& basic, EAP_INFO& ext) {
    return manager_.AddProfileForItem(index, basic, ext);
}

bool CManagerFrameCommands::EditProfiles(uint32_t profileId) { return manager_.EditProfiles(profileId); }

bool CManagerFrameCommands::DeleteProfile(int index) { return manager_.DeleteProfile(index).tried(); }

std::vector<AdapterName> CManagerFrameCommands::GetAdapterNames() {
    std::vector<std::string> descriptions;
    manager_.GetAdapterNames(descriptions);
    std::vector<AdapterName> out;
    for (size_t i = 0; i < descriptions.size(); ++i) {
        const ADAPTER_ENTRY* adapter = manager_.GetAdapter(i);
        // Descriptions and adapters are paired by position; a null adapter ends the list and keeps
        // the pairs already made.
        if (!adapter) break;
        out.push_back({std::string(platform::fieldText(adapter->name)), std::move(descriptions[i])});
    }
    return out;
}

ConnectReporter& CManagerFrameCommands::reporter() { return manager_; }

bool CManagerListCommands::IsShownInView(int index) const { return manager_.IsShownInView(index); }

uint32_t CManagerListCommands::ViewMode() const { return manager_.ViewMode(); }

void CManagerListCommands::SetViewMode(uint32_t command) {
    // A command outside the view range is dropped and the present mode stays.
    if (command >= kViewAll && command <= kViewInRange) manager_.SetViewMode(command);
}

bool CManagerListCommands::AddProfileForItem(int index, BASICPROFILE_INFO& basic, EAP_INFO& ext) {
    return manager_.AddProfileForItem(index, basic, ext);
}

bool CManagerListCommands::ConfirmConnect(int index, bool alwaysAsk) {
    return manager_.ConfirmConnect(index, alwaysAsk);
}

}  // namespace vdmain
