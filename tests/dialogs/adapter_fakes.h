/*
 * Test doubles that let the adapter pages run without an adapter or a driver. One struct answers
 * both the pages interface and the parameter interface from public fields, so a test sets a field
 * before a page reads it and looks into the map of numbers after the page has applied. The other
 * stands for the program around the pages and keeps no trace of what it was asked. Parameter
 * writes are the one kind of change that a later read gives back.
 */
#pragma once
// A quiet adapter for the adapter pages: fixed answers, every change accepted, driver values
// kept as numbers by name. And a program around the pages that accepts everything.
#include <cstring>
#include <map>
#include <string>

#include "app/dialogs/adapter_pages.h"
#include "app/dialogs/adapter_params.h"

namespace vdtest {

struct FixedAdapterApi final : vddialogs::IAdapterPagesApi, vddialogs::IAdapterParamApi {
    uint32_t GetAdapterInfo(const char*, ADAPTER_DETAIL* out) override {
        *out = detail;
        return 0;
    }
    uint32_t GetDriverVersion(const char*, VERSION_INFO* out) override {
        *out = version;
        return 0;
    }
    uint32_t Get5gSupportInfo(uint32_t* answer) override {
        *answer = fiveG;
        return 0;
    }
    uint32_t SetVendorRadioMode(const char*, uint32_t, uint32_t, uint32_t) override { return 0; }
    uint32_t SetIndicator(const char*, uint32_t) override { return 0; }
    uint32_t CheckVendorInstall(uint32_t) override { return vendorTool; }
    uint32_t ChangeCcxOption(const CCX_OPTION*) override { return 0; }
    uint32_t GetSwitchMode() override { return 2; }
    // Answers 1, as SetShowAgent does, where the other setters answer 0. The mode is dropped, so
    // GetSwitchMode still says 2 afterwards.
    uint32_t SetSwitchMode(uint32_t) override { return 1; }
    uint32_t GetShowAgent(const char*) override { return 1; }
    uint32_t SetShowAgent(const char*, uint32_t) override { return 1; }
    uint32_t GetCiscoCompatiExt(CCX_OPTION* out) override {
        *out = ccx;
        return 0;
    }
    uint32_t SetCiscoCompatiExt(const CCX_OPTION*) override { return 0; }
    uint32_t IsExtProfile(uint32_t, uint32_t, uint32_t, uint32_t) override { return 0; }
    uint32_t GetAdapterParam(const char* name, uint32_t* size, void* buffer) override {
        const auto it = numbers.find(name);
        // An unknown name is a success with size 0 and an untouched buffer, so the caller tells an
        // unset value by the size and not by the status.
        if (it == numbers.end()) {
            *size = 0;
            return 0;
        }
        std::memcpy(buffer, &it->second, sizeof it->second);
        *size = sizeof it->second;
        return 0;
    }
    uint32_t SetAdapterParam(const char* name, uint32_t, uint32_t, const void* data) override {
        // Creates the entry on the first write. Four bytes are copied whatever size was passed, so
        // the data must be a uint32_t.
        std::memcpy(&numbers[name], data, sizeof(uint32_t));
        return 0;
    }

    ADAPTER_DETAIL detail{};
    VERSION_INFO version{};
    uint32_t fiveG = 2;
    uint32_t vendorTool = 1;
    CCX_OPTION ccx{};
    std::map<std::string, uint32_t> numbers;
};

struct QuietAdapterHost final : vddialogs::IAdapterPagesHost {
    uint32_t ShiftToVendorMode() override { return 0; }
    uint32_t ShiftToWzcMode() override { return 0; }
    uint32_t InitializeAdapter() override { return 0; }
    uint32_t CurrentControlMode() const override { return 1; }
    void NotifyAgent(uint32_t, uint32_t) override {}
    void SetSettingsChanged() override {}
    void ShowError(uint32_t, uint32_t) override {}
};

}  // namespace vdtest
