/*
 * Puts incoming window messages through the tag test and record parser before a callback runs, and
 * stores the window handle that senders look up.
 */
#include "app/kit/agent_endpoint.h"

namespace vdkit {

void acceptAgentNotices(WindowBridge& bridge, std::function<void(const AgentNotice&)> onNotice,
                        std::function<void(size_t size)> onRefused) {
    bridge.setHandler(platform::ipc::WM_COPYDATA,
                      [onNotice = std::move(onNotice),
                       onRefused = std::move(onRefused)](const platform::ipc::Message& m) -> int64_t {
                          // The tag is tested first, so foreign data reaches neither callback.
                          if (m.dataTag != kAgentNotifyTag) return 0;
                          const std::optional<AgentNotice> notice = parseAgentNotify(m.data);
                          if (!notice) {
                              if (onRefused) onRefused(m.data.size());
                              return 0;
                          }
                          if (onNotice) onNotice(*notice);
                          return 1;
                      });
}

void publishMainWindow(const platform::ipc::SharedMapping& mapping, const WindowBridge& bridge) {
    // Storing is skipped for a zero handle, which leaves the mapping's earlier value in place.
    if (mapping.valid() && bridge.handle()) mapping.store32(bridge.handle());
}

}  // namespace vdkit
