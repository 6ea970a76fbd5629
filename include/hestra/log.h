// Hestra's log. It prints nothing by itself: lines go to the sink that the host installs.
#pragma once

#include "tessaro/export.h"

namespace Korvane::Hestra {

enum class LogLevel { kError, kWarn, kDebug };

// Receives one line, "[file:line] tid:N, message", valid during the call. It runs on whichever thread has
// something to say, possibly on several at once, and must not throw.
using LogSink = void (*)(LogLevel level, const char* line);

// Installs the process-wide sink; null removes it. Any thread. A line already on its way on another thread
// may still reach the sink that was replaced, so a sink must stay callable after it is removed.
TZ_API void setLogSink(LogSink sink);

}  // namespace Korvane::Hestra
