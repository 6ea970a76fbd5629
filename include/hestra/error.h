// The last error of component calls, and the texts of error codes.
#pragma once

#include "hestra/flexstring.h"
#include "tessaro/export.h"

namespace Korvane::Hestra {

// Stored by a method that a component does not provide.
inline constexpr int kErrorNotProvided = 0x10030010;

// Each thread has its own last error: the code that the last component call on that thread stored, 0 when
// none has. A method stores a code only where its interface says so; others leave it alone.
TZ_API void setLastError(int code);
TZ_API int getLastError();

// Registers the text of a code, replacing any earlier one. Any thread.
TZ_API void setErrorMessage(int code, const flex_string& text);

// The registered text of a code; empty when none is. Any thread.
TZ_API flex_string getErrorMessage(int code);

}  // namespace Korvane::Hestra
