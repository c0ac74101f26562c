#pragma once
// The security choices the profile and EAP pages offer: a combo box that keeps a code behind each
// entry, its four fillers, and the small checks those pages share.
#include <QComboBox>

#include <cstdint>
#include <string_view>
#include <vector>

#include "app/dialogs/security_api.h"

namespace vddialogs {

class CEapSettings;

// One entry of a choice list: the string shown and the code behind it.
struct Choice {
    uint32_t stringId;
    uint32_t code;
    friend bool operator==(const Choice&, const Choice&) = default;
};

// The entries of each filler, in list order.
std::vector<Choice> authModeChoices(const SecurityContext& context, uint32_t controlMode, bool adhoc, bool omitShared);
std::vector<Choice> encryptionChoices(uint32_t authentication, uint32_t controlMode, bool adhoc);
std::vector<Choice> eapTypeChoices(const SecurityContext& context, const CEapSettings& model, bool restrictShared);
std::vector<Choice> credentialSourceChoices(const CEapSettings& model);

class CItemDataCombo : public QComboBox {
public:
    CItemDataCombo(const IStrings& strings, QWidget* parent = nullptr) : QComboBox(parent), strings_(strings) {}

    int AddItem(uint32_t stringId, uint32_t code);
    // -1 when nothing is selected (code untouched).
    int GetSelData(uint32_t& code) const;
    // -1 when no entry holds the code (the selection stays).
    int SelectData(uint32_t code);

    void FillAuthModes(const SecurityContext& context, uint32_t controlMode, bool adhoc, bool omitShared);
    void FillEncryptions(uint32_t authentication, uint32_t controlMode, bool adhoc);
    void FillEapTypes(const SecurityContext& context, const CEapSettings& model, bool restrictShared);
    void FillCredentialSources(const CEapSettings& model);

private:
    void fill(const std::vector<Choice>& choices);
    const IStrings& strings_;
};

// The key's length when the text is a valid WEP key for the adapter's vendor, else 0.
uint32_t GetWepKeyLength(std::string text, uint32_t vendor);
// The string id of a key length's description; 0 (no text) for other lengths.
uint32_t wepKeyLengthTextId(uint32_t length);
QString GetWepKeyLengthText(const IStrings& strings, uint32_t length);
bool IsPskAuthCode(uint32_t authentication);
// No double-byte character: the text's UTF-16 length equals its byte length.
bool IsSingleByteText(std::string_view text);
// True only when vendor mode is usable and the user answered Yes (question 2720 when 0 is given).
bool ConfirmVendorOperation(const SecurityContext& context, const QString& text, uint32_t questionId);
bool ConfirmVendorOperation(const IStrings& strings, IMessageBox& box, bool vendorModeUsable, const QString& text,
                            uint32_t questionId);

}  // namespace vddialogs
