#pragma once
// The driver parameters of the selected adapter that Veradyn.ini describes: [CustomParam] gives
// each vendor's count, the vendor's section names one section per parameter, and that section
// says how the parameter is edited. Descriptions read their current values from the adapter;
// editors keep what the user chose, check it and write it back. No widget here: the page's
// widgets show an editor's state and hand it the user's changes.
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/kit/program_ui.h"

class CLogFile;

namespace vdkit {
class CAppSettings;
}

namespace vddialogs {

using vdkit::IMessageBox;
using vdkit::IStrings;

// The network library's driver-parameter calls.
class IAdapterParamApi {
public:
    virtual ~IAdapterParamApi() = default;
    virtual uint32_t GetAdapterParam(const char* name, uint32_t* size, void* buffer) = 0;
    virtual uint32_t SetAdapterParam(const char* name, uint32_t type, uint32_t size, const void* data) = 0;
};

enum ParamType : uint32_t { kParamRange = 1, kParamText = 2, kParamList = 3, kParamSlider = 4, kParamSubList = 5 };
enum ParamValueType : uint32_t { kValueNone = 0, kValueString = 1, kValueNumber = 4 };

// A whole text as a signed number: base 16 takes an optional "0x", any other base is decimal.
std::optional<int64_t> parseParamNumber(std::string_view text, int32_t base = 10);
// Decimal, or "0x" and hexadecimal digits for base 16.
std::string formatParamNumber(int64_t value, int32_t base = 10);

// The value a parameter holds on the adapter.
class CAdapterParamValue {
public:
    // Reads the value from the adapter; a failed or empty read takes the default. False when
    // the read failed and there is no default.
    bool Load(IAdapterParamApi& api, const std::string& name, uint32_t valueType, uint32_t limit,
              const std::optional<std::string>& fallback, int32_t base);
    void SetText(std::string_view text);
    bool Equals(std::string_view text) const;
    std::string GetText() const;
    int32_t GetInt() const { return number_; }
    uint32_t type() const { return type_; }
    // Writes text; true when it was written (value type 0 writes nothing and answers true).
    bool Apply(IAdapterParamApi& api, CLogFile& log, const std::string& name, std::string_view text);

private:
    uint32_t type_ = kValueNone;
    int32_t number_ = 0;
    std::string text_;
    uint32_t size_ = 4;
    int32_t base_ = 10;
};

struct ParamChoice {
    std::string value;
    std::string text;
    friend bool operator==(const ParamChoice&, const ParamChoice&) = default;
};

// One described parameter; the section name is the driver value's name.
class CParamDesc {
public:
    // Reads the description and the current value; false leaves the parameter out.
    bool Load(const vdkit::CAppSettings& settings, IAdapterParamApi& api, std::string_view section,
              bool subParameter = false);
    bool Apply(IAdapterParamApi& api, CLogFile& log, std::string_view text) {
        return value.Apply(api, log, section, text);
    }

    // Whether two value texts name the same value for this parameter.
    bool SameValue(std::string_view a, std::string_view b) const;
    std::optional<int64_t> DefaultNumber() const;
    // Slider: its ends in order, the step (1 for 0 or less) and the last position.
    int64_t Low() const { return std::min<int64_t>(min, max); }
    int64_t High() const { return std::max<int64_t>(min, max); }
    int64_t Step() const { return step > 0 ? step : 1; }
    int64_t LastPosition() const;
    int32_t NumberBase() const { return type == kParamRange ? base : 10; }

    std::string section, name, help;
    uint32_t type = 0;
    std::optional<std::string> defaultText, unselected;
    CAdapterParamValue value;
    uint32_t limit = 255;
    int32_t min = INT32_MIN, max = INT32_MAX, step = 1, base = 10;
    std::string minDesc, maxDesc;
    std::vector<ParamChoice> choices;
    std::vector<std::unique_ptr<CParamDesc>> subParams;  // one per choice (type 5)

private:
    bool loadChoices(const vdkit::CAppSettings& settings);
};

// The vendor's section name: "Intel", "Atheros" or "UNKNOWN".
const char* paramVendorName(uint32_t vendor);
// The vendor's parameters that load, in the file's order.
std::vector<std::unique_ptr<CParamDesc>> LoadParamDescs(const vdkit::CAppSettings& settings, IAdapterParamApi& api,
                                                        CLogFile& log, uint32_t vendor);

// What an editor checks and writes with.
struct ParamEnv {
    IAdapterParamApi& api;
    CLogFile& log;
    const IStrings& strings;
    IMessageBox& box;
};

// The editing state of one parameter and its own copy of the stored value.
class CParamEditor {
public:
    explicit CParamEditor(CParamDesc& desc) : desc_(desc), stored_(desc.value) {}
    virtual ~CParamEditor() = default;
    CParamEditor(const CParamEditor&) = delete;
    CParamEditor& operator=(const CParamEditor&) = delete;

    virtual void Init() { SetText(stored_.GetText()); }
    virtual void Reset() = 0;
    // The message is filled only when one is asked for.
    virtual bool Validate(const IStrings& strings, QString* message) const = 0;
    virtual void SetText(std::string_view text) = 0;
    virtual std::string GetText() const = 0;
    virtual bool IsChanged() const;
    virtual bool ValidateAndStore(ParamEnv& env);

    CParamDesc& desc() const { return desc_; }
    const CAdapterParamValue& stored() const { return stored_; }
    // The text was written to the adapter: it is the stored value and the editor's text.
    void Written(std::string_view text) {
        stored_.SetText(text);
        SetText(text);
    }

protected:
    bool store(ParamEnv& env);
    CParamDesc& desc_;
    CAdapterParamValue stored_;
};

// Types 1 and 2: a text with an optional spin.
class CParamEditEditor final : public CParamEditor {
public:
    using CParamEditor::CParamEditor;
    void Reset() override;
    bool Validate(const IStrings& strings, QString* message) const override;
    void SetText(std::string_view text) override { text_ = std::string(text); }
    std::string GetText() const override { return text_; }
    bool HasSpin() const { return desc_.type == kParamRange; }
    // One spin click up (+1) or down (-1): the number moves by the step, within the range.
    void Spin(int direction);

private:
    std::string text_;
};

// Type 3, and the list of type 5.
class CParamComboEditor : public CParamEditor {
public:
    using CParamEditor::CParamEditor;
    void Init() override;
    void Reset() override { Select(defaultChoice_); }
    bool Validate(const IStrings& strings, QString* message) const override;
    void SetText(std::string_view text) override;
    std::string GetText() const override;
    int Selection() const { return selection_; }
    virtual void Select(int index) { selection_ = index; }
    int DefaultChoice() const { return defaultChoice_; }

protected:
    int find(std::string_view value) const;
    int selection_ = -1;
    int defaultChoice_ = -1;
};

// Type 4: a slider over the range in steps, with a check for a default outside it.
class CParamSliderEditor final : public CParamEditor {
public:
    using CParamEditor::CParamEditor;
    void Reset() override;
    bool Validate(const IStrings& strings, QString* message) const override;
    void SetText(std::string_view text) override;
    std::string GetText() const override;
    bool HasDefaultCheck() const;
    bool DefaultChecked() const { return checked_; }
    void SetDefaultChecked(bool on) { checked_ = on && HasDefaultCheck(); }
    int64_t Position() const { return position_; }
    void SetPosition(int64_t position) { position_ = position; }

private:
    int64_t position_ = 0;
    bool checked_ = false;
};

// Type 5: a list whose choices each carry a sub-parameter.
class CParamSubComboEditor final : public CParamComboEditor {
public:
    CParamSubComboEditor(CParamDesc& desc);
    void Init() override;
    void Reset() override;
    bool Validate(const IStrings& strings, QString* message) const override;
    bool IsChanged() const override;
    bool ValidateAndStore(ParamEnv& env) override;
    // The sub-editor of the selected choice; null when none is selected.
    CParamEditor* Shown() const;
    CParamEditor& Sub(size_t index) const { return *subs_[index]; }
    size_t SubCount() const { return subs_.size(); }

private:
    void deriveSelection();
    std::vector<std::unique_ptr<CParamEditor>> subs_;
};

// The editor of a description's type; null for a type without one.
std::unique_ptr<CParamEditor> makeParamEditor(CParamDesc& desc);

// The parameters page's model: the descriptions, their editors in list order and the one shown.
class CAdapterParamModel {
public:
    // False when no parameter loads (the page is not offered).
    bool Load(const vdkit::CAppSettings& settings, IAdapterParamApi& api, CLogFile& log, uint32_t vendor);

    size_t Count() const { return editors_.size(); }
    CParamEditor& Editor(size_t index) const { return *editors_[index]; }
    int Shown() const { return shown_; }
    void Show(int index) { shown_ = index; }
    // The help text of the shown parameter ("<br>" as line breaks); empty outside the list.
    QString ShownHelp() const;
    // The Default button is offered when every parameter has a default.
    bool DefaultOffered() const;

    bool IsModified() const;
    // The shown editor first, then the others in list order; a failure shows its parameter.
    bool Apply(ParamEnv& env);
    void ResetAll();

private:
    std::vector<std::unique_ptr<CParamDesc>> descs_;
    std::vector<std::unique_ptr<CParamEditor>> editors_;
    int shown_ = -1;
};

}  // namespace vddialogs
