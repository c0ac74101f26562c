#pragma once
// The settings dialogs as the main program runs them: the options dialog from its command and
// the password prompt at start, each inside a busy section, with the program's pass state.
#include <memory>

#include "app/main/settings_dialogs.h"

namespace vddialogs {

std::unique_ptr<vdmain::ISettingsDialogs> makeSettingsDialogs(const vdmain::SettingsDialogParts& parts);

}  // namespace vddialogs
