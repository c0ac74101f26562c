/*
 * Accepts an error line with its arguments and writes nothing.
 */
#include "common/library_log.h"

namespace vdlan {

void logLibraryError(const char*, ...) {}

}  // namespace vdlan
