// How the components report the result of an internal operation.
#pragma once

#include "base/error.h"
#include "component/keyvalues.h"

namespace Korvane::Tessaro {

// Stores the result's component code as the calling thread's last error; true for success.
inline bool StoreResult(Result result)
{
    Hestra::setLastError(ToExternalError(result));
    return IsSuccess(result);
}

inline constexpr std::string_view kAesKeyName = "encryptkey_aes";

// The version that both components report.
inline Component::CVersion ComponentVersion()
{
    return {"Application", 1, 0, 0, "$Rev: 23572 $", "Mar 13 2016"};
}

}  // namespace Korvane::Tessaro
