#pragma once
// Receiving agent messages: WM_COPYDATA with the tag 123 on a bridged window, each record
// checked (parseAgentNotify) before the handler sees it. The platform's windows take
// connections only from processes of this user.
//
// The agent's endpoint is its window of class and title "VeradynRun"; the main program's is
// the window whose handle it publishes in the mapping.
#include <functional>

#include "app/kit/agent_messages.h"
#include "app/kit/window_bridge.h"

namespace vdkit {

inline constexpr const char* kMainWindowClass = "VeradynMain";

// Installs the WM_COPYDATA handler: a record that passes answers TRUE after onNotice ran; a
// refused record answers FALSE and onRefused hears its size; another tag answers FALSE.
void acceptAgentNotices(WindowBridge& bridge, std::function<void(const AgentNotice&)> onNotice,
                        std::function<void(size_t size)> onRefused = {});

// The main program's endpoint: publishes the bridge's window in the mapping.
void publishMainWindow(const platform::ipc::SharedMapping& mapping, const WindowBridge& bridge);

}  // namespace vdkit
