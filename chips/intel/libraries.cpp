/*
 * Loads the two libraries on demand and turns them into a table of callable functions and a
 * factory for store managers. One list pairs each ordinal with its field, and both the real table
 * and the all-missing one are filled by walking it. A function that cannot be found is replaced by
 * a stub of the same signature, so callers test results and not pointers. Each library is tried
 * once, and the outcome is kept for the life of the single SystemLibraries object.
 */
#include "chips/intel/libraries.h"

#include <mutex>

#include "platform/module/module.h"

namespace vdchip01 {

namespace {

using namespace intel;

// Left undefined, so binding a field whose type does not return uint32_t fails to compile.
template <class Fn>
struct Missing;
template <class... Args>
struct Missing<uint32_t (*)(Args...)> {
    // Takes the same arguments as the function it stands for and ignores them, so output
    // parameters stay as the caller set them.
    static uint32_t call(Args...) { return kMissing; }
};
template <class Fn>
void bind(const platform::Module& m, uint32_t ordinal, Fn& out) {
    // A module that is not loaded is never asked for a symbol; it leads to the stub just as an
    // absent ordinal does.
    void* f = m.valid() ? m.symbolByOrdinal(ordinal) : nullptr;
    out = f ? reinterpret_cast<Fn>(f) : &Missing<Fn>::call;
}

// Every function of the table with its ordinal.
template <class Visit>
void forEachFunction(AdapterFunctions& f, Visit visit) {
    // A new field of AdapterFunctions needs a line here. Without one it stays null in both tables,
    // and a call through it would jump to address zero.
    visit(kOrdApplyProfile, f.applyProfile);
    visit(kOrdStopConnection, f.stopConnection);
    visit(kOrdGetApiVersion, f.getApiVersion);
    visit(kOrdGetAdapterList, f.getAdapterList);
    visit(kOrdGetCurrentProfile, f.getCurrentProfile);
    visit(kOrdGetAssociationState, f.getAssociationState);
    visit(kOrdGetConnectionStatus, f.getConnectionStatus);
    visit(kOrdGetSetting, f.getSetting);
    visit(kOrdGetTxPowerLevels, f.getTxPowerLevels);
    visit(kOrdGetTxPower, f.getTxPower);
    visit(kOrdGetAdapterInformation, f.getAdapterInformation);
    visit(kOrdGetHardwareRevision, f.getHardwareRevision);
    visit(kOrdGetRadioSwitch, f.getRadioSwitch);
    visit(kOrdGetBand, f.getBand);
    visit(kOrdGetRadioState, f.getRadioState);
    visit(kOrdGetReadyForProfile, f.getReadyForProfile);
    visit(kOrdGetRegistration, f.getRegistration);
    visit(kOrdGetSignal, f.getSignal);
    visit(kOrdGetSupportedRates, f.getSupportedRates);
    visit(kOrdGetCurrentRate, f.getCurrentRate);
    visit(kOrdRegister, f.registerClient);
    visit(kOrdSetSetting, f.setSetting);
    visit(kOrdSetBand, f.setBand);
    visit(kOrdSetRadioState, f.setRadioState);
    visit(kOrdSetReadyForProfile, f.setReadyForProfile);
}

class SystemLibraries final : public Libraries {
public:
    const AdapterFunctions& adapter() override {
        // Callers that arrive during the binding wait for it. A failed load also counts as done,
        // so it is not tried again.
        std::call_once(adapterOnce_, [this] {
            // A library that does not load binds no function: each call then answers as unbound.
            static_cast<void>(platform::Module::load(kAdapterLibrary, adapterModule_));
            forEachFunction(functions_, [this](uint32_t ordinal, auto& fn) { bind(adapterModule_, ordinal, fn); });
        });
        return functions_;
    }

    Manager makeManager() override {
        std::call_once(storeOnce_, [this] {
            // A true result means failure: both pointers stay null, and later calls get a null
            // manager without another load.
            if (platform::Module::load(kProfileLibrary, storeModule_)) return;
            create_ = storeModule_.function<PfMgrCreateFn>(kCreateProfileMgr);
            destroy_ = storeModule_.function<PfMgrDestroyFn>(kDestroyProfileMgr);
        });
        // Both functions are required, so no manager is made that could not be destroyed again.
        if (!create_ || !destroy_) return Manager(nullptr, ManagerDeleter{});
        return Manager(create_(), ManagerDeleter{destroy_});
    }

private:
    // Separate flags, so using the adapter functions does not load the profile store, nor the
    // other way round.
    std::once_flag adapterOnce_, storeOnce_;
    platform::Module adapterModule_, storeModule_;
    AdapterFunctions functions_{};
    PfMgrCreateFn create_ = nullptr;
    PfMgrDestroyFn destroy_ = nullptr;
};

}  // namespace

AdapterFunctions missingFunctions() {
    AdapterFunctions f{};
    const platform::Module none;
    // The ordinal is irrelevant here, since the empty module sends every field to its stub.
    forEachFunction(f, [&](uint32_t, auto& fn) { bind(none, 0, fn); });
    return f;
}

Libraries& systemLibraries() {
    static SystemLibraries libraries;
    return libraries;
}

}  // namespace vdchip01
