// The other process of the kit's two-process tests.
//   kit_peer send CLASS TAG HEX              WM_COPYDATA of the bytes to the window of CLASS; prints the answer
//   kit_peer notify-agent CODE ADAPTER VALUE [HEX]   notifyAgent; exits with 0 or 3
//   kit_peer sync-to-main CODE ADAPTER VALUE sendSyncToMain; exits 0 or 3
//   kit_peer resume-to-main                  postResumeToMain; exits 0 or 3
//   kit_peer second-main                     starts as the main program: 10 when it is the first,
//                                            0 when it raised the running one, 11 when it found none
//   kit_peer echo-agent                      runs an agent window that answers every record by
//                                            sending code 6 to the main program, until stdin closes
//   kit_peer hold NAME                       owns the instance mutex NAME, prints "held", waits for stdin to close
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/kit/agent_messages.h"
#include "app/kit/single_instance.h"

namespace {

std::vector<uint8_t> fromHex(const std::string& text) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < text.size(); i += 2) out.push_back(uint8_t(std::stoul(text.substr(i, 2), nullptr, 16)));
    return out;
}

uint32_t number(const char* text) { return uint32_t(std::strtoul(text, nullptr, 0)); }

}  // namespace

int main(int argc, char** argv) {
    namespace ipc = platform::ipc;
    const std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() == 4 && a[0] == "send") {
        const uint32_t window = ipc::findWindow(a[1]);
        int64_t answer = -1;
        const std::vector<uint8_t> bytes = fromHex(a[3]);
        if (!window || ipc::sendCopyData(window, 0, std::stoull(a[2]), bytes, &answer)) return 3;
        std::printf("%lld\n", static_cast<long long>(answer));
        return 0;
    }
    if ((a.size() == 4 || a.size() == 5) && a[0] == "notify-agent") {
        const std::vector<uint8_t> extra = a.size() == 5 ? fromHex(a[4]) : std::vector<uint8_t>{};
        return vdkit::notifyAgent(number(a[1].c_str()), a[2], number(a[3].c_str()), extra) ? 3 : 0;
    }
    ipc::SharedMapping mapping;
    vdkit::openMainWindowMapping(mapping);
    if (a.size() == 4 && a[0] == "sync-to-main") {
        const std::vector<uint8_t> bytes = vdkit::buildAgentNotify(number(a[1].c_str()), a[2], number(a[3].c_str()));
        vdkit::AGENT_NOTIFY record{};
        std::copy(bytes.begin(), bytes.end(), reinterpret_cast<uint8_t*>(&record));
        return vdkit::sendSyncToMain(mapping, record) ? 3 : 0;
    }
    if (a.size() == 1 && a[0] == "resume-to-main") return vdkit::postResumeToMain(mapping) ? 3 : 0;
    if (a.size() == 1 && a[0] == "second-main") {
        vdkit::SingleInstance instance;
        bool first = false;
        if (instance.acquire(vdkit::kMainInstanceMutex, first)) return 4;
        if (first) return 10;
        return vdkit::raiseRunningMain(mapping) ? 11 : 0;
    }
    if (a.size() == 2 && a[0] == "hold") {
        vdkit::SingleInstance instance;
        bool first = false;
        if (instance.acquire(a[1], first) || !first) return 5;
        std::printf("held\n");
        std::fflush(stdout);
        char c;
        while (::read(0, &c, 1) > 0) {
        }
        return 0;
    }
    if (a.size() == 1 && a[0] == "echo-agent") {
        ipc::MessageQueue queue;
        uint32_t window = 0;
        const auto proc = [&](const ipc::Message& m) -> int64_t {
            const std::optional<vdkit::AgentNotice> n = vdkit::parseAgentNotify(m.data);
            if (m.message != ipc::WM_COPYDATA || !n) return 0;
            vdkit::AGENT_NOTIFY answer = n->head;
            answer.code = vdkit::SYNCMSG_UPDATE_INFO;
            answer.value = 0;
            return vdkit::sendSyncToMain(mapping, answer) == 0 ? 1 : 0;
        };
        if (queue.status() || queue.createWindow(vdkit::kAgentWindowClass, vdkit::kAgentWindowClass, proc, window))
            return 6;
        std::printf("ready\n");
        std::fflush(stdout);
        for (;;) {
            pollfd fds[2] = {{queue.fd(), POLLIN, 0}, {0, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) continue;
            if (fds[0].revents) queue.dispatch();
            if (fds[1].revents) {
                char c;
                if (::read(0, &c, 1) <= 0) return 0;
            }
        }
    }
    std::fprintf(stderr, "kit_peer: bad arguments\n");
    return 2;
}
