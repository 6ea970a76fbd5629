// Writing to Hestra's log.
#pragma once

#include "hestra/log.h"

namespace Korvane::Hestra {

struct CThread {
    static int getCurrentThreadID();
};

// An early test for the macros. The sink may change right after it, so the log functions look
// again themselves.
bool hasLogSink();

// The attribute has the compiler check the arguments against the format, for the macros' prefix as
// well.
[[gnu::format(printf, 1, 2)]] void logError(const char* format, ...);
[[gnu::format(printf, 1, 2)]] void logWarn(const char* format, ...);
[[gnu::format(printf, 1, 2)]] void logDebug(const char* format, ...);

}  // namespace Korvane::Hestra

// printf-style lines behind the common prefix. Without a sink the arguments are not even evaluated.
#define TZ_LOG_ERROR(...) TZ_LOG_WITH(logError, __VA_ARGS__)
#define TZ_LOG_WARN(...) TZ_LOG_WITH(logWarn, __VA_ARGS__)
#define TZ_LOG_DEBUG(...) TZ_LOG_WITH(logDebug, __VA_ARGS__)

// The prefix is joined to the format by the compiler, so the format has to be a string literal.
// __VA_OPT__ drops the comma when no arguments follow, and the do-while makes the macro a single
// statement that fits an if without braces.
#define TZ_LOG_WITH(function, format, ...)                                                              \
    do {                                                                                                \
        if (::Korvane::Hestra::hasLogSink()) {                                                          \
            ::Korvane::Hestra::function("[%s:%d] tid:%d, " format, __FILE__, __LINE__,                  \
                                        ::Korvane::Hestra::CThread::getCurrentThreadID() __VA_OPT__(, ) \
                                            __VA_ARGS__);                                               \
        }                                                                                               \
    } while (false)
