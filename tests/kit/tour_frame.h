#pragma once
// What every tour shares: the arguments OUTPUT-FOLDER PROGRAM-FOLDER, a fresh simulated machine
// of its own (made by the program folder's vdsim, removed at the end), the resource package of
// the program folder, and the pictures saved into the output folder. Made after the QApplication.
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <QDir>
#include <QString>
#include <QWidget>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/kit/resource_package.h"

extern char** environ;

namespace vdtour {

class TourFrame {
public:
    // hardware: the world of the machine (a hardware.json file), null for vdsim's default one.
    TourFrame(int argc, char** argv, const char* name, const char* hardware = nullptr) : name_(name) {
        if (argc != 3) {
            std::fprintf(stderr, "usage: %s OUTPUT-FOLDER PROGRAM-FOLDER\n", name);
            status_ = 2;
            return;
        }
        out_ = QString::fromLocal8Bit(argv[1]);
        QDir().mkpath(out_);
        program_ = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
        if (!makeMachine(hardware)) {
            status_ = 1;
            return;
        }
        const QString packagePath = programFile(vdkit::ResourcePackage::kFileName);
        package_ = std::make_unique<vdkit::ResourcePackage>(packagePath);
        if (!package_->isOpen()) {
            std::fprintf(stderr, "%s: no package at %s\n", name, qPrintable(packagePath));
            status_ = 1;
        }
    }
    ~TourFrame() {
        if (machine_.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(machine_, ignored);
        ::unsetenv("VERADYN_MACHINE");
    }
    TourFrame(const TourFrame&) = delete;
    TourFrame& operator=(const TourFrame&) = delete;

    // Nonzero: the tour cannot run and ends with this.
    int status() const { return status_; }
    const vdkit::ResourcePackage& package() const { return *package_; }
    // A file beside the program, where the program finds its own pictures.
    QString programFile(const QString& file) const { return QDir(program_).filePath(file); }
    QString programFile(const char* file) const { return programFile(QString::fromLatin1(file)); }
    std::filesystem::path programFolder() const { return program_.toStdString(); }
    QString path(const QString& picture) const { return QDir(out_).filePath(picture + ".png"); }
    void save(QWidget& widget, const QString& picture) {
        if (!widget.grab().save(path(picture))) ++failures_;
    }
    void failed() { ++failures_; }
    int finish() const {
        std::printf("%s: pictures in %s\n", name_, qPrintable(out_));
        return failures_ == 0 ? 0 : 1;
    }

private:
    bool makeMachine(const char* hardware) {
        std::string pattern = (std::filesystem::temp_directory_path() / "vdtour.XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::fprintf(stderr, "%s: cannot make a machine folder\n", name_);
            return false;
        }
        machine_ = pattern;
        ::setenv("VERADYN_MACHINE", machine_.c_str(), 1);
        const std::string vdsim = programFile("vdsim").toStdString();
        std::vector<std::string> args{vdsim, "init", machine_.string()};
        if (hardware) args.insert(args.end(), {"--hardware", hardware});
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        int status = 0;
        if (::posix_spawn(&pid, vdsim.c_str(), nullptr, nullptr, argv.data(), environ) != 0 ||
            ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "%s: %s init failed\n", name_, vdsim.c_str());
            return false;
        }
        return true;
    }

    const char* name_;
    QString out_;
    QString program_;
    std::filesystem::path machine_;
    std::unique_ptr<vdkit::ResourcePackage> package_;
    int status_ = 0;
    int failures_ = 0;
};

}  // namespace vdtour
