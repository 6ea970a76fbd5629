#include "fileanalzyer/io/filereader.h"

#include <cstring>

namespace Korvane::Tessaro {
namespace {

// Walking on reads ahead generously. A jump reads little, in case the next one follows at once.
constexpr size_t kReadAhead = 64 * kKiB;
constexpr size_t kReadAheadAfterJump = 4 * kKiB;

}  // namespace

CFileReader::CFileReader(FilePtr file)
    : m_file(std::move(file)), m_length(m_file->IsOpen() ? std::max<int64_t>(m_file->GetLength(), 0) : 0)
{
}

size_t CFileReader::ReadSome(int64_t offset, MutableByteSpan buffer, size_t needed)
{
    if (offset < 0 || buffer.empty()) {
        return 0;
    }
    const auto wanted = static_cast<int64_t>(buffer.size());
    const bool positioned = offset == m_position || m_file->Seek(offset, SeekOrigin::kBegin);
    const int64_t count = positioned ? m_file->Read(buffer.data(), wanted) : 0;
    m_position = count == wanted ? offset + count : kUnknownPosition;
    const auto required = static_cast<int64_t>(std::min(needed, buffer.size()));
    m_failed |= count < std::min(required, m_length - offset);
    return static_cast<size_t>(count);
}

bool CFileReader::Load(int64_t offset, MutableByteSpan buffer, size_t count)
{
    count = std::min(count, buffer.size());
    const int64_t skip = offset - m_windowOffset;
    size_t held = 0;
    if (skip >= 0 && skip < static_cast<int64_t>(m_window.GetSize())) {
        held = std::min(count, m_window.GetSize() - static_cast<size_t>(skip));
        std::memcpy(buffer.data(), m_window.View().data() + skip, held);
    }
    if (held == count) {
        return true;
    }
    // The rest of the buffer, as far as the file goes.
    const auto inFile = static_cast<uint64_t>(std::max<int64_t>(m_length - offset, 0));
    const size_t wanted = std::max(count, static_cast<size_t>(std::min<uint64_t>(buffer.size(), inFile)));
    const size_t end = held + ReadSome(offset + static_cast<int64_t>(held),
                                       buffer.subspan(held, wanted - held), count - held);
    if (end > count) {
        m_window.Clear();
        m_window.Append(buffer.subspan(count, end - count));
        m_windowOffset = offset + static_cast<int64_t>(count);
    }
    return end >= count;
}

ByteSpan CFileReader::View(int64_t offset, size_t count)
{
    if (!Contains(offset, 1)) {
        return {};
    }
    const auto available = static_cast<size_t>(std::min<uint64_t>(m_length - offset, SIZE_MAX));
    count = std::min(count, available);

    const int64_t skip = offset - m_windowOffset;
    const bool walksOn = skip >= 0 && skip <= static_cast<int64_t>(m_window.GetSize());
    if (walksOn && count <= m_window.GetSize() - static_cast<size_t>(skip)) {
        return m_window.View().subspan(static_cast<size_t>(skip), count);
    }

    m_window.Take(walksOn ? static_cast<size_t>(skip) : SIZE_MAX);
    m_window.Recycle();
    m_windowOffset = offset;
    const size_t held = m_window.GetSize();
    const size_t size = std::min(available, std::max(count, walksOn ? kReadAhead : kReadAheadAfterJump));
    m_window.Truncate(held + ReadSome(offset + static_cast<int64_t>(held), m_window.Extend(size - held)));
    return Slice(m_window.View(), 0, count);
}

}  // namespace Korvane::Tessaro
