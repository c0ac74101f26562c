/*
 * Turns the parameter descriptions of a settings file into editors and writes the edited values
 * through IAdapterParamApi. LoadParamDescs reads each described section with its current value,
 * makeParamEditor picks an editor by type, and CAdapterParamModel owns both, the editors referring
 * to the descriptions. Values travel as text; an editor compares its working text with stored_ to
 * find changes. Storing validates first, then writes, and moves stored_ only when the write
 * succeeded. An editor needs Init before use.
 */
#include "app/dialogs/adapter_params.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "app/kit/app_settings.h"
#include "app/kit/message_dialog.h"
#include "common/log_file.h"

namespace vddialogs {

namespace {

constexpr uint32_t kMsgNotDecimal = 3120, kMsgNotHex = 3121, kMsgOutOfRange = 3122, kMsgTooLong = 3123,
                   kMsgNoChoice = 3125;
// The longest string value a description may name; beyond it the parameter is left out.
constexpr int32_t kMaxLimit = 65535;

// Accepts hexadecimal digits whatever the radix; parseParamNumber turns away a digit that is too
// large for its own.
int digitOf(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Builds the numbered keys of the file, which count from 1: "enum" and 3 give "enum3".
std::string key(std::string_view prefix, int64_t number) { return std::string(prefix) + std::to_string(number); }

// Needed beside parseParamNumber, which lets through numbers up to 4294967296 while a value is
// held in 32 signed bits.
bool fitsInt32(int64_t n) { return n >= INT32_MIN && n <= INT32_MAX; }

// Serves a Validate call that wants only the verdict and passes no message to fill.
struct NoStrings final : IStrings {
    QString text(uint32_t) const override { return {}; }
};

QString qtext(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

}  // namespace

// The whole text has to be a number: a blank, a trailing character, a lone sign or a bare 0x gives
// no value. Any base but 16 is read as decimal. The sign stands before the prefix, so in base 16
// "-0x1F" gives -31, while in base 10 "0x1F" is refused at the x.
std::optional<int64_t> parseParamNumber(std::string_view text, int32_t base) {
    const int radix = base == 16 ? 16 : 10;
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (radix == 16 && text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
    if (text.empty()) return std::nullopt;
    int64_t n = 0;
    for (const char c : text) {
        const int d = digitOf(c);
        if (d < 0 || d >= radix) return std::nullopt;
        // The bound is checked after every digit, so n is at most 4294967296 before it is
        // multiplied, and a text of any length cannot overflow 64 bits.
        n = n * radix + d;
        if (n > int64_t(UINT32_MAX) + 1) return std::nullopt;  // far outside any 32-bit value
    }
    return negative ? -n : n;
}

// Puts the sign before the prefix, the order parseParamNumber reads: -31 in base 16 becomes
// "-0x1F".
std::string formatParamNumber(int64_t value, int32_t base) {
    if (base != 16) return std::to_string(value);
    char text[32];
    std::snprintf(text, sizeof text, "%s0x%llX", value < 0 ? "-" : "",
                  static_cast<unsigned long long>(value < 0 ? -value : value));
    return text;
}

// ---- current value

bool CAdapterParamValue::Load(IAdapterParamApi& api, const std::string& name, uint32_t valueType, uint32_t limit,
                              const std::optional<std::string>& fallback, int32_t base) {
    // Set before anything else, because SetText chooses between text and number by type_ and
    // parses with base_.
    type_ = valueType;
    base_ = base;
    switch (valueType) {
    case kValueNone:
        // A parameter without a driver value: nothing is read, and the number is 0 or comes from
        // the fallback.
        size_ = 4;
        number_ = 0;
        if (fallback) SetText(*fallback);
        return true;
    case kValueNumber: {
        size_ = 4;
        uint32_t read = 0;
        uint32_t size = sizeof read;
        const uint32_t status = api.GetAdapterParam(name.c_str(), &size, &read);
        // A failed read and an empty answer both take the fallback. Without one, a failure refuses
        // the parameter, while an empty answer is accepted and leaves the number as it was.
        if (status != 0 || size == 0) {
            if (!fallback) return status == 0;
            SetText(*fallback);
            return true;
        }
        // The driver's 32 bits are taken as signed, so 0xFFFFFFFF becomes -1; Apply converts back
        // the same way.
        number_ = int32_t(read);
        return true;
    }
    case kValueString: {
        size_ = limit;
        // One zero more than the call is offered, so the text stays terminated even if the driver
        // fills its whole share: a limit of 255 makes a buffer of 257 and offers 256.
        std::vector<char> buffer(size_t(limit) + 2, '\0');
        uint32_t size = limit + 1;
        const uint32_t status = api.GetAdapterParam(name.c_str(), &size, buffer.data());
        if (status != 0 || size == 0) {
            if (!fallback) {
                text_.clear();
                return status == 0;
            }
            text_ = *fallback;
            return true;
        }
        // The reported size is capped at what was offered, and the search stops at the first zero,
        // so it makes no difference whether the driver counts the terminator.
        text_.assign(buffer.data(), strnlen(buffer.data(), std::min<size_t>(size, limit + 1)));
        return true;
    }
    default: return false;
    }
}

// For every type but a string, a text that is no 32-bit number becomes 0 without notice; callers
// that must refuse such a text have to validate it first.
void CAdapterParamValue::SetText(std::string_view text) {
    if (type_ == kValueString) {
        text_ = std::string(text);
        return;
    }
    const auto n = parseParamNumber(text, base_);
    number_ = n && fitsInt32(*n) ? int32_t(*n) : 0;
}

// Numbers are compared by value, so in base 16 both "10" and "0x10" equal 16. A text that is no
// number equals no number.
bool CAdapterParamValue::Equals(std::string_view text) const {
    if (type_ == kValueString) return text == text_;
    const auto n = parseParamNumber(text, base_);
    return n && *n == number_;
}

std::string CAdapterParamValue::GetText() const {
    return type_ == kValueString ? text_ : formatParamNumber(number_, base_);
}

// Writes to the driver first and takes over the value only on success, so this object keeps what
// was last read or stored. A type without a driver value has nothing to write and succeeds.
bool CAdapterParamValue::Apply(IAdapterParamApi& api, CLogFile& log, const std::string& name, std::string_view text) {
    const std::string value(text);
    uint32_t status = 0;
    switch (type_) {
    case kValueNone: return true;
    case kValueString:
        // The length passed to the driver leaves out the terminator.
        status = api.SetAdapterParam(name.c_str(), kValueString, uint32_t(value.size()), value.c_str());
        log.Info("Apply AdapterParam %s (%s)[0x%x]", name.c_str(), value.c_str(), status);
        if (status == 0) text_ = value;
        return status == 0;
    case kValueNumber: {
        const auto n = parseParamNumber(value, base_);
        // Refused before the driver is called; unlike SetText, this does not fall back to 0.
        if (!n || !fitsInt32(*n)) return false;
        const uint32_t data = uint32_t(int32_t(*n));
        status = api.SetAdapterParam(name.c_str(), kValueNumber, sizeof data, &data);
        log.Info("Apply AdapterParam %s (%s)[0x%x]", name.c_str(), value.c_str(), status);
        if (status == 0) number_ = int32_t(data);
        return status == 0;
    }
    default: return false;
    }
}

// ---- descriptions

bool CParamDesc::Load(const vdkit::CAppSettings& settings, IAdapterParamApi& api, std::string_view sectionName,
                      bool subParameter) {
    // The section's name also serves as the parameter's name at the driver. On false the
    // description may be partly filled, and callers discard it. The type is read first, because it
    // decides which further keys apply.
    section = std::string(sectionName);
    type = uint32_t(settings.ReadProfileInt(section, "type", 0));
    if (type < kParamRange || type > kParamSubList) return false;
    // A sub-parameter carries no sub-parameters of its own, so a section cannot name itself.
    if (subParameter && type == kParamSubList) return false;
    name = settings.ReadProfileString(section, "ParamDesc", "");
    help = settings.ReadProfileString(section, "help", "");
    // Both texts stay unset when their key is missing, which differs from a key with an empty
    // text: only a value that is present can be reset to or written for a choice that is not
    // selected.
    if (settings.ProfileKeyExists(section, "UnSelect"))
        unselected = settings.ReadProfileString(section, "UnSelect", "");
    if (settings.ProfileKeyExists(section, "default")) defaultText = settings.ReadProfileString(section, "default", "");

    const int32_t limitRead = settings.ReadProfileInt(section, "LimitText", 255);
    // The limit sizes the buffer in CAdapterParamValue::Load; a negative one would turn into a
    // huge unsigned number.
    if (limitRead < 0 || limitRead > kMaxLimit) return false;
    limit = uint32_t(limitRead);
    // Has to come before value.Load, which parses the driver's value and the default with this
    // base.
    if (type == kParamRange) base = settings.ReadProfileInt(section, "base", 10);
    const uint32_t valueType = uint32_t(settings.ReadProfileInt(section, "Valuetype", 0));
    if (valueType != kValueNone && valueType != kValueString && valueType != kValueNumber) return false;
    if (!value.Load(api, section, valueType, limit, defaultText, NumberBase())) return false;

    switch (type) {
    case kParamRange:
        // Limits missing from the file leave the full signed 32-bit range open.
        min = settings.ReadProfileInt(section, "min", INT32_MIN);
        max = settings.ReadProfileInt(section, "max", INT32_MAX);
        step = settings.ReadProfileInt(section, "step", 1);
        return true;
    case kParamText: return true;
    case kParamList: return loadChoices(settings);
    case kParamSlider: {
        minDesc = settings.ReadProfileString(section, "MinDesc", "");
        maxDesc = settings.ReadProfileString(section, "MaxDesc", "");
        min = settings.ReadProfileInt(section, "min", INT32_MIN);
        max = settings.ReadProfileInt(section, "max", INT32_MAX);
        step = settings.ReadProfileInt(section, "step", 1);
        const int64_t current = value.GetInt();
        // A current value the slider cannot show is replaced by the default, if there is one.
        // Nothing is written to the driver here.
        if ((current < Low() || current > High()) && defaultText) value.SetText(*defaultText);
        return true;
    }
    case kParamSubList: {
        // The sub-parameters share their count with the choices read below, so the sub-parameter
        // at an index belongs to the choice at the same index. One that fails to load therefore
        // refuses the whole parameter instead of shifting the others.
        const int32_t count = settings.ReadProfileInt(section, "enumcount", 0);
        for (int32_t i = 1; i <= count; ++i) {
            auto sub = std::make_unique<CParamDesc>();
            const std::string subSection = settings.ReadProfileString(section, key("SubParam", i), "");
            if (!sub->Load(settings, api, subSection, true)) return false;
            subParams.push_back(std::move(sub));
        }
        return loadChoices(settings);
    }
    default: return false;
    }
}

bool CParamDesc::loadChoices(const vdkit::CAppSettings& settings) {
    // Splits each entry at its first comma, so the second part may hold commas itself: "1,Auto,
    // fast" gives "1" and "Auto, fast". An entry without a comma gets its own number as the first
    // part, so "Auto" as enum2 goes with "2". A missing or empty entry refuses the list, as a gap
    // would break the match with the sub-parameters.
    const int32_t count = settings.ReadProfileInt(section, "enumcount", 0);
    for (int32_t i = 1; i <= count; ++i) {
        const std::string entry = settings.ReadProfileString(section, key("enum", i), "");
        if (entry.empty()) {
            choices.clear();
            return false;
        }
        const size_t comma = entry.find(',');
        if (comma == std::string::npos) choices.push_back({std::to_string(i), entry});
        else choices.push_back({entry.substr(0, comma), entry.substr(comma + 1)});
    }
    return true;
}

// Outside string parameters, two texts that both parse are compared by value, so "01" matches "1";
// if either is no number, the characters decide.
bool CParamDesc::SameValue(std::string_view a, std::string_view b) const {
    if (value.type() == kValueString) return a == b;
    const auto x = parseParamNumber(a, NumberBase()), y = parseParamNumber(b, NumberBase());
    return x && y ? *x == *y : a == b;
}

std::optional<int64_t> CParamDesc::DefaultNumber() const {
    return defaultText ? parseParamNumber(*defaultText, NumberBase()) : std::nullopt;
}

// Positions count steps from 0 at min. From 0 to 100 with step 30 the last is 3, so the slider
// ends at 90. With min above max the span is negative and its size counts: 10 down to 0 with step
// 2 gives 5. The subtraction is done in 64 bits because the full 32-bit range would overflow.
int64_t CParamDesc::LastPosition() const {
    const int64_t span = (int64_t(max) - int64_t(min)) / Step();
    return span < 0 ? -span : span;
}

// The name is used twice by LoadParamDescs: as the key of the count in CustomParam and as the
// section that lists the parameters.
const char* paramVendorName(uint32_t vendor) {
    switch (vendor) {
    case 1: return "Intel";
    case 2: return "Atheros";
    default: return "UNKNOWN";
    }
}

std::vector<std::unique_ptr<CParamDesc>> LoadParamDescs(const vdkit::CAppSettings& settings, IAdapterParamApi& api,
                                                        CLogFile& log, uint32_t vendor) {
    const std::string vendorName = paramVendorName(vendor);
    // Only logged: loading goes on with the fallback name and finds whatever the file holds under
    // it.
    if (vendor != 1 && vendor != 2) log.Error("The vender type(%d) of the selection adaptor is illegal.", int(vendor));
    std::vector<std::unique_ptr<CParamDesc>> descs;
    const int32_t count = settings.ReadProfileInt("CustomParam", vendorName, 0);
    for (int32_t i = 1; i <= count; ++i) {
        const std::string section = settings.ReadProfileString(vendorName, key("ParamDesc", i), "");
        auto desc = std::make_unique<CParamDesc>();
        // A description that cannot be loaded is left out while the rest keep the order of the
        // file, so an index in the result need not match the number in the key.
        if (desc->Load(settings, api, section)) descs.push_back(std::move(desc));
    }
    return descs;
}

// ---- editors

bool CParamEditor::IsChanged() const {
    // An empty text counts as unchanged; that is what a list without a selection returns, so it is
    // not offered for storing.
    const std::string text = GetText();
    return !text.empty() && !stored_.Equals(text);
}

// Validates, writes and then moves stored_, in that order, so a refused or failed value still
// counts as changed. Only a validation message is shown here; a failed write is reported through
// the result alone.
bool CParamEditor::store(ParamEnv& env) {
    QString message;
    if (!Validate(env.strings, &message)) {
        if (!message.isEmpty()) env.box.show(message, vdkit::mb::kOk | vdkit::mb::kIconExclamation);
        return false;
    }
    const std::string text = GetText();
    if (!desc_.Apply(env.api, env.log, text)) return false;
    stored_.SetText(text);
    return true;
}

bool CParamEditor::ValidateAndStore(ParamEnv& env) { return !IsChanged() || store(env); }

void CParamEditEditor::Reset() {
    if (desc_.defaultText) SetText(*desc_.defaultText);
}

// A string is held to its length in bytes, so a character that takes two bytes in UTF-8 counts
// twice. A number must parse in the parameter's base and lie within min and max, both included. A
// parameter without a driver value passes. A null message asks for the verdict only.
bool CParamEditEditor::Validate(const IStrings& strings, QString* message) const {
    const CAdapterParamValue& value = desc_.value;
    if (value.type() == kValueString) {
        if (text_.size() <= desc_.limit) return true;
        if (message) *message = strings.text(kMsgTooLong).arg(qtext(desc_.name), QString::number(desc_.limit));
        return false;
    }
    if (value.type() != kValueNumber) return true;
    const int32_t base = desc_.NumberBase();
    const auto n = parseParamNumber(text_, base);
    if (!n) {
        if (message) *message = strings.text(base == 16 ? kMsgNotHex : kMsgNotDecimal).arg(qtext(desc_.name));
        return false;
    }
    if (*n >= desc_.min && *n <= desc_.max) return true;
    // The number and its limits are shown in the parameter's own base, the way the user types
    // them.
    if (message)
        *message = strings.text(kMsgOutOfRange)
                       .arg(qtext(desc_.name), qtext(formatParamNumber(*n, base)),
                            qtext(formatParamNumber(desc_.min, base)), qtext(formatParamNumber(desc_.max, base)));
    return false;
}

// A text that is no number starts from min. The sum is made in 64 bits, so a step past the 32-bit
// range is clamped instead of wrapping: from 95 with step 10 and a maximum of 100, one step up
// gives 100.
void CParamEditEditor::Spin(int direction) {
    const int32_t base = desc_.NumberBase();
    const int64_t current = parseParamNumber(text_, base).value_or(desc_.min);
    const int64_t moved = std::clamp<int64_t>(current + direction * desc_.Step(), desc_.Low(), desc_.High());
    text_ = formatParamNumber(moved, base);
}

void CParamComboEditor::Init() {
    // A stored value that matches no choice leaves nothing selected, -1, and the same goes for the
    // default.
    selection_ = find(stored_.GetText());
    defaultChoice_ = desc_.defaultText ? find(*desc_.defaultText) : -1;
}

// Matches with SameValue, so a number choice written as "01" is found for a driver value of 1.
// Among choices of equal value the first wins.
int CParamComboEditor::find(std::string_view value) const {
    for (size_t i = 0; i < desc_.choices.size(); ++i)
        if (desc_.SameValue(desc_.choices[i].value, value)) return int(i);
    return -1;
}

bool CParamComboEditor::Validate(const IStrings& strings, QString* message) const {
    if (selection_ < 0 || size_t(selection_) >= desc_.choices.size()) {
        if (message) *message = strings.text(kMsgNoChoice).arg(qtext(desc_.name));
        return false;
    }
    // A choice written in the file must still be a number where the driver takes one.
    if (desc_.value.type() == kValueNumber && !parseParamNumber(desc_.choices[size_t(selection_)].value)) {
        if (message) *message = strings.text(kMsgNotDecimal).arg(qtext(desc_.name));
        return false;
    }
    return true;
}

void CParamComboEditor::SetText(std::string_view text) { Select(find(text)); }

std::string CParamComboEditor::GetText() const {
    if (selection_ < 0) return {};
    return size_t(selection_) < desc_.choices.size() ? desc_.choices[size_t(selection_)].value : std::string();
}

void CParamSliderEditor::Reset() {
    if (desc_.defaultText) SetText(*desc_.defaultText);
}

// A default outside the slider's range cannot be reached by moving it and needs a check of its
// own: with a range of 0 to 100, a default of -1 gives true and one of 50 false.
bool CParamSliderEditor::HasDefaultCheck() const {
    const auto n = desc_.DefaultNumber();
    return n && (*n < desc_.Low() || *n > desc_.High());
}

void CParamSliderEditor::SetText(std::string_view text) {
    const auto n = parseParamNumber(text);
    // The out-of-range default sets the check and leaves the position where it was, so the slider
    // has a valid place once the check is cleared.
    if (HasDefaultCheck() && n && n == desc_.DefaultNumber()) {
        checked_ = true;
        return;
    }
    checked_ = false;
    // A text that is no number lands on min. Division drops what lies between two steps: from 0 to
    // 100 with step 10, 47 gives position 4. With min 100 and max 0, 70 gives -3, which is turned
    // into position 3.
    const int64_t clamped = std::clamp<int64_t>(n.value_or(desc_.min), desc_.Low(), desc_.High());
    const int64_t position = (clamped - desc_.min) / desc_.Step();
    position_ = position < 0 ? -position : position;
}

std::string CParamSliderEditor::GetText() const {
    // Reverses SetText, counting from min towards max: position 3 from 100 down to 0 with step 10
    // gives 70. While the check is set, the default's own text is returned and the position
    // ignored.
    if (checked_) return desc_.defaultText.value_or(std::string());
    const int64_t sign = desc_.max >= desc_.min ? 1 : -1;
    return formatParamNumber(desc_.min + sign * position_ * desc_.Step());
}

bool CParamSliderEditor::Validate(const IStrings& strings, QString* message) const {
    // With the check set the position does not matter, as GetText does not use it.
    if (checked_ || (position_ >= 0 && position_ <= desc_.LastPosition())) return true;
    if (message)
        *message = strings.text(kMsgOutOfRange)
                       .arg(qtext(desc_.name), QString::number(position_), QStringLiteral("0"),
                            QString::number(desc_.LastPosition()));
    return false;
}

CParamSubComboEditor::CParamSubComboEditor(CParamDesc& desc) : CParamComboEditor(desc) {
    // Keeps the order of the sub-parameters, so that an index in subs_ is also the index of the
    // choice. No entry is null, because CParamDesc::Load accepts only types makeParamEditor knows,
    // and nesting ends here because it refuses a list with sub-parameters as a sub-parameter.
    for (const auto& sub : desc.subParams) subs_.push_back(makeParamEditor(*sub));
}

// The editor stays owned by subs_. Null means that no choice is selected.
CParamEditor* CParamSubComboEditor::Shown() const {
    if (selection_ < 0 || size_t(selection_) >= subs_.size()) return nullptr;
    return subs_[size_t(selection_)].get();
}

void CParamSubComboEditor::Init() {
    CParamComboEditor::Init();
    for (const auto& sub : subs_) sub->Init();
    // A sub-parameter left at its unselected value that is no valid value of its own starts
    // from its default.
    const NoStrings none;
    for (const auto& sub : subs_) {
        const CParamDesc& d = sub->desc();
        // With a range from 1, an unselected value of 0 and a default of 50, the editor starts at
        // 50. Only the working text changes; stored_ keeps the 0, so the default is written when
        // this choice is stored.
        if (d.unselected && d.defaultText && sub->stored().Equals(*d.unselected) && !sub->Validate(none, nullptr))
            sub->SetText(*d.defaultText);
    }
    // Without a driver value of its own, the list has to learn its choice from the sub-parameters,
    // which must be initialised by now.
    if (desc_.value.type() == kValueNone) deriveSelection();
}

// Takes the one choice whose sub-parameter differs from its unselected value: with 0 as the
// unselected value of all three, driver values of 0, 5 and 0 select index 1. Two that differ, or a
// sub-parameter without an unselected value, make the choice ambiguous, and the selection from
// Init stays.
void CParamSubComboEditor::deriveSelection() {
    int chosen = -1;
    bool conflict = false;
    for (size_t i = 0; i < subs_.size() && !conflict; ++i) {
        const CParamDesc& d = subs_[i]->desc();
        if (!d.unselected) {
            conflict = true;
        } else if (!d.value.Equals(*d.unselected)) {
            if (chosen >= 0) conflict = true;
            chosen = int(i);
        }
    }
    if (conflict) return;
    // All sub-parameters are unselected, so the default choice applies if there is one.
    if (chosen < 0) {
        if (desc_.defaultText) SetText(*desc_.defaultText);
        chosen = selection_;
    }
    Select(chosen);
    // The derived choice becomes the baseline, so it is not taken for a change by the user.
    stored_.SetText(GetText());
}

void CParamSubComboEditor::Reset() {
    CParamComboEditor::Reset();
    // Asked for after the list itself was reset, so this is the sub-editor of the choice now in
    // force. The others keep their edits.
    if (CParamEditor* sub = Shown()) sub->Reset();
}

bool CParamSubComboEditor::Validate(const IStrings& strings, QString* message) const {
    if (!CParamComboEditor::Validate(strings, message)) return false;
    // Only the sub-editor of the current choice is checked; an invalid text under another choice
    // does not block storing.
    const CParamEditor* sub = Shown();
    return !sub || sub->Validate(strings, message);
}

// Edits under a choice that is not selected do not count, since they would not be stored.
bool CParamSubComboEditor::IsChanged() const {
    const CParamEditor* sub = Shown();
    return CParamComboEditor::IsChanged() || (sub && sub->IsChanged());
}

// Writes the choice, then the unselected values of the other sub-parameters, then the chosen one's
// value. This leaves at most one sub-parameter away from its unselected value, which
// deriveSelection relies on at the next load. store validates the shown sub-editor too, so an
// invalid text stops everything before the first write. A write that fails later leaves the
// earlier ones in place.
bool CParamSubComboEditor::ValidateAndStore(ParamEnv& env) {
    if (!IsChanged()) return true;
    if (!store(env)) return false;
    for (size_t i = 0; i < subs_.size(); ++i) {
        if (int(i) == selection_) continue;
        CParamEditor& sub = *subs_[i];
        CParamDesc& d = sub.desc();
        if (!d.unselected) continue;
        if (!d.Apply(env.api, env.log, *d.unselected)) return false;
        sub.Written(*d.unselected);
    }
    CParamEditor* shown = Shown();
    return !shown || shown->ValidateAndStore(env);
}

// Range and text share one editor, whose checks go by the value's type. The description must
// outlive the editor, which refers to it, and the caller still has to call Init. An unknown type
// gives null.
std::unique_ptr<CParamEditor> makeParamEditor(CParamDesc& desc) {
    switch (desc.type) {
    case kParamRange:
    case kParamText: return std::make_unique<CParamEditEditor>(desc);
    case kParamList: return std::make_unique<CParamComboEditor>(desc);
    case kParamSlider: return std::make_unique<CParamSliderEditor>(desc);
    case kParamSubList: return std::make_unique<CParamSubComboEditor>(desc);
    default: return nullptr;
    }
}

// ---- page model

bool CAdapterParamModel::Load(const vdkit::CAppSettings& settings, IAdapterParamApi& api, CLogFile& log,
                              uint32_t vendor) {
    // The editors go first because they refer to the descriptions that the next line replaces.
    editors_.clear();
    descs_ = LoadParamDescs(settings, api, log, vendor);
    for (const auto& desc : descs_) {
        auto editor = makeParamEditor(*desc);
        if (!editor) continue;
        editor->Init();
        editors_.push_back(std::move(editor));
    }
    shown_ = editors_.empty() ? -1 : 0;
    return !editors_.empty();
}

QString CAdapterParamModel::ShownHelp() const {
    if (shown_ < 0 || size_t(shown_) >= editors_.size()) return {};
    // The file marks line breaks in help texts with a break tag, which is turned into a newline
    // for plain text.
    return qtext(editors_[size_t(shown_)]->desc().help).replace(QStringLiteral("<br>"), QStringLiteral("\n"));
}

// A single parameter without a default withdraws the offer, since a reset could not bring all of
// them to their defaults. An empty list answers true.
bool CAdapterParamModel::DefaultOffered() const {
    return std::all_of(editors_.begin(), editors_.end(),
                       [](const auto& e) { return e->desc().defaultText.has_value(); });
}

bool CAdapterParamModel::IsModified() const {
    return std::any_of(editors_.begin(), editors_.end(), [](const auto& e) { return e->IsChanged(); });
}

// Stores the shown parameter first and then the others in list order. The first failure ends the
// run and makes its editor the shown one, so the page can bring it up. Parameters already stored
// stay stored and count as unchanged in the next attempt.
bool CAdapterParamModel::Apply(ParamEnv& env) {
    auto attempt = [&](size_t index) {
        if (editors_[index]->ValidateAndStore(env)) return true;
        shown_ = int(index);
        return false;
    };
    if (shown_ >= 0 && size_t(shown_) < editors_.size() && !attempt(size_t(shown_))) return false;
    // attempt changes shown_ only on failure, which ends the loop, so the comparison keeps
    // skipping the parameter handled above.
    for (size_t i = 0; i < editors_.size(); ++i)
        if (int(i) != shown_ && !attempt(i)) return false;
    return true;
}

void CAdapterParamModel::ResetAll() {
    // Changes only what the editors hold; the driver gets the defaults with the next Apply.
    for (const auto& editor : editors_) editor->Reset();
}

}  // namespace vddialogs
