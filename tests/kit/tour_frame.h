#pragma once
// What every tour shares: the arguments OUTPUT-FOLDER PROGRAM-FOLDER, the resource package of the
// program folder, and the pictures saved into the output folder. Made after the QApplication.
#include <QDir>
#include <QString>
#include <QWidget>

#include <cstdio>
#include <memory>

#include "app/kit/resource_package.h"

namespace vdtour {

class TourFrame {
public:
    TourFrame(int argc, char** argv, const char* name) : name_(name) {
        if (argc != 3) {
            std::fprintf(stderr, "usage: %s OUTPUT-FOLDER PROGRAM-FOLDER\n", name);
            status_ = 2;
            return;
        }
        out_ = QString::fromLocal8Bit(argv[1]);
        QDir().mkpath(out_);
        const QString packagePath =
            QDir(QString::fromLocal8Bit(argv[2])).absoluteFilePath(vdkit::ResourcePackage::kFileName);
        package_ = std::make_unique<vdkit::ResourcePackage>(packagePath);
        if (!package_->isOpen()) {
            std::fprintf(stderr, "%s: no package at %s\n", name, qPrintable(packagePath));
            status_ = 1;
        }
    }
    // Nonzero: the tour cannot run and ends with this.
    int status() const { return status_; }
    const vdkit::ResourcePackage& package() const { return *package_; }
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
    const char* name_;
    QString out_;
    std::unique_ptr<vdkit::ResourcePackage> package_;
    int status_ = 0;
    int failures_ = 0;
};

}  // namespace vdtour
