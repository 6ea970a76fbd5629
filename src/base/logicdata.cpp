#include "base/logicdata.h"

namespace Korvane::Tessaro {

void CLogicData::Consume(size_t position)
{
    position = std::min(position, Size());
    const size_t fromKept = m_kept.Take(position).size();
    m_block = m_block.subspan(position - fromKept);
    m_baseOffset += static_cast<int64_t>(position);
    m_kept.Append(m_block);
    m_block = {};
}

void CLogicData::DropAll()
{
    Consume(Size());
    StopAwaiting();
}

// A range that begins in the kept bytes: what it needs of the block moves behind them.
ByteSpan CLogicData::Join(size_t position, size_t length)
{
    if (position + length > m_kept.GetSize()) {
        const size_t missing = position + length - m_kept.GetSize();
        m_kept.Append(m_block.first(missing));
        m_block = m_block.subspan(missing);
    }
    m_kept.Pin();
    return m_kept.View().subspan(position, length);
}

uint32_t CLogicData::GatherWord(size_t position) const
{
    uint32_t word = 0;
    for (size_t i = 0; i < sizeof(word); ++i) {
        word = word << 8 | ByteAt(position + i);
    }
    return word;
}

CLogicData::SeamBytes CLogicData::GatherSeam(size_t from, size_t width) const
{
    const size_t seam = m_kept.GetSize();
    SeamBytes gathered;
    gathered.position = std::max(from, seam - std::min(seam, width - 1));
    for (const uint8_t byte : Slice(m_kept.View(), gathered.position, width - 1)) {
        gathered.bytes[gathered.count++] = byte;
    }
    for (const uint8_t byte : Slice(m_block, 0, width - 1)) {
        gathered.bytes[gathered.count++] = byte;
    }
    return gathered;
}

size_t CLogicData::FindPrefix(size_t from, Prefixes prefixes) const
{
    const size_t seam = m_kept.GetSize();
    if (from < seam) {
        // A search that goes on from the end of the last block has only the seam to look at there.
        if (const size_t inKept =
                seam - from >= kPrefixSize ? Tessaro::FindPrefix(m_kept.View(), from, prefixes) : kNotFound;
            inKept != kNotFound) {
            return inKept;
        }
        const SeamBytes astride = GatherSeam(from, kPrefixSize);
        if (const size_t at = Tessaro::FindPrefix(astride.View(), 0, prefixes); at != kNotFound) {
            return astride.position + at;
        }
    }
    const size_t at = Tessaro::FindPrefix(m_block, from - std::min(from, seam), prefixes);
    return at == kNotFound ? kNotFound : seam + at;
}

size_t CLogicData::FindAnyWord(size_t from, Words words) const
{
    const size_t seam = m_kept.GetSize();
    if (from < seam) {
        // A search that goes on from the end of the last block has only the seam to look at there.
        if (const size_t inKept = seam - from >= sizeof(uint32_t)
                                      ? Tessaro::FindAnyWord(m_kept.View(), from, words)
                                      : kNotFound;
            inKept != kNotFound) {
            return inKept;
        }
        const SeamBytes astride = GatherSeam(from, sizeof(uint32_t));
        if (const size_t at = Tessaro::FindAnyWord(astride.View(), 0, words); at != kNotFound) {
            return astride.position + at;
        }
    }
    const size_t at = Tessaro::FindAnyWord(m_block, from - std::min(from, seam), words);
    return at == kNotFound ? kNotFound : seam + at;
}

}  // namespace Korvane::Tessaro
