#pragma once
// The built resource package of the program folder, opened once for the tests.
#include <QDir>

#include "app/kit/resource_package.h"

namespace vdtest {

inline const vdkit::ResourcePackage& dialogPackage() {
    static const vdkit::ResourcePackage package(
        QDir(QStringLiteral(VDTEST_PROGRAM_DIR)).absoluteFilePath(vdkit::ResourcePackage::kFileName));
    return package;
}

}  // namespace vdtest
