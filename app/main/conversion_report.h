#pragma once
// The report that the command-line profile tool leaves in the user's temporary folder. It is read
// only from a folder private to the user (a directory of the user's own, mode 0700 or stricter),
// opened without following links, and only when it is the user's own regular file of at most
// kMaxReportBytes; it is removed from that same folder, and only when the name still names the
// file that was read.
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace vdmain {

inline constexpr size_t kMaxReportBytes = 1 << 20;

class ConversionReport {
public:
    enum class Refusal { None, Missing, FolderNotPrivate, NotOwnRegularFile, TooLarge, Unreadable };

    // Reads folder/name; none, with the reason in refusal, when it is missing or refused.
    static std::optional<ConversionReport> open(const std::filesystem::path& folder, const std::string& name,
                                                Refusal* refusal = nullptr);
    ~ConversionReport();
    ConversionReport(ConversionReport&& other) noexcept;
    ConversionReport& operator=(ConversionReport&&) = delete;
    ConversionReport(const ConversionReport&) = delete;

    const std::string& html() const { return html_; }
    std::filesystem::path path() const { return folder_ / name_; }
    // Removes the file read, when the name in the folder still names it.
    bool remove();

private:
    ConversionReport() = default;
    int folderFd_ = -1;
    std::filesystem::path folder_;
    std::string name_;
    std::string html_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

}  // namespace vdmain
