#pragma once
// What the WZC synchronisation, the logon update and the service pipe client talk to: the
// libraries, the adapter child they run for, and the frame that the pipe client hands its
// messages to. The agent's frame and children implement the host interfaces; tests put their
// own in.
#include <sys/types.h>

#include <cstdint>
#include <span>

#include "app/kit/agent_messages.h"
#include "common/profile_records.h"

namespace vdagent {

// The library calls of the synchronisation and the logon update, with the libraries' arguments
// and answers. CLibraryStoreCalls calls the libraries themselves.
class IStoreCalls {
public:
    virtual ~IStoreCalls() = default;
    // The cross-process profile lock; UnlockProfiles follows every LockProfiles.
    virtual void LockProfiles(uint32_t milliseconds) = 0;
    virtual void UnlockProfiles() = 0;
    virtual uint32_t IsAdministrator() = 0;
    virtual uint32_t GetProfileNum(uint32_t saved, uint32_t kind) = 0;
    virtual uint32_t GetProfileInfo(uint32_t saved, uint32_t kind, uint32_t id, uint32_t position,
                                    BASICPROFILE_INFO* out) = 0;
    virtual uint32_t GetProfileEapInfo(uint32_t saved, uint32_t id, EAP_INFO* out) = 0;
    virtual uint32_t IsInvalidProfile(uint32_t flags) = 0;
    virtual uint32_t SelectModeChkFlg(BASICPROFILE_INFO* basic, EAP_INFO* ext) = 0;
    virtual uint32_t SetAllProfileInfo2(uint32_t saved, uint32_t count, uint32_t add, uint32_t kind,
                                        BASICPROFILE_INFO* basics, EAP_INFO* exts) = 0;
    virtual uint32_t ModifyProfileInfo(BASICPROFILE_INFO* basic, EAP_INFO* ext) = 0;
    virtual uint32_t DeleteProfile2(uint32_t saved, uint32_t id) = 0;
    virtual uint32_t InspectProfiles() = 0;
    virtual uint32_t CheckInstallTimeStamp() = 0;
    virtual uint32_t DeleteProgVerReg(uint32_t machine) = 0;
    virtual uint32_t GetControlMode(uint32_t* mode) = 0;
    virtual uint32_t GetUserControlMode(uint32_t* mode) = 0;
    virtual uint32_t ConvertAllUserProfiles(uint32_t mode, uint32_t vendor) = 0;
    virtual uint32_t WriteProfile() = 0;
};

// The adapter child a synchronisation or logon update runs for.
class ISyncHost {
public:
    virtual ~ISyncHost() = default;
    // The child's protection flag: set, nothing touches the store.
    virtual bool isProtected() const = 0;
    // The poll timer runs: no command, attempt or suspend is in progress.
    virtual bool pollRunning() const = 0;
    // MaxItems of the frame.
    virtual int32_t maxItems() const = 0;
    // The adapter's vendor number.
    virtual uint32_t vendorNumber() const = 0;
    // The frame's notice to the main program.
    virtual void sendSyncToMain(const vdkit::AGENT_NOTIFY& record) = 0;
    // The system message box with Yes and No and the exclamation icon; true for Yes.
    virtual bool askYesNo(uint32_t textId, uint32_t captionId) = 0;
};

// A window below the frame, as the renewal after a logon sees it.
class IRenewTarget {
public:
    virtual ~IRenewTarget() = default;
    // The frame's check of the logon mark (read and deleted); 0 lets the renewal go on.
    virtual uint32_t CheckLogonUpdate() = 0;
    // Timer 500 of the child: waits for the user's hive, then runs the logon update.
    virtual void StartLogonWait() = 0;
};

// Where the service pipe client hands its messages. Each call must run the work on the UI
// thread and return when it is done: the body is wiped once the call returns.
class IPipeTarget {
public:
    virtual ~IPipeTarget() = default;
    // Command 200, for every child; an empty body stands for no list.
    virtual void listChanged(std::span<const uint8_t> body) = 0;
    // Command 201, for every window below the frame.
    virtual void renew() = 0;
};

// The maker's service, as the pipe client needs it.
class IServiceControl {
public:
    virtual ~IServiceControl() = default;
    // The uid the service runs as; an error when it does not run.
    virtual uint32_t account(uid_t& uid) = 0;
    // StartAgentService: 0, or 0xD0010007 when the service cannot be reached.
    virtual uint32_t startService() = 0;
};

}  // namespace vdagent
