#pragma once

#include "base/frameinfo.h"
#include "fileanalzyer/io/filereader.h"

namespace Korvane::Tessaro {

// For containers that list their frames in tables, which can claim anything: decides which frames are worth
// reading, keeps the work of a pass in proportion to the file, and remembers why a frame was left out.
class CFrameGuard {
public:
    // The frames of a sound file add up to less than its length. The rest is room for a damaged size.
    explicit CFrameGuard(const CFileReader& file)
        : m_file(file), m_budget(2 * static_cast<uint64_t>(file.Length()))
    {
    }

    // Whether `size` bytes at `offset` are there, and make a frame together with a prefix.
    bool Admit(int64_t offset, uint32_t size, size_t prefixSize = 0)
    {
        if (!m_file.Contains(offset, size)) {
            return Refuse(TZ_ERR_FILE_READ);
        }
        if (uint64_t{size} + prefixSize > kMaxFrameSize) {
            return Refuse(TZ_ERR_BUFFER_OVERFLOW);
        }
        m_spent += size;
        return !Exhausted() || Refuse(TZ_ERR_FILE_FORMAT);
    }

    // The tables claim more than the file can hold, and the pass must end.
    bool Exhausted() const { return m_spent > m_budget; }

    void NoteResult(Result result) { m_result = m_result == TZ_SUCCESS ? result : m_result; }

    // The first failure.
    Result GetResult() const { return m_result; }

private:
    bool Refuse(Result reason)
    {
        ++m_spent;
        NoteResult(reason);
        return false;
    }

    const CFileReader& m_file;
    uint64_t m_budget;
    uint64_t m_spent = 0;
    Result m_result = TZ_SUCCESS;
};

}  // namespace Korvane::Tessaro
