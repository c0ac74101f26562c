#pragma once
// The profile manager without its window: the work copy read into the book and written back, the
// tree it shows, the order buttons and moves, the duplicate marks, the control-mode check and the
// checks of OK and Cancel.
#include <QString>

#include <cstdint>
#include <vector>

#include "app/dialogs/profile_book.h"
#include "app/dialogs/security_api.h"

class CLogFile;

namespace vddialogs {

// Tree item codes: page in bits 31 to 20, group in 19 to 16, the profile id's low 16 bits.
inline constexpr uint32_t kGroupCodeLocal = 1, kGroupCodeShared = 2, kGroupCodePersonal = 3;
inline constexpr uint32_t kSharedRootCode = 0x99920000, kPersonalRootCode = 0x99930000, kLocalRootCode = 0x99910000;
constexpr uint32_t itemCode(uint32_t page, uint32_t group, uint32_t id) {
    return (page << 20) | ((group & 0xF) << 16) | (id & 0xFFFF);
}
constexpr uint32_t pageOf(uint32_t code) { return code >> 20; }
constexpr uint32_t groupOf(uint32_t code) { return (code >> 16) & 0xF; }
constexpr uint32_t idOf(uint32_t code) { return code & 0xFFFF; }

// One tree item as the window shows it: a string id or the profile's name, a picture id.
struct TreeItem {
    uint32_t code = 0;
    uint32_t textId = 0;  // 0: the profile's name
    QString name;
    uint32_t image = 0;
    std::vector<TreeItem> children;
};

inline constexpr uint32_t kIconUnusable = 431, kIconFirstProfile = 5301;

struct OrderButtons {
    bool up = false, down = false;
};

class CProfileManagerLogic {
public:
    CProfileManagerLogic(IProfileStoreApi& store, const SecurityContext& context, CLogFile& log)
        : store_(store), context_(context), log_(log) {}

    void SetControlMode(uint32_t controlMode, uint32_t vendor, bool sharedEditable);
    CProfileBook& book() { return book_; }
    const CProfileBook& book() const { return book_; }
    bool ipPageShown = true;
    bool modified = false;

    bool LoadAllProfiles();
    bool SaveAllProfiles();

    // The full 32-bit id of a tree code's profile; 0 when none is loaded.
    uint32_t profileOf(uint32_t code) const;
    std::vector<TreeItem> BuildTree() const;
    // The child of a profile's security item: the EAP page, the WEP keys page, or none (0).
    uint32_t securityChild(uint32_t id) const;
    uint32_t iconOf(uint32_t id) const;
    bool unusable(uint32_t id) const;

    OrderButtons orderButtons(uint32_t code) const;
    // Moves the profile one place; false with the message shown when it may not move.
    bool MoveUp(uint32_t code);
    bool MoveDown(uint32_t code);

    // 0, 1 (a name repeats a shared profile's) or 2 (an SSID does); the last pair decides.
    uint32_t CheckDuplicates();
    bool CheckControlMode(uint32_t id);
    void ConvertAllProfiles();
    // Recomputes the profile's mode-check flags.
    void RefreshFlags(uint32_t id);
    // After the current page validated and the duplicates were marked: the rest of OK's checks,
    // each with its message, and the work copy written.
    bool OkChecks(uint32_t duplicates);
    // True when Cancel may close.
    bool CancelAllowed();

    // Message ids.
    enum : uint32_t {
        kMsgCountUnreadable = 2531,
        kMsgReadFailed = 2533,
        kMsgSharedLocked = 3213,
        kMsg8021xOff = 2543,
        kMsgAdhocUp = 2703,
        kMsgInfrastructureDown = 2704,
        kMsgDuplicateName = 2718,
        kMsgDuplicateSsid = 2719,
        kMsgUnusable = 2708,
        kMsgWriteFailed = 2535,
        kMsgNoMemory = 10004,
        kAskCancel = 2587,
        kMsgWzcCannot = 2702,
        kAskVendorMode = 2701,
    };

private:
    bool move(uint32_t code, bool up);
    bool loadKind(uint32_t kind, ProfileOrder& order);
    bool saveKind(uint32_t kind, ProfileOrder& order, const char* text, const char* failure);
    TreeItem profileItem(uint32_t id, uint32_t group) const;
    bool fail(uint32_t message) const;
    bool readFailed(uint32_t status) const;
    ProfileOrder* orderOfCode(uint32_t code);

    IProfileStoreApi& store_;
    const SecurityContext& context_;
    CLogFile& log_;
    CProfileBook book_;
};

}  // namespace vddialogs
