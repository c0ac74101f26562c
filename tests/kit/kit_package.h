// The packages the kit's tests open: the loader's own small one and the programs' real one.
#pragma once

#include "app/kit/resource_package.h"

namespace vdtest {

inline const vd::kit::ResourcePackage& testPackage() {
    static const vd::kit::ResourcePackage package(VDTEST_KIT_PACKAGE, "/vdtest");
    return package;
}

inline const vd::kit::ResourcePackage& programPackage() {
    static const vd::kit::ResourcePackage package(VDTEST_PROGRAM_DIR "/VdlanRes.rcc");
    return package;
}

}  // namespace vdtest
