/*
 * Formats printf-style lines into a stack buffer and hands them to one process-wide sink. The
 * three log functions differ only in the level they pass to writeLine, which drops the line when
 * no sink is set.
 */
#include "hestra/logging.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "base/thread.h"

namespace Korvane::Hestra {
namespace {

// Longer lines are cut.
constexpr size_t kMaxLine = 1024;

std::atomic<LogSink> g_sink = nullptr;

[[gnu::format(printf, 2, 0)]] void writeLine(LogLevel level, const char* format, std::va_list arguments)
{
    // Loaded once, so that another thread clearing the sink cannot make it null between the test
    // and the call.
    if (const LogSink sink = g_sink) {
        char line[kMaxLine];
        std::vsnprintf(line, sizeof(line), format, arguments);
        // The buffer ends with this block; a sink that needs the line later has to copy it.
        sink(level, line);
    }
}

}  // namespace

void setLogSink(LogSink sink)
{
    g_sink = sink;
}

bool hasLogSink()
{
    return g_sink.load(std::memory_order_relaxed) != nullptr;
}

int CThread::getCurrentThreadID()
{
    return Tessaro::CurrentThreadId();
}

void logError(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    writeLine(LogLevel::kError, format, arguments);
    va_end(arguments);
}

void logWarn(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    writeLine(LogLevel::kWarn, format, arguments);
    va_end(arguments);
}

void logDebug(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    writeLine(LogLevel::kDebug, format, arguments);
    va_end(arguments);
}

}  // namespace Korvane::Hestra
