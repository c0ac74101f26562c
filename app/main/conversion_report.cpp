/*
 * Loads a report from a folder private to the user and can later delete that same file. Folder and
 * file are checked through open descriptors, so the file that passed the checks is the one read.
 * The result keeps the folder's descriptor and the file's device and inode, which remove()
 * compares before it unlinks the name.
 */
#include "app/main/conversion_report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace vdmain {

namespace {

// Closes the descriptor on every early return; release() gives it away and leaves -1, which the
// destructor ignores.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    int release() { return std::exchange(fd, -1); }
};

}  // namespace

std::optional<ConversionReport> ConversionReport::open(const std::filesystem::path& folder, const std::string& name,
                                                       Refusal* refusal) {
    auto refuse = [&](Refusal why) -> std::optional<ConversionReport> {
        if (refusal) *refusal = why;
        return std::nullopt;
    };
    if (refusal) *refusal = Refusal::None;
    // A slash would let openat leave the folder that is checked below.
    if (name.empty() || name.find('/') != std::string::npos) return refuse(Refusal::Missing);

    Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (dir.fd < 0) return refuse(Refusal::Missing);
    struct stat ds {};
    // No group or other permission bit may be set: 0700 passes, while 0750 leaves 050 under the
    // mask and is refused.
    if (::fstat(dir.fd, &ds) != 0 || !S_ISDIR(ds.st_mode) || ds.st_uid != ::geteuid() || (ds.st_mode & 077) != 0)
        return refuse(Refusal::FolderNotPrivate);

    // O_NONBLOCK keeps the open from waiting when the name is a FIFO; the regular file test then
    // refuses it.
    Fd file{::openat(dir.fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) return refuse(errno == ENOENT ? Refusal::Missing : Refusal::NotOwnRegularFile);
    struct stat fs {};
    if (::fstat(file.fd, &fs) != 0 || !S_ISREG(fs.st_mode) || fs.st_uid != ::geteuid() || fs.st_nlink != 1)
        return refuse(Refusal::NotOwnRegularFile);
    // Checked before the buffer is sized, which bounds the memory used.
    if (fs.st_size < 0 || size_t(fs.st_size) > kMaxReportBytes) return refuse(Refusal::TooLarge);

    ConversionReport report;
    report.html_.resize(size_t(fs.st_size));
    size_t done = 0;
    while (done < report.html_.size()) {
        const ssize_t n = ::read(file.fd, report.html_.data() + done, report.html_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    // A file that grew after the check is cut at the size checked.
    report.html_.resize(done);
    // An empty file gives an empty report; only a file with a size that yields no bytes is
    // refused.
    if (done == 0 && fs.st_size != 0) return refuse(Refusal::Unreadable);
    // Handed over after the last refusal, so the earlier returns still close the folder.
    report.folderFd_ = dir.release();
    report.folder_ = folder;
    report.name_ = name;
    report.device_ = fs.st_dev;
    report.inode_ = fs.st_ino;
    return report;
}

ConversionReport::~ConversionReport() {
    if (folderFd_ >= 0) ::close(folderFd_);
}

// The source is left with -1, so just one object closes the descriptor and remove() on the source
// returns false.
ConversionReport::ConversionReport(ConversionReport&& other) noexcept
    : folderFd_(std::exchange(other.folderFd_, -1)),
      folder_(std::move(other.folder_)),
      name_(std::move(other.name_)),
      html_(std::move(other.html_)),
      device_(other.device_),
      inode_(other.inode_) {}

bool ConversionReport::remove() {
    if (folderFd_ < 0) return false;
    struct stat now {};
    if (::fstatat(folderFd_, name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) return false;
    // A different file that has taken the name since is left in place.
    if (now.st_dev != device_ || now.st_ino != inode_) return false;
    return ::unlinkat(folderFd_, name_.c_str(), 0) == 0;
}

}  // namespace vdmain
