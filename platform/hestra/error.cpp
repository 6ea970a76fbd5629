/*
 * Keeps the last error code separately for each thread, and one table of message texts that all
 * threads share. Setting a code does not touch the texts, nor the other way round.
 */
#include "hestra/error.h"

#include <map>
#include <mutex>

namespace Korvane::Hestra {
namespace {

thread_local int t_lastError = 0;

class CErrorTexts {
public:
    static CErrorTexts& Instance()
    {
        static CErrorTexts texts;
        return texts;
    }

    void Set(int code, const flex_string& text)
    {
        const std::lock_guard lock(m_lock);
        m_texts.insert_or_assign(code, text);
    }

    flex_string Get(int code) const
    {
        const std::lock_guard lock(m_lock);
        const auto entry = m_texts.find(code);
        // The copy is made while the lock is held, so a Set on another thread cannot change the
        // text midway.
        return entry == m_texts.end() ? flex_string() : entry->second;
    }

private:
    mutable std::mutex m_lock;
    std::map<int, flex_string> m_texts;
};

}  // namespace

void setLastError(int code)
{
    t_lastError = code;
}

int getLastError()
{
    return t_lastError;
}

void setErrorMessage(int code, const flex_string& text)
{
    CErrorTexts::Instance().Set(code, text);
}

flex_string getErrorMessage(int code)
{
    return CErrorTexts::Instance().Get(code);
}

}  // namespace Korvane::Hestra
