// Result codes at the edges of the library.
#pragma once

#include <atomic>
#include <new>
#include <stdexcept>

#include "base/frameinfo.h"

namespace Korvane::Tessaro {

// The last result code of an object, readable from any thread.
class CError {
public:
    Result GetErrorCode() const { return m_code; }

    Result SetErrorCode(Result code)
    {
        m_code = code;
        return code;
    }

private:
    std::atomic<Result> m_code = TZ_SUCCESS;
};

class IGetError {
public:
    virtual ~IGetError() = default;
    virtual Result GetLastError() const = 0;
};

// Inside the library a failed allocation is an exception. This turns it into a result code.
template <typename Operation>
Result CatchOutOfMemory(Operation&& operation)
{
    try {
        return operation();
    } catch (const std::bad_alloc&) {
        return TZ_ERR_OUT_OF_MEMORY;
    } catch (const std::length_error&) {
        return TZ_ERR_OUT_OF_MEMORY;
    }
}

}  // namespace Korvane::Tessaro
