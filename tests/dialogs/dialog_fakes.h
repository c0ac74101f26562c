#pragma once
// Fakes for the security dialogs: strings that name their id, a message box that records the
// ids it was shown and answers from a script, and a scripted network library.
#include <QString>

#include <cstring>
#include <deque>
#include <vector>

#include "app/dialogs/security_api.h"

namespace vdtest {

// Every string is "#<id>"; the message box turns such a text back into its id.
struct IdStrings final : vddialogs::IStrings {
    QString text(uint32_t id) const override { return QStringLiteral("#%1").arg(id); }
};

struct RecordingBox final : vddialogs::IMessageBox {
    int show(const QString& text, unsigned type) override {
        texts.push_back(text);
        types.push_back(type);
        bool number = false;
        const uint32_t id = text.startsWith('#') ? text.mid(1).toUInt(&number) : 0;
        ids.push_back(number ? id : 0);
        if (answers.empty()) return 1;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::vector<QString> texts;
    std::vector<uint32_t> ids;
    std::vector<unsigned> types;
    std::deque<int> answers;
};

struct ScriptedSecurityApi final : vddialogs::ISecurityApi {
    uint32_t IsInvalidProfile(uint32_t flags) override {
        ++invalidAsked;
        return flags == 3 ? wzcLacks : 0;
    }
    uint32_t IsSimInstall() override { return sim; }
    uint32_t GetPacList(uint32_t* count, PAC_ENTRY* entries) override {
        if (!entries) {
            if (countStatus) return countStatus;
            *count = reportedCount ? reportedCount : uint32_t(pacs.size());
            return 0;
        }
        if (listStatus) return listStatus;
        const size_t n = std::min<size_t>(*count, pacs.size());
        std::memcpy(entries, pacs.data(), n * sizeof(PAC_ENTRY));
        *count = reportedCount ? reportedCount : uint32_t(pacs.size());
        return 0;
    }
    uint32_t wzcLacks = 0;
    uint32_t sim = 0;
    int invalidAsked = 0;
    std::vector<PAC_ENTRY> pacs;
    uint32_t reportedCount = 0;  // nonzero: a count other than the list's
    uint32_t countStatus = 0, listStatus = 0;
};

inline PAC_ENTRY makePac(std::initializer_list<uint8_t> aid, const char* text1, const char* text2) {
    PAC_ENTRY pac{};
    std::copy(aid.begin(), aid.end(), pac.aid);
    pac.aidLength = uint32_t(aid.size());
    std::strncpy(pac.text1, text1, sizeof pac.text1 - 1);
    std::strncpy(pac.text2, text2, sizeof pac.text2 - 1);
    return pac;
}

// The strings, box and library of one test, with the context the dialogs read.
struct SecurityRig {
    IdStrings strings;
    RecordingBox box;
    ScriptedSecurityApi api;
    vddialogs::SecurityContext context{api, strings, box, false, 0};
};

}  // namespace vdtest
