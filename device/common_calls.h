#pragma once
// The common library's functions that the recovery exports call.
#include "common/profile_store.h"
#include "common/settings.h"
