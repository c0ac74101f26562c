// vdsim: makes a simulated machine and changes its world while programs run on it.
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "default_hardware.h"
#include "platform/core/error.h"
#include "platform/device/guid.h"
#include "platform/registry/registry.h"
#include "platform/service/service.h"
#include "platform/text/text.h"
#include "sim/machine/air.h"
#include "sim/machine/json.h"
#include "sim/machine/machine.h"
#include "sim/service/preferred_store.h"
#include "sim/vdsim/vdsim.h"
#include "sim/wzc/preferred_lists.h"
#include "sim/wzc/records.h"

namespace {

// Printed on stderr by usage(). The branches of command() test the number of arguments along with
// the name, so a command such as remove-network without its BSSID falls past its branch and is not
// run. Keep this text in step with those branches and with the options that init() takes.
constexpr const char* kUsage =
    "usage: vdsim init FOLDER [--hardware FILE] [--stand-ins FOLDER] [--user USER]...\n"
    "       vdsim [--machine FOLDER] COMMAND ...\n"
    "commands that change the world of a running machine:\n"
    "  add-network JSON                    add a network (replacing one of the same BSSID)\n"
    "  move-network BSSID [--signal DBM] [--channel N]\n"
    "  remove-network BSSID\n"
    "  switch ADAPTER on|off               the adapter's hardware radio switch\n"
    "  remove-adapter ADAPTER              unplug it\n"
    "  restore-adapter ADAPTER             plug it back in\n"
    "  not-ready ADAPTER COUNT             the next COUNT opens fail as not ready (-1: all)\n"
    "  logon                               a user logged on: the maker's service asks for a renewal\n"
    "  add-user USER                       make the user's own areas (its registry hive, its\n"
    "                                      folders), as init --user does; for another user: root\n"
    "  wzc-add ADAPTER SSID [PASSPHRASE]   append a network to the adapter's WZC preferred list\n"
    "                                      (open, or WPA2-PSK with the passphrase)\n"
    "  wzc-remove ADAPTER SSID             take the network out of the WZC preferred list\n"
    "  device-arrival | device-removal | suspend | resume | resume-critical | session-end\n"
    "                                      tell this user's running programs (resume-critical:\n"
    "                                      a wake from a suspend that was not announced)\n"
    "  add-pac AID TEXT1 TEXT2             provision an EAP-FAST PAC (AID in hex) into the Intel store\n"
    "  atheros-logon TEXT                  the logon credentials that the Atheros logon extension answers\n"
    "  atheros-add-pac NAME                an EAP-FAST PAC \"TEXT1 TEXT2 AID\" into the Atheros store\n"
    "  add-cert STORE PEM-FILE [NAME]      put a certificate into this user's store MY, ROOT or CA,\n"
    "                                      with its friendly name\n"
    "  control-mode N                      the machine's control mode, as the installer sets it\n"
    "                                      (0 WZC, 1 Intel, 2 Atheros)\n"
    "  start-service NAME | stop-service NAME\n"
    "                                      start or stop a registered service, as the machine's\n"
    "                                      service manager does (start waits until it runs)\n"
    "FOLDER defaults to $VERADYN_MACHINE; ADAPTER is the adapter's braced GUID.\n"
    "init copies the stand-ins of third-party software (--stand-ins, by default the build's\n"
    "sim-system/ beside this program's folder) into the machine's system folder.\n";

// Returns 1 so that callers can write "return fail(...)" and end the process with that status;
// usage() returns 2, which lets a script tell a failed command from a mistyped one.
int fail(const std::string& message) {
    std::fprintf(stderr, "vdsim: %s\n", message.c_str());
    return 1;
}

// Starts a service and waits up to 10 s for it to run, or stops it (10 s, then it is ended).
int serviceCommand(const std::string& command, const std::string& serviceName) {
    using namespace platform::service;
    Manager manager;
    Service service;
    if (const platform::HostError err = Manager::open(Access::All, manager))
        return fail("the service manager cannot be opened: error " + std::to_string(err.code()));
    if (const platform::HostError err = manager.openService(serviceName, Access::All, service))
        return fail("no service " + serviceName + ": error " + std::to_string(err.code()));
    ServiceStatus status;
    if (command == "stop-service") {
        // The limit is in milliseconds, and status receives the process id that the kill below
        // needs.
        const platform::HostError err = service.stop(10000, &status);
        // The process id must not be 0 here: kill(0, SIGKILL) would signal vdsim's own process
        // group.
        if (err == platform::kErrorServiceRequestTimeout && status.processId) ::kill(status.processId, SIGKILL);
        return 0;
    }
    const platform::HostError err = service.start();
    // A service that already runs counts as started, so a script can repeat start-service without
    // an error.
    if (err == platform::kErrorServiceAlreadyRunning) return 0;
    if (err) return fail("start-service " + serviceName + ": error " + std::to_string(err.code()));
    // 10000 rounds with a sleep of 1 ms each make up the 10 s. The loop ends early when the query
    // fails or the state is anything but pending, so a service that dies while starting is not
    // waited for.
    for (int i = 0; i < 10000; ++i) {
        if (service.query(status) != platform::kErrorSuccess || status.state != SERVICE_START_PENDING) break;
        ::usleep(1000);
    }
    // The last state decides, not how the loop ended: a service still pending after the 10 s and
    // one that has stopped again both fail here.
    if (status.state != SERVICE_RUNNING) return fail(serviceName + " did not start");
    return 0;
}

int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// Reads the whole file unchanged. An empty file gives an empty text and true; when the file cannot
// be opened, text keeps its old value.
bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

// Accepts a text only when all of it is one decimal number: "12" and "-1" pass, "12x" fails
// because end stops at the x. The empty text needs its own test, since end would then stand at the
// terminator. errno is cleared first because strtol sets it on overflow but does not reset it. out
// is written even when the answer is false.
bool parseInt(const std::string& text, long& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && errno == 0 && *end == '\0';
}

// A user by login name or uid.
bool userOf(const std::string& text, uid_t& uid) {
    // The name is tried first, so a login name made of digits wins over the uid with the same
    // digits.
    if (const passwd* pw = ::getpwnam(text.c_str())) {
        uid = pw->pw_uid;
        return true;
    }
    long number = 0;
    // A uid counts only when an account has it.
    if (!parseInt(text, number) || number < 0 || !::getpwuid(uid_t(number))) return false;
    uid = uid_t(number);
    return true;
}

int init(const std::vector<std::string>& args) {
    std::string folder, hardwareFile;
    std::filesystem::path standIns = vdsim::defaultStandIns();
    std::vector<uid_t> users;
    for (size_t i = 0; i < args.size(); ++i) {
        // An option is taken only when a value follows it. A trailing "--hardware" therefore drops
        // to the last branch and gives the usage text, as do an unknown option and a second
        // folder.
        if (args[i] == "--hardware" && i + 1 < args.size()) hardwareFile = args[++i];
        else if (args[i] == "--user" && i + 1 < args.size()) {
            uid_t uid = 0;
            // The index is advanced inside the call, before the message is built, so args[i] there
            // is the user that was refused and not the word "--user".
            if (!userOf(args[++i], uid)) return fail("no user " + args[i]);
            users.push_back(uid);
        } else if (args[i] == "--stand-ins" && i + 1 < args.size()) standIns = std::filesystem::absolute(args[++i]);
        else if (folder.empty() && args[i].rfind("--", 0) != 0) folder = args[i];
        else return usage();
    }
    if (folder.empty()) return usage();
    // Starts as the built-in description and is replaced by the file's text if one is named.
    // initMachine gets this same text beside the hardware parsed from it, so the two must not
    // drift apart.
    std::string text = kDefaultHardware;
    if (!hardwareFile.empty() && !readFile(hardwareFile, text)) return fail("cannot read " + hardwareFile);
    sim::Hardware hardware;
    std::string error;
    // Parsing comes before initMachine, so a description that is refused ends the command before
    // any machine is made.
    if (sim::parseHardware(text, hardware, &error))
        return fail((hardwareFile.empty() ? "built-in hardware" : hardwareFile) + ": " + error);
    ::setenv("VERADYN_MACHINE", std::filesystem::absolute(folder).c_str(), 1);
    // initMachine is not given the folder: it goes by VERADYN_MACHINE, which must be set before
    // this call.
    if (vdsim::initMachine(hardware, text, standIns, users, error)) return fail(error);
    return 0;
}

// Runs one change of the world; the machine must exist.
int change(const std::function<uint32_t(sim::World&, std::string&)>& fn) {
    // With an error code, exists() does not throw; a path that cannot be looked at counts as no
    // machine.
    std::error_code ec;
    if (!std::filesystem::exists(sim::hardwarePath(), ec))
        return fail("no machine at " + sim::hardwarePath().parent_path().string());
    std::string error;
    // fn reports in two ways: its return value decides whether the change failed (0 is success),
    // and the text it may leave in error only replaces the bare error number in the message.
    const platform::HostError err = sim::updateWorld([&](sim::World& w) { return platform::HostError{fn(w, error)}; });
    if (err) return fail(error.empty() ? "error " + std::to_string(err.code()) : error);
    return 0;
}

// The pointer leads into w.hardware.networks, so it is good only until that list is changed. On
// nullptr, error says whether the text was malformed or simply matched no network.
sim::Network* networkOf(sim::World& w, const std::string& text, std::string& error) {
    sim::Mac bssid{};
    if (!sim::parseMac(text, bssid)) {
        error = text + " is not a BSSID";
        return nullptr;
    }
    for (auto& n : w.hardware.networks)
        if (n.bssid == bssid) return &n;
    error = "no network has BSSID " + text;
    return nullptr;
}

// Tests the form of the GUID before looking it up, so a missing brace gets a different message
// from an unknown adapter. The result points into w and must not outlive it.
sim::Adapter* adapterOf(sim::World& w, const std::string& guid, std::string& error) {
    if (!platform::isBracedGuid(guid)) {
        error = guid + " is not a braced GUID";
        return nullptr;
    }
    sim::Adapter* a = w.hardware.adapter(guid);
    if (!a) error = "no adapter " + guid;
    return a;
}

// Changes the WZC preferred list of an adapter, as a program beside the system would.
int wzcCommand(const std::string& name, const std::vector<std::string>& args) {
    sim::World world;
    std::string error;
    // The world is only read here, to find the adapter; the change itself goes into the WZC store,
    // so change() is not used. The pointer a leads into this local copy.
    if (const platform::HostError err = sim::readWorld(world))
        return fail("cannot read the world: error " + std::to_string(err.code()));
    const sim::Adapter* a = adapterOf(world, args[0], error);
    if (!a) return fail(error);
    const std::string& ssid = args[1];
    // size() counts bytes, so a character of several bytes in UTF-8 uses up that many of the 32.
    if (ssid.empty() || ssid.size() > 32) return fail("an SSID has 1 to 32 characters");
    // Opened to write before the list is read: the store's exclusive lock is then held from list()
    // to replace(), and no other holder of the lock can change the list in between.
    wzc::PreferredStore store(true);
    if (store.status()) return fail("cannot open the WZC store: error " + std::to_string(store.status().code()));
    // Looks up by a->guid and not by the typed argument, because the store compares its keys
    // exactly.
    std::vector<wzc::ConfigHead> list = store.list(a->guid);
    // The length comes from stored data, so it is held to the 32 bytes of the SSID field before it
    // is used to read.
    const auto named = [&](const wzc::ConfigHead& c) {
        return std::string_view(reinterpret_cast<const char*>(c.ssid), std::min<uint32_t>(c.ssidLength, 32)) == ssid;
    };
    if (name == "wzc-remove") {
        if (std::erase_if(list, named) == 0) return fail("no WZC entry " + ssid);
    } else {
        // Both records start zeroed, and without a passphrase the entry stays an open network with
        // no encryption.
        BASICPROFILE_INFO basic{};
        EAP_INFO ext{};
        platform::copyToField(basic.ssid, ssid);
        basic.authentication = vdlan::kAuthOpen;
        basic.encryption = vdlan::kEncNone;
        if (args.size() == 3) {
            // 63 is the upper limit for a reason: configurationOf takes a text of 64 characters as
            // the hex digits of the key itself, not as a passphrase.
            if (args[2].size() < 8 || args[2].size() > 63) return fail("a passphrase has 8 to 63 characters");
            basic.authentication = vdlan::kAuthWpa2Psk;
            basic.encryption = vdlan::kEncAes;
            platform::copyToField(ext.keys[0].key, args[2]);
            // The length must be set with the text, since the conversion reads no more of the slot
            // than this says.
            ext.keys[0].length = uint32_t(args[2].size());
        }
        // An older entry with this SSID goes first, so adding a network again moves it to the end
        // of the list with its new settings instead of listing it twice.
        std::erase_if(list, named);
        list.push_back(wzc::configurationOf(5, basic, ext));
        // The passphrase has been turned into the derived key by now. explicit_bzero is used
        // because a plain memset of a record that is not read again may be optimised away.
        explicit_bzero(ext.keys[0].key, sizeof ext.keys[0].key);
    }
    if (const platform::HostError err = store.replace(a->guid, list))
        return fail("cannot write the WZC store: error " + std::to_string(err.code()));
    return 0;
}

// Finds the first branch whose name and argument count fit and returns its exit status. Changes of
// the simulated world go through change(); the logon, user, WZC, registry and service commands do
// their work elsewhere.
int command(const std::string& name, const std::vector<std::string>& args) {
    constexpr platform::HostError kBad = platform::kErrorInvalidParameter;
    if (name == "add-network" && args.size() == 1) {
        sim::Network network;
        std::string error;
        // Parsed before change() is called, so malformed JSON is refused without touching the
        // world.
        if (sim::parseNetwork(args[0], network, &error)) return fail(error);
        return change([&](sim::World& w, std::string&) {
            auto& list = w.hardware.networks;
            // Removing before appending is what makes this a replacement: whatever had this BSSID
            // is gone, and one network with it remains.
            std::erase_if(list, [&](const sim::Network& n) { return n.bssid == network.bssid; });
            list.push_back(network);
            return 0u;
        });
    }
    if (name == "move-network" && !args.empty()) {
        return change([&](sim::World& w, std::string& error) -> uint32_t {
            sim::Network* n = networkOf(w, args[0], error);
            if (!n) return kBad.code();
            // Options come in pairs after the BSSID: in "B --signal -60 --channel 6" the loop
            // stops at indexes 1 and 3. The bound is tested before the value is read, so a last
            // option without a value is reported. With no options at all the command succeeds and
            // changes nothing.
            for (size_t i = 1; i < args.size(); i += 2) {
                long value = 0;
                if (i + 1 >= args.size() || !parseInt(args[i + 1], value)) {
                    error = "move-network: " + args[i] + " needs a number";
                    return kBad.code();
                }
                if (args[i] == "--signal") {
                    n->signal = int32_t(value);
                } else if (args[i] == "--channel") {
                    // Negative values are ruled out before the cast, which would turn -1 into
                    // 4294967295. The band is that of the network's own type, so this command
                    // cannot move a network to another band.
                    if (value < 0 || !sim::channelInBand(uint32_t(value), n->type)) {
                        error = "channel " + args[i + 1] + " is not in the network's band";
                        return kBad.code();
                    }
                    n->channel = uint32_t(value);
                } else {
                    error = "move-network: unknown option " + args[i];
                    return kBad.code();
                }
            }
            return 0u;
        });
    }
    if (name == "remove-network" && args.size() == 1) {
        return change([&](sim::World& w, std::string& error) -> uint32_t {
            const sim::Network* n = networkOf(w, args[0], error);
            if (!n) return kBad.code();
            // Copied because n points into the list being erased from: erase_if shifts elements,
            // so a comparison through n could change its value halfway.
            const sim::Mac bssid = n->bssid;
            std::erase_if(w.hardware.networks, [&](const sim::Network& x) { return x.bssid == bssid; });
            return 0u;
        });
    }
    if (name == "switch" && args.size() == 2 && (args[1] == "on" || args[1] == "off")) {
        return change([&](sim::World& w, std::string& error) -> uint32_t {
            sim::Adapter* a = adapterOf(w, args[0], error);
            if (!a) return kBad.code();
            a->hardwareSwitch = args[1] == "on";
            return 0u;
        });
    }
    if ((name == "remove-adapter" || name == "restore-adapter") && args.size() == 1) {
        return change([&](sim::World& w, std::string& error) -> uint32_t {
            sim::Adapter* a = adapterOf(w, args[0], error);
            if (!a) return kBad.code();
            // Only this flag changes. The adapter's entry stays in the world, where
            // restore-adapter looks it up by the same GUID.
            a->present = name == "restore-adapter";
            return 0u;
        });
    }
    if (name == "logon" && args.empty()) {
        if (const platform::HostError err = xveradyn::markLogon())
            return fail("logon: error " + std::to_string(err.code()));
        return 0;
    }
    if (name == "add-user" && args.size() == 1) {
        uid_t uid = 0;
        if (!userOf(args[0], uid)) return fail("no user " + args[0]);
        std::error_code ec;
        // This command does not go through change(), so it has to check for itself that there is a
        // machine.
        if (!std::filesystem::exists(sim::hardwarePath(), ec))
            return fail("no machine at " + sim::hardwarePath().parent_path().string());
        if (const platform::HostError err = vdsim::makeUserAreas(uid))
            return fail("add-user: error " + std::to_string(err.code()));
        return 0;
    }
    if ((name == "wzc-add" && (args.size() == 2 || args.size() == 3)) || (name == "wzc-remove" && args.size() == 2))
        return wzcCommand(name, args);
    if (name == "not-ready" && args.size() == 2) {
        long count = 0;
        // -1 stands for every open and 0 ends the failures. The upper limit keeps the value well
        // within the int32_t it is stored in.
        if (!parseInt(args[1], count) || count < -1 || count > 1000000) return fail("not-ready: COUNT is -1 or more");
        return change([&](sim::World& w, std::string& error) -> uint32_t {
            sim::Adapter* a = adapterOf(w, args[0], error);
            if (!a) return kBad.code();
            w.state.adapter(a->guid).notReadyOpens = int32_t(count);
            return 0u;
        });
    }
    if (name == "control-mode" && args.size() == 1) {
        long mode = 0;
        // Any number from 0 to 65535 is stored, not just the three modes that the usage text
        // names.
        if (!parseInt(args[0], mode) || mode < 0 || mode > 0xFFFF) return fail("control-mode: N is a number");
        platform::registry::Key key;
        platform::HostError err = platform::registry::Key::create(platform::registry::Hive::LocalMachine,
                                                                  "SOFTWARE\\KORVINE\\Veradynite\\V2.0", key);
        // Runs only when the key could be created, so err keeps the first failure for the message.
        if (!err) err = key.setDword("CtrlCode", uint32_t(mode));
        return err ? fail("control-mode: error " + std::to_string(err.code())) : 0;
    }
    if ((name == "start-service" || name == "stop-service") && args.size() == 1) return serviceCommand(name, args[0]);
    // From here on the name alone selects the handler, which gets the arguments as they are.
    // pacCommand, for one, counts them itself and answers a wrong number with its own message and
    // status 1 instead of the usage text.
    if (vdsim::isEventCommand(name)) return vdsim::eventCommand(name, args);
    if (vdsim::isPacCommand(name)) return vdsim::pacCommand(args);
    if (vdsim::isAtherosCommand(name)) return vdsim::atherosCommand(name, args);
    if (vdsim::isCertCommand(name)) return vdsim::certCommand(args);
    return usage();
}

}  // namespace

// init is looked for before --machine because it names its folder itself; after "--machine FOLDER"
// the rest goes to command(), which has no branch for init.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage();
    if (args[0] == "init") return init({args.begin() + 1, args.end()});
    if (args[0] == "--machine") {
        // Three words are the least that make sense: the option, the folder and a command.
        // Dropping the first two below leaves the command at args[0], as if the option had not
        // been given.
        if (args.size() < 3) return usage();
        ::setenv("VERADYN_MACHINE", std::filesystem::absolute(args[1]).c_str(), 1);
        args.erase(args.begin(), args.begin() + 2);
    }
    return command(args[0], {args.begin() + 1, args.end()});
}
