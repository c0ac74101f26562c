#pragma once
// Exporting chosen profiles of the profile manager's work copy to a profile file, and importing
// profiles from one into its shared or personal list: what each dialog lists and what its OK does,
// apart from the widgets. Both work on the work copy (store selector 1).
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "app/dialogs/security_api.h"
#include "common/profile_file.h"
#include "common/profile_records.h"

namespace vdmain {
class CErrorPresenter;
}

namespace vddialogs {

// The store and file calls of the two dialogs, with the libraries' arguments and answers.
class IProfileFileApi {
public:
    virtual ~IProfileFileApi() = default;
    virtual uint32_t GetProfileNum(uint32_t saved, uint32_t kind) = 0;
    virtual uint32_t GetProfileInfo(uint32_t saved, uint32_t kind, uint32_t id, uint32_t position,
                                    BASICPROFILE_INFO* out) = 0;
    virtual uint32_t ExportProfile(uint32_t count, const uint32_t* ids, const char* path, const char* password) = 0;
    virtual uint32_t TargetExportFile(const char* path, const char* password, uint32_t* count) = 0;
    virtual uint32_t GetImportProfileList(const char* path, IMPORT_ENTRY* entries, uint32_t capacity) = 0;
    virtual uint32_t TargetImportProfile(uint32_t saved, const char* path, const char* name, uint32_t kind) = 0;
    virtual uint32_t IsInvalidProfile2(uint32_t flags, uint32_t controlMode, uint32_t vendor) = 0;
};

class CLibraryProfileFileApi final : public IProfileFileApi {
public:
    uint32_t GetProfileNum(uint32_t saved, uint32_t kind) override;
    uint32_t GetProfileInfo(uint32_t saved, uint32_t kind, uint32_t id, uint32_t position,
                            BASICPROFILE_INFO* out) override;
    uint32_t ExportProfile(uint32_t count, const uint32_t* ids, const char* path, const char* password) override;
    uint32_t TargetExportFile(const char* path, const char* password, uint32_t* count) override;
    uint32_t GetImportProfileList(const char* path, IMPORT_ENTRY* entries, uint32_t capacity) override;
    uint32_t TargetImportProfile(uint32_t saved, const char* path, const char* name, uint32_t kind) override;
    uint32_t IsInvalidProfile2(uint32_t flags, uint32_t controlMode, uint32_t vendor) override;
};

// What the dialogs read of the profile manager that owns them.
class IProfileFileOwner {
public:
    virtual ~IProfileFileOwner() = default;
    virtual bool SharedEditable() const = 0;
    virtual uint32_t SharedCount() const = 0;
    virtual uint32_t PersonalCount() const = 0;
    virtual uint32_t CurrentItemCode() const = 0;  // the selected tree item's code
    virtual uint32_t ControlMode() const = 0;
    virtual uint32_t Vendor() const = 0;
    virtual void SetModified() = 0;
};

struct CProfileBook;

// The profile manager's side of the dialogs: its records and the code of its tree's current item.
class CBookFileOwner final : public IProfileFileOwner {
public:
    CBookFileOwner(const CProfileBook& book, uint32_t currentItemCode, std::function<void()> setModified)
        : book_(book), itemCode_(currentItemCode), setModified_(std::move(setModified)) {}
    bool SharedEditable() const override;
    uint32_t SharedCount() const override;
    uint32_t PersonalCount() const override;
    uint32_t CurrentItemCode() const override { return itemCode_; }
    uint32_t ControlMode() const override;
    uint32_t Vendor() const override;
    void SetModified() override;

private:
    const CProfileBook& book_;
    uint32_t itemCode_;
    std::function<void()> setModified_;
};

// A file dialog's texts: the filter as the package writes it ("text|pattern|...").
struct FileChoice {
    QString title;
    QString filter;
    QString defaultSuffix;
};

// The user's answers besides the message boxes: a file to write or to read, and the password of
// a protected file. None: cancelled.
class IFileChooser {
public:
    virtual ~IFileChooser() = default;
    virtual std::optional<QString> SavePath(const FileChoice& choice) = 0;  // asks before replacing
    virtual std::optional<QString> OpenPath(const FileChoice& choice) = 0;  // an existing file only
    virtual std::optional<QString> Password(const QString& prompt) = 0;
    virtual void SetWaitCursor(bool on) = 0;
};

struct FileDialogContext {
    IProfileFileApi& api;
    IProfileFileOwner& owner;
    IFileChooser& chooser;
    const SecurityContext& security;  // strings, box and the vendor-mode test
    vdmain::CErrorPresenter& presenter;
    uint32_t maxItems;
};

inline constexpr const char* kProfileFileSuffix = "vpf";

// The path made to end in the profile file extension: ".vpf" is appended unless the text after
// the last dot is "vpf" in any letter case; a path that ends in a dot gets "vpf" only.
QString withProfileExtension(const QString& path);
// The package's filter ("Text|*.vpf|All|*.*||") as a Qt file dialog reads it ("Text (*.vpf);;All (*)").
QString fileDialogFilter(const QString& packageFilter);
// The file's name without its folders.
QString fileTitle(const QString& path);

enum class DialogEnd { Stay, Ok, Cancel };

struct ExportRow {
    uint32_t profileId;
    QString name, ssid, type;
};

class CExportProfiles {
public:
    static constexpr unsigned kPasswordLimit = 32;

    explicit CExportProfiles(const FileDialogContext& context) : context_(context) {}

    // Reads the work copy into the rows (shared ones first when they are editable); false: the
    // dialog ends with Cancel.
    bool FillList();
    const std::vector<ExportRow>& rows() const { return rows_; }

    // The export command with the ids of the checked rows in row order.
    DialogEnd Export(std::span<const uint32_t> checked, const QString& password);

private:
    FileDialogContext context_;
    std::vector<ExportRow> rows_;
};

struct ImportRow {
    int entry;  // index into the file's entries
    QString name, ssid;
};

class CImportProfiles {
public:
    enum Target : uint32_t { kShared = 0, kPersonal = 1 };

    explicit CImportProfiles(const FileDialogContext& context) : context_(context) {}

    // The target from the manager's current item, then the file; false: the dialog ends with Cancel.
    bool Open();
    bool SharedTargetAllowed() const { return context_.owner.SharedEditable(); }
    uint32_t target() const { return target_; }
    // A radio of the target group: the rows follow.
    void SetTarget(uint32_t target);
    const std::vector<ImportRow>& rows() const { return rows_; }
    const QString& path() const { return path_; }
    const std::vector<IMPORT_ENTRY>& entries() const { return entries_; }

    // The import command with the entry indexes of the checked rows in row order.
    DialogEnd Import(std::span<const int> checked);
    bool ConfirmInvalidEntry(int index);

    // Read by the root page after OK.
    bool VendorModeAgreed() const { return vendorAgreed_ != 0; }
    uint32_t ImportedKind() const { return target_ + 1; }
    uint32_t ImportedCount() const { return imported_; }

private:
    bool LoadFile();
    void fillRows();
    void tell(uint32_t id, unsigned type = 0);
    void tellWithName(uint32_t id, const IMPORT_ENTRY& entry);

    FileDialogContext context_;
    uint32_t target_ = kShared;
    QString path_;
    std::vector<IMPORT_ENTRY> entries_;
    std::vector<ImportRow> rows_;
    uint32_t vendorAgreed_ = 0;
    uint32_t imported_ = 0;
};

}  // namespace vddialogs
