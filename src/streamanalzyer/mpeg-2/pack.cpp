#include "streamanalzyer/mpeg-2/pack.h"

namespace Korvane::Tessaro {
namespace {

constexpr size_t kWordSize = sizeof(uint32_t);

// A pack is not looked at before so many bytes from its start are there.
constexpr size_t kLookAhead = 100;

// Of a header that is not in the MPEG-2 form, only the start code is taken for granted.
constexpr size_t PackHeaderSize(uint8_t firstByte)
{
    constexpr uint32_t kMpeg2Form = 0b01;
    return Bits(firstByte, 6, 2) == kMpeg2Form ? kPackHeaderSize : kWordSize;
}

constexpr bool IsPackOrPacketCode(uint32_t word)
{
    return word == kPackStartCode || IsPacketCode(word);
}

// Another unit, or the FF bytes that fill up or close a recording.
constexpr bool MayFollowPacket(uint32_t word)
{
    return IsPackOrPacketCode(word) || word == kProgramEndCode || word == UINT32_MAX;
}

}  // namespace

size_t CPackCutter::FindPackEnd(CLogicData& data, size_t start, bool streamEnded)
{
    if (!data.IsValidRange(start, kWordSize + 1)) {
        return kNotFound;
    }
    size_t from =
        std::max(start + PackHeaderSize(data.ByteAt(start + kWordSize)), data.PositionOf(m_resumeOffset));
    for (size_t at = 0; (at = data.FindWord(from, kStartCodePrefixes, IsPackOrPacketCode)) != kNotFound;) {
        if (data.WordAt(at) == kPackStartCode) {
            return at;
        }
        const size_t size = kPacketPrefixSize + Bits(data.WordAt(at + 2).value_or(0), 0, 16);
        if (!streamEnded && !data.Await(at, size + kWordSize)) {
            m_resumeOffset = data.OffsetOf(at);
            return kNotFound;
        }
        from = at + size;
        // A packet that leads nowhere has lost bytes, and its length may take in the start of the next pack.
        if (!MayFollowPacket(data.WordAt(from).value_or(0))) {
            if (const size_t next = FindPackStart(data, at + kWordSize); next < from) {
                return next;
            }
        }
    }
    m_resumeOffset = data.OffsetOf(std::min(data.SearchedUpTo(from), data.Size()));
    return kNotFound;
}

size_t CPackCutter::FindPackStart(const CLogicData& data, size_t from)
{
    return m_packSearch.Find(data, from, [&](size_t at) { return data.FindWord(at, kPackStartCode); });
}

CPackWalker::CPackWalker(ByteSpan pack)
    : m_rest(pack),
      m_size(CByteReader(pack).U32BE() == kPackStartCode
                 ? PackHeaderSize(CByteReader(pack).At(kWordSize).U8())
                 : 0)
{
}

std::optional<uint32_t> CPackWalker::Next()
{
    for (size_t at = m_size; (at = FindStartCode(m_rest, at)) != kNotFound; ++at) {
        CByteReader reader(m_rest.subspan(at));
        const uint32_t code = reader.U32BE();
        const size_t size = kPacketPrefixSize + reader.U16BE();
        if (reader.Ok() && IsPacketCode(code)) {
            m_rest = m_rest.subspan(at);
            m_size = size;
            return code;
        }
    }
    return std::nullopt;
}

std::optional<PesPacket> CPackWalker::ReadPes()
{
    const auto header = ReadPackPesHeader(m_rest);
    if (!header) {
        return std::nullopt;
    }
    const ByteSpan payload = GetPesPayload(*header, m_rest);
    m_size = std::max(m_size, header->headerSize + payload.size());
    return PesPacket{*header, payload};
}

std::optional<PesPacket> CPackWalker::ReadDeclaredPes() const
{
    const auto header = ReadPesHeader(m_rest);
    if (!header) {
        return std::nullopt;
    }
    return PesPacket{*header, Slice(Slice(m_rest, 0, m_size), header->headerSize)};
}

bool CPackStream::ParseFrameHeader(CLogicData& data, size_t start, TZ_FRAME_INFO& frame)
{
    if (data.WordAt(start) != kPackStartCode) {
        return ParseLonePacket(data, start, frame);
    }
    m_packSeen = true;
    const bool ready = m_flushing || data.Await(start, kLookAhead);
    const size_t end = ready ? m_cutter.FindPackEnd(data, start, m_flushing) : kNotFound;
    if (end == kNotFound) {
        return false;
    }
    SetBytes(frame, data.GetData(start, std::min<size_t>(end - start, INT32_MAX)));
    return true;
}

// A packet before the first pack ends where its length says.
bool CPackStream::ParseLonePacket(CLogicData& data, size_t start, TZ_FRAME_INFO& frame)
{
    if (!data.Await(start, kPacketPrefixSize)) {
        return false;
    }
    const size_t size = kPacketPrefixSize + Bits(*data.WordAt(start + 2), 0, 16);
    if (!m_flushing && !data.Await(start, size)) {
        return false;
    }
    SetBytes(frame, data.GetData(start, std::min(size, data.Size() - start)));
    return true;
}

// A start code ends the last pack, and stays in the buffer.
Result CPackStream::FlushData(CLogicData& data, IFrameCallBack& sink)
{
    static constexpr uint8_t kNextPack[] = {0x00, 0x00, 0x01, 0xBA};
    data.AddData(kNextPack);
    data.StopAwaiting();
    m_flushing = true;
    const Result result = ContinueParse(data, sink);
    m_flushing = false;
    return result;
}

}  // namespace Korvane::Tessaro
