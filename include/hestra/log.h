// Hestra's log. It prints nothing by itself: lines go to the sink that the host installs.
#pragma once

#include "tessaro/export.h"

namespace Korvane::Hestra {

enum class LogLevel { kError, kWarn, kDebug };

// Receives one line, "[file:line] tid:N, message", valid during the call. It runs on whichever thread has
// something to say, possibly on several at once, and must not throw.
using LogSink = void (*)(LogLevel level, const char* line);

// Installs the process-wide sink; null removes it.
TZ_API void setLogSink(LogSink sink);

}  // namespace Korvane::Hestra
