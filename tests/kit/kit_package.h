// The packages the kit's tests open: the loader's own small one and the programs' real one.
#pragma once

#include "app/kit/resource_package.h"

namespace vdtest {

inline const vdkit::ResourcePackage& testPackage() {
    static const vdkit::ResourcePackage package(VDTEST_KIT_PACKAGE, "/vdtest");
    return package;
}

inline const vdkit::ResourcePackage& programPackage() {
    static const vdkit::ResourcePackage package(VDTEST_PROGRAM_DIR "/VdlanRes.rcc");
    return package;
}

}  // namespace vdtest
