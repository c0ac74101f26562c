// The library's start and end as the loader runs them in each process that loads it.
#include "netmgmt/library_state.h"

namespace {

__attribute__((constructor)) void loaded() { vdlan::startLibrary(); }
__attribute__((destructor)) void unloaded() { vdlan::endLibrary(); }

}  // namespace
