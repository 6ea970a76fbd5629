// Analytics metadata: the entry point behind TZ_ParseIVS.
#pragma once

#include "base/frameinfo.h"

namespace Korvane::Tessaro {

// Checks the arguments and runs the parse of `parseType` (a TZ_IVS_PARSE_TYPE). Keeps nothing: the records
// reach the callback before the return.
Result ParseIVS(const uint8_t* data, uint32_t length, int32_t parseType, TZ_IVSCallBack callback, void* user);

}  // namespace Korvane::Tessaro
