// A library for the module tests; built twice, telling the copies apart by VD_TEST_COPY.
#include "platform/module/module.h"

#define VD_TEST_EXPORT extern "C" __attribute__((visibility("default")))

VD_TEST_EXPORT int vdTestCopy() { return VD_TEST_COPY; }
VD_TEST_EXPORT int vdTestAdd(int a, int b) { return a + b; }

VD_TEST_EXPORT const platform::OrdinalEntry vd_ordinal_table[] = {
    {1, "vdTestCopy"},
    {7, "vdTestAdd"},
    {9, "vdTestMissing"},
    {0, nullptr},
};
