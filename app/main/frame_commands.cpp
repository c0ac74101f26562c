#include "app/main/frame_commands.h"

#include "app/main/network_model.h"
#include "platform/text/text.h"

namespace vdmain {

bool CModelFrameCommands::ConfirmConnect(int index) { return model_.CanConnect(index); }

bool CModelFrameCommands::RequestConnect(int index, bool reconnect) {
    const NETWORK_ITEM item = model_.GetItem(index);
    if (!item.profile) return false;
    const BASICPROFILE_INFO profile = *item.profile;
    return reconnect ? model_.ReConnect(profile) : model_.Connect(profile);
}

uint32_t CModelFrameCommands::AddProfileForItem(int /*index*/) { return 0; }

bool CModelFrameCommands::EditProfiles(uint32_t /*profileId*/) { return false; }

bool CModelFrameCommands::DeleteProfile(int /*index*/) { return false; }

std::vector<AdapterName> CModelFrameCommands::GetAdapterNames() {
    const ADAPTER_ID id = model_.GetAdapterId();
    if (id.name[0] == '\0') return {};
    const std::string name(platform::fieldText(id.name));
    return {{name, name}};
}

bool CModelListCommands::IsShownInView(int index) const {
    if (index < 0 || index >= model_.GetItemCount()) return false;
    const NETWORK_ITEM item = model_.GetItem(index);
    if (viewMode_ == kViewProfiles) return item.profile != nullptr;
    if (viewMode_ == kViewInRange) return item.scan != nullptr;
    return true;
}

void CModelListCommands::SetViewMode(uint32_t command) {
    if (command >= kViewAll && command <= kViewInRange) viewMode_ = command;
}

bool CModelListCommands::AddProfileForItem(int /*index*/, BASICPROFILE_INFO& /*basic*/, EAP_INFO& /*ext*/) {
    return false;
}

bool CModelListCommands::ConfirmConnect(int index, bool /*alwaysAsk*/) { return model_.CanConnect(index); }

}  // namespace vdmain
