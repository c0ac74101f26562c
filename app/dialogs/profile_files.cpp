/*
 * Moves network profiles between the work copy of the profile store and profile files, reaching
 * the store calls, file dialogs and owning manager through interfaces. For an export, FillList
 * builds the rows whose ids the caller then hands to Export with a password. For an import, Open
 * settles the target list and reads the file into entries_, SetTarget may rebuild the rows for
 * another target, and Import takes indexes into entries_. Library status codes are turned into
 * messages here, and a successful import is reported to the owner through SetModified.
 */
#include "app/dialogs/profile_files.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "app/dialogs/profile_book.h"
#include "app/dialogs/security_choices.h"
#include "app/main/error_presentation.h"
#include "common/network_exports.h"
#include "common/profile_store.h"
#include "platform/text/text.h"

namespace vddialogs {

namespace {

namespace mb = vdmain::mb;

// The values are the ids handed to IStrings::text, so a changed number fetches a different text.
enum FileString : uint32_t {
    kStrLocal = 168,
    kStrShared = 169,
    kStrPersonal = 170,
    kTitleOpen = 731,
    kTitleSave = 732,
    kFilterOpen = 733,
    kFilterSave = 734,
    kMsgWrongPassword = 741,
    kMsgUnreadable = 742,
    kPromptPassword = 2581,
    kMsgNoneChecked = 2582,
    kMsgNoPath = 2583,
    kMsgExported = 2584,
    kMsgCannotWrite = 2585,
    kMsgExportFailed = 2586,
    kMsgImportFull = 2705,
    kMsgNoneToImport = 2706,
    kMsgImportFailed = 2707,
    kMsgImported = 2709,
    kMsgSsidTaken = 2711,
    kMsgNameTaken = 2712,
    kTextUnusable = 2722,
    kAskVendorMode = 2720,
};

constexpr uint32_t kWorkCopy = 1;
// FillList takes this answer of GetProfileNum as a failure; untested, it would pass for a count of
// 4294967295.
constexpr uint32_t kNoCount = 0xFFFFFFFF;

// The length is passed explicitly, so the field's text need not end in a zero byte.
QString fieldString(std::span<const char> field) {
    const std::string_view text = platform::fieldText(field);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The library takes paths as const char*, hence Qt's 8-bit file name encoding. A pointer from
// constData() is good only while the returned QByteArray lives.
QByteArray pathBytes(const QString& path) { return QFile::encodeName(path); }

// Shows the wait cursor for one scope; the destructor takes it away on each way out. Copying is
// disabled because the copy's destructor would switch the cursor off too early.
class WaitCursor {
public:
    explicit WaitCursor(IFileChooser& chooser) : chooser_(chooser) { chooser_.SetWaitCursor(true); }
    ~WaitCursor() { chooser_.SetWaitCursor(false); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    IFileChooser& chooser_;
};

}  // namespace

// The leading :: selects the library function; without it the call would find this member again
// and recurse without end. The other forwarders of this class rely on the same.
uint32_t CLibraryProfileFileApi::GetProfileNum(uint32_t saved, uint32_t kind) { return ::GetProfileNum(saved, kind); }

uint32_t CLibraryProfileFileApi::GetProfileInfo(uint32_t saved, uint32_t kind, uint32_t id, uint32_t position,
                                                BASICPROFILE_INFO* out) {
    return ::GetProfileInfo(saved, kind, id, position, out);
}

uint32_t CLibraryProfileFileApi::ExportProfile(uint32_t count, const uint32_t* ids, const char* path,
                                               const char* password) {
    return ::ExportProfile(count, ids, path, password);
}

uint32_t CLibraryProfileFileApi::TargetExportFile(const char* path, const char* password, uint32_t* count) {
    return ::TargetExportFile(path, password, count);
}

uint32_t CLibraryProfileFileApi::GetImportProfileList(const char* path, IMPORT_ENTRY* entries, uint32_t capacity) {
    return ::GetImportProfileList(path, entries, capacity);
}

uint32_t CLibraryProfileFileApi::TargetImportProfile(uint32_t saved, const char* path, const char* name,
                                                     uint32_t kind) {
    return ::TargetImportProfile(saved, path, name, kind);
}

uint32_t CLibraryProfileFileApi::IsInvalidProfile2(uint32_t flags, uint32_t controlMode, uint32_t vendor) {
    return ::IsInvalidProfile2(flags, controlMode, vendor);
}

// "home.VPF" stays as it is, "home." becomes "home.vpf" and "home.bak" becomes "home.bak.vpf".
QString withProfileExtension(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && path.mid(dot + 1).compare(QLatin1String(kProfileFileSuffix), Qt::CaseInsensitive) == 0) return path;
    // For an empty path, lastIndexOf gives -1 and size() - 1 is -1 as well, so the test of dot >=
    // 0 keeps "no dot" from passing as "ends in a dot".
    if (dot == path.size() - 1 && dot >= 0) return path + QLatin1String(kProfileFileSuffix);
    return path + QLatin1Char('.') + QLatin1String(kProfileFileSuffix);
}

// Walks the parts in pairs of text and pattern. "Text|*.vpf|All|*.*||" splits into six parts:
// pairs 0 and 2 become filters, and the empty text at 4 ends the loop.
QString fileDialogFilter(const QString& packageFilter) {
    const QStringList parts = packageFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& text = parts[i];
        if (text.isEmpty()) break;
        QString pattern = parts[i + 1];
        // Qt matches "*.*" literally, which would hide names without a dot. It also separates
        // patterns by spaces, not semicolons.
        pattern.replace(QLatin1String("*.*"), QLatin1String("*"));
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        // A text that already holds a parenthesis is taken to carry its own pattern, and the one
        // from the package is dropped.
        filters.push_back(text.contains(QLatin1Char('(')) ? text : text + QLatin1String(" (") + pattern + ')');
    }
    return filters.join(QLatin1String(";;"));
}

QString fileTitle(const QString& path) { return QFileInfo(path).fileName(); }

// Reads both lists completely before adding a row, so a false return leaves rows_ empty. The
// records are kept by id while two id vectors carry the order.
bool CExportProfiles::FillList() {
    rows_.clear();
    IProfileFileApi& api = context_.api;
    const uint32_t personalCount = api.GetProfileNum(kWorkCopy, vdlan::kKindPersonal);
    const uint32_t sharedCount = api.GetProfileNum(kWorkCopy, vdlan::kKindShared);
    if (personalCount == kNoCount || sharedCount == kNoCount) return false;

    std::map<uint32_t, BASICPROFILE_INFO> records;
    std::vector<uint32_t> personal, shared;
    const auto read = [&](uint32_t kind, uint32_t count, std::vector<uint32_t>& order) {
        for (uint32_t index = 0; index < count; ++index) {
            BASICPROFILE_INFO record{};
            const uint32_t status = api.GetProfileInfo(kWorkCopy, kind, 0, index, &record);
            // A position without a usable record is skipped and the rest of the list is still
            // read; another error gives up the whole list.
            if (status == vdlan::kErrProfileNotFound || status == vdlan::kErrBrokenDelete) continue;
            if (status != 0) return false;
            records[record.profileId] = record;
            order.push_back(record.profileId);
        }
        return true;
    };
    if (!read(vdlan::kKindPersonal, personalCount, personal) || !read(vdlan::kKindShared, sharedCount, shared))
        return false;
    // The ids are reordered before the rows are made, because the rows copy whatever order these
    // vectors have.
    MoveAdhocLast(personal, records);
    MoveKind3Last(shared, records);

    const IStrings& strings = context_.security.strings;
    const auto add = [&](uint32_t id, const QString& type) {
        const BASICPROFILE_INFO& record = records.at(id);
        rows_.push_back({id, fieldString(record.name), fieldString(record.ssid), type});
    };
    // Shared profiles are left out when they may not be edited, though they were read above and a
    // failure there still counts.
    if (context_.owner.SharedEditable()) {
        for (const uint32_t id : shared) {
            const uint32_t kind = records.at(id).kind;
            add(id, kind == vdlan::kKindShared  ? strings.text(kStrShared)
                    : kind == vdlan::kKindLocal ? strings.text(kStrLocal)
                                                : QString());
        }
    }
    for (const uint32_t id : personal)
        add(id, records.at(id).kind == vdlan::kKindPersonal ? strings.text(kStrPersonal) : QString());
    return true;
}

// Without checked rows, a chosen file or a path the dialog stays open. Once the library has been
// called it ends with Ok, whatever the status, after a message.
DialogEnd CExportProfiles::Export(std::span<const uint32_t> checked, const QString& password) {
    const IStrings& strings = context_.security.strings;
    IMessageBox& box = context_.security.box;
    if (checked.empty()) {
        box.show(strings.text(kMsgNoneChecked), mb::kOk);
        return DialogEnd::Stay;
    }
    const std::optional<QString> chosen = context_.chooser.SavePath(
        {strings.text(kTitleSave), strings.text(kFilterSave), kProfileFileSuffix});
    if (!chosen) return DialogEnd::Stay;
    // An empty path is a different answer from a cancelled dialog: it gets a message, a cancel
    // does not.
    if (chosen->isEmpty()) {
        box.show(strings.text(kMsgNoPath), mb::kOk);
        return DialogEnd::Stay;
    }
    const QString path = withProfileExtension(*chosen);
    const std::vector<uint32_t> ids(checked.begin(), checked.end());
    uint32_t status = 0;
    {
        // The inner scope ends the wait cursor before a message box waits for the user.
        WaitCursor cursor(context_.chooser);
        status = context_.api.ExportProfile(uint32_t(ids.size()), ids.data(), pathBytes(path).constData(),
                                            password.toUtf8().constData());
    }
    if (status == 0) box.show(vdmain::formatText(strings.text(kMsgExported), fileTitle(path)), mb::kIconAsterisk);
    else if (status == vdlan::kErrFileOpen) box.show(strings.text(kMsgCannotWrite), mb::kOk);
    else context_.presenter.ShowErrorMessage(status, kMsgExportFailed);
    return DialogEnd::Ok;
}

void CImportProfiles::tell(uint32_t id, unsigned type) {
    context_.security.box.show(context_.security.strings.text(id), type);
}

void CImportProfiles::tellWithName(uint32_t id, const IMPORT_ENTRY& entry) {
    context_.security.box.show(vdmain::formatText(context_.security.strings.text(id), fieldString(entry.name)),
                               mb::kOk);
}

// Bits 16 to 19 of the item code tell which branch of the tree is selected: 0x20000 gives 2,
// 0x30000 gives 3. A shared target falls back to personal when shared profiles are locked.
bool CImportProfiles::Open() {
    switch ((context_.owner.CurrentItemCode() >> 16) & 0xF) {
    case 2: target_ = SharedTargetAllowed() ? kShared : kPersonal; break;
    case 3: target_ = kPersonal; break;
    default: return false;
    }
    return LoadFile();
}

// Opens the file, asking for a password only if the library wants one, and gives the user one try
// at it. The count from TargetExportFile then sizes the buffer for GetImportProfileList.
bool CImportProfiles::LoadFile() {
    const IStrings& strings = context_.security.strings;
    const std::optional<QString> chosen = context_.chooser.OpenPath(
        {strings.text(kTitleOpen), strings.text(kFilterOpen), kProfileFileSuffix});
    if (!chosen) return false;
    // Old rows go only after a file was chosen, so cancelling the file dialog keeps the earlier
    // list.
    rows_.clear();
    entries_.clear();

    const QByteArray path = pathBytes(*chosen);
    uint32_t count = 0;
    uint32_t status = context_.api.TargetExportFile(path.constData(), "", &count);
    if (status == vdlan::kErrFilePassword) {
        const std::optional<QString> password = context_.chooser.Password(strings.text(kPromptPassword));
        if (!password) return false;
        status = context_.api.TargetExportFile(path.constData(), password->toUtf8().constData(), &count);
        if (status == vdlan::kErrFilePassword) {
            tell(kMsgWrongPassword);
            return false;
        }
    }
    if (status != 0) {
        context_.presenter.ShowErrorMessage(status, kMsgUnreadable);
        return false;
    }
    path_ = *chosen;
    if (count == 0) {
        tell(kMsgUnreadable);
        return false;
    }
    entries_.assign(count, IMPORT_ENTRY{});
    if (const uint32_t listed = context_.api.GetImportProfileList(path.constData(), entries_.data(), count);
        listed != 0) {
        // The buffer already has count zeroed entries, which must not be taken for profiles after
        // a failed listing.
        entries_.clear();
        context_.presenter.ShowErrorMessage(listed, kMsgUnreadable);
        return false;
    }
    const bool shareable = std::any_of(entries_.begin(), entries_.end(),
                                       [](const IMPORT_ENTRY& e) { return e.sharePossible != 0; });
    // With no shareable entry the shared list would show nothing, so the target changes to
    // personal before the rows are built.
    if (target_ != kShared || !shareable) target_ = kPersonal;
    fillRows();
    return true;
}

// A refused shared target leaves target and rows untouched; a value other than kShared counts as
// personal.
void CImportProfiles::SetTarget(uint32_t target) {
    if (target == kShared && !SharedTargetAllowed()) return;
    target_ = target == kShared ? kShared : kPersonal;
    fillRows();
}

void CImportProfiles::fillRows() {
    rows_.clear();
    for (size_t i = 0; i < entries_.size(); ++i) {
        const IMPORT_ENTRY& entry = entries_[i];
        if (target_ == kShared && entry.sharePossible == 0) continue;
        // The row keeps the index into entries_, not its own position: if entry 1 of three is not
        // shareable, the two rows carry 0 and 2.
        rows_.push_back({int(i), fieldString(entry.name), fieldString(entry.ssid)});
    }
}

// Answers whether the entry may be imported. It asks only in control mode 0, and one agreement
// covers all later entries, since vendorAgreed_ stays set. False means the user declined.
bool CImportProfiles::ConfirmInvalidEntry(int index) {
    if (vendorAgreed_ != 0 || context_.owner.ControlMode() != 0) return true;
    const IMPORT_ENTRY& entry = entries_.at(size_t(index));
    if (context_.api.IsInvalidProfile2(entry.modeChkFlags, 0, context_.owner.Vendor()) == 0) return true;
    // Entries with this flag pass without a question although the check above reported them.
    if ((entry.modeChkFlags & vdlan::kChkLongKey) != 0) return true;
    const QString text = vdmain::formatText(context_.security.strings.text(kTextUnusable), fieldString(entry.name));
    if (!ConfirmVendorOperation(context_.security, text, kAskVendorMode)) return false;
    vendorAgreed_ = 1;
    return true;
}

// Handles the entries one by one; a declined or failed one does not stop the rest, but a full list
// does.
DialogEnd CImportProfiles::Import(std::span<const int> checked) {
    const uint32_t kind = ImportedKind();
    uint32_t count = kind == vdlan::kKindShared ? context_.owner.SharedCount() : context_.owner.PersonalCount();
    if (checked.empty()) {
        tell(kMsgNoneToImport);
        return DialogEnd::Stay;
    }
    const QByteArray path = pathBytes(path_);
    imported_ = 0;
    for (const int index : checked) {
        if (index < 0 || size_t(index) >= entries_.size()) continue;
        if (!ConfirmInvalidEntry(index)) continue;
        // count starts at the target list's size and grows with each success: with maxItems 10 and
        // 8 profiles present, two can be added and the next one ends the loop.
        if (count >= context_.maxItems) {
            tell(kMsgImportFull);
            break;
        }
        const IMPORT_ENTRY& entry = entries_[size_t(index)];
        // The copy provides the terminating zero that c_str() promises, which the view from
        // fieldText need not have.
        const std::string name(platform::fieldText(entry.name));
        uint32_t status = 0;
        {
            WaitCursor cursor(context_.chooser);
            status = context_.api.TargetImportProfile(kWorkCopy, path.constData(), name.c_str(), kind);
        }
        if (status == 0) {
            ++imported_;
            ++count;
        } else if (status == vdlan::kErrNameExists) {
            tellWithName(kMsgNameTaken, entry);
        } else if (status == vdlan::kErrSsidExists) {
            tellWithName(kMsgSsidTaken, entry);
        } else {
            tellWithName(kMsgImportFailed, entry);
        }
    }
    // The owner is marked as modified only if at least one profile really arrived.
    if (imported_ > 0) {
        context_.security.box.show(vdmain::formatText(context_.security.strings.text(kMsgImported),
                                                      QString::number(imported_)),
                                   mb::kIconAsterisk);
        context_.owner.SetModified();
    }
    return DialogEnd::Ok;
}

}  // namespace vddialogs

namespace vddialogs {

// These getters read the book at each call, so it must outlive this object, while the item code is
// fixed at construction.
bool CBookFileOwner::SharedEditable() const { return book_.sharedEditable; }
uint32_t CBookFileOwner::SharedCount() const { return book_.sharedCount(); }
uint32_t CBookFileOwner::PersonalCount() const { return book_.personalCount(); }
uint32_t CBookFileOwner::ControlMode() const { return book_.controlMode; }
uint32_t CBookFileOwner::Vendor() const { return book_.vendor; }

void CBookFileOwner::SetModified() {
    // Calling an empty std::function would throw, so the callback may be left out.
    if (setModified_) setModified_();
}

}  // namespace vddialogs
