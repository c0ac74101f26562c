/*
 * Gives the options dialog a complete set of surroundings that a test can script and inspect.
 * OptionsRig loads the stored protection into a network model and then offers a context made of
 * its own members. Library calls made through that context are answered by ScriptedOptionsApi,
 * which keeps the state that writes change, so a later read returns the new value. Agent notices
 * and message boxes are collected for checking.
 */
#pragma once
// The options dialog's surroundings: a network model over the scripted library, the options'
// own library calls from a script, and a context that records the agent notices.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/dialogs/options_context.h"
#include "tests/dialogs/adapter_fakes.h"
#include "tests/dialogs/dialog_fakes.h"
#include "tests/dialogs/dialog_package.h"
#include "tests/main/model_fakes.h"

namespace vdtest {

struct ScriptedOptionsApi final : vddialogs::IOptionsApi {
    uint32_t IsAdministrator() override { return administrator; }
    // On a failing radioResult both outputs stay untouched, so the caller must not read them.
    uint32_t GetVendorRadioMode(const char*, uint32_t, uint32_t* s, uint32_t* c) override {
        if (radioResult == 0) {
            *s = supported;
            *c = current;
        }
        return radioResult;
    }
    uint32_t GetSSOState() override { return sso; }
    uint32_t EnableSSO(uint32_t on) override {
        calls.push_back("EnableSSO " + std::to_string(on));
        // A nonzero answer means success here, the reverse of WriteDisableNotifier. After
        // EnableSSO(1) the state reads 2, after EnableSSO(0) it reads 1, and a refused call leaves
        // it unchanged.
        if (ssoAnswer != 0) sso = on ? 2 : 1;
        return ssoAnswer;
    }
    std::optional<uint32_t> ReadDisableNotifier() override { return notifier; }
    uint32_t WriteDisableNotifier(uint32_t value) override {
        calls.push_back("WriteDisableNotifier " + std::to_string(value));
        if (notifierWriteResult == 0) notifier = value;
        return notifierWriteResult;
    }

    uint32_t administrator = 1;
    uint32_t supported = 0x111, current = 0x111, radioResult = 0;
    uint32_t sso = 1, ssoAnswer = 1;
    std::optional<uint32_t> notifier;
    uint32_t notifierWriteResult = 0;
    std::vector<std::string> calls;
};

// The model selected on an adapter whose radio is on, the protection as stored.
struct OptionsRig {
    // The protection has to be in place before LoadProtectInfo. The "#" texts let shownIds recover
    // an id from a box that records only its text.
    explicit OptionsRig(const PROTECT_INFO& stored = {}) {
        rig.api.protect = stored;
        rig.strings.table[2632] = "#2632";
        rig.strings.table[2558] = "#2558";
        rig.start();
        rig.model.LoadProtectInfo();
    }
    // The ids of the boxes shown, by the context and by the error presentation.
    std::vector<uint32_t> shownIds() const {
        // The context's boxes come first and the presenter's after them, so the order across the
        // two groups is not the order of display. "#2632" becomes 2632; a text without "#" counts
        // as 0.
        std::vector<uint32_t> ids = box.ids;
        for (const auto& [text, type] : rig.box.shown)
            ids.push_back(text.startsWith('#') ? text.mid(1, 4).toUInt() : 0);
        return ids;
    }

    maintest::ModelRig rig;
    IdStrings strings;
    RecordingBox box;
    ScriptedOptionsApi api;
    uint32_t passState = vddialogs::kPassNotAsked;
    uint32_t showFlags = 0x80000003;
    std::vector<std::pair<uint32_t, uint32_t>> notices;
    FixedAdapterApi adapterApi;
    // Declared last because its initialiser uses the members above. The notice callback captures
    // this, so a copied rig would still report to the original's notices.
    vddialogs::OptionContext context{dialogPackage(),
                                     strings,
                                     box,
                                     rig.presenter,
                                     rig.model,
                                     api,
                                     rig.log,
                                     passState,
                                     showFlags,
                                     [this](uint32_t code, uint32_t value) { notices.emplace_back(code, value); },
                                     {},
                                     &adapterApi,
                                     &adapterApi};
};

inline PROTECT_INFO protectedWith(const char* password, uint32_t lock1 = 1, uint32_t lock2 = 0) {
    PROTECT_INFO p{};
    p.protect = 1;
    p.lock1 = lock1;
    p.lock2 = lock2;
    // The length is stored separately, 4 for "abcd", and storedPassword relies on it instead of a
    // terminator. The copy has no bound of its own, so the password must fit the field.
    p.passwordLength = uint32_t(std::strlen(password));
    std::memcpy(p.password, password, p.passwordLength);
    return p;
}

inline std::string storedPassword(const PROTECT_INFO& p) { return std::string(p.password, p.passwordLength); }

}  // namespace vdtest
