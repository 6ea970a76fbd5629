/*
 * Takes input of a known or unknown format and turns it into queued frames. ParseData empties the
 * queue, lets DetectStream settle the type and create the parser, then runs the parser over
 * m_data; the parser answers through OnFrame, and GetFrame takes the records out. Until the type
 * is settled, the input is kept in m_data for the parser to come. Finish ends the calls that
 * parse, flush or set a key, and records their failures.
 */
#include "streamanalzyer/streamanalyzer.h"

#include <utility>

namespace Korvane::Tessaro {
namespace {

// Input is kept while its format is unknown, so that its parser begins at its start. Beyond this, only its
// last word is, and what came before is lost.
constexpr size_t kMaxUnrecognised = CStreamTypeDetector::kMaxUnrecognised;

}  // namespace

Result CStreamAnalyzer::ParseData(const uint8_t* data, uint32_t length)
{
    m_frames.Clear();
    return Finish(data ? Parse({data, length}) : TZ_ERR_OUT_OF_MEMORY);
}

Result CStreamAnalyzer::Parse(ByteSpan block)
{
    m_data.SetData(block);
    if (!m_detected) {
        if (const Result result = DetectStream(block); result != TZ_SUCCESS) {
            return result;
        }
    }
    // The type is known but has no parser, so the input is discarded and the call succeeds.
    if (!m_parser) {
        m_data.DropAll();
        return TZ_SUCCESS;
    }
    // The key is handed over only here, so one that was set before the format was known still
    // reaches the parser.
    if (std::exchange(m_keyChanged, false)) {
        m_parser->SetDecryptKey(m_keyType, m_key);
    }
    return m_parser->ParseData(m_data, *this);
}

Result CStreamAnalyzer::DetectStream(ByteSpan block)
{
    const Result detection = CatchOutOfMemory([&] {
        // A type given at creation skips detection. So does one found earlier whose parser could
        // not be allocated: the next call only tries the creation again.
        if (m_streamType == TZ_STREAM_UNKNOWN) {
            m_probe.SetData(block);
            m_streamType = m_detector.Detect(m_probe);
        }
        if (m_streamType == TZ_STREAM_UNKNOWN) {
            return TZ_ERR_NOT_RECOGNISED;
        }
        m_parser = CStreamTypeDetector::CreateStreamAnalyzer(m_streamType);
        return TZ_SUCCESS;
    });
    m_detected = detection == TZ_SUCCESS;
    if (detection != TZ_ERR_NOT_RECOGNISED) {
        m_probe = {};
    }
    if (m_detected) {
        return TZ_SUCCESS;
    }
    const Result result = CatchOutOfMemory([&] {
        KeepUnparsedInput();
        return detection;
    });
    if (result != detection) {
        m_data.DropAll();
    }
    return result;
}

void CStreamAnalyzer::KeepUnparsedInput()
{
    if (m_data.Size() > kMaxUnrecognised) {
        m_probe.DropAll();
        // Keeping four bytes lets a mark of that size that is split between two blocks still be
        // found.
        m_data.Consume(m_data.Size() - sizeof(uint32_t));
    } else {
        m_data.Consume(0);
    }
}

Result CStreamAnalyzer::FlushBuffer()
{
    if (!m_parser) {
        return TZ_ERR_NOT_RECOGNISED;
    }
    return Finish(CatchOutOfMemory([this] { return m_parser->FlushData(m_data, *this); }));
}

// A record that cannot be queued costs that frame alone, and the call answers so.
void CStreamAnalyzer::OnFrame(const TZ_FRAME_INFO& frame)
{
    // An exception leaving here would reach the parser's own handler, which drops all buffered
    // input; catching it keeps the rest of the block.
    try {
        m_frames.Push(frame);
    } catch (const std::bad_alloc&) {
        m_frameLost = true;
    }
}

Result CStreamAnalyzer::Finish(Result result)
{
    // The flag is cleared in any case, but a failure of the parser itself takes precedence over
    // the lost frame.
    if (std::exchange(m_frameLost, false) && result == TZ_SUCCESS) {
        result = TZ_ERR_OUT_OF_MEMORY;
    }
    return result == TZ_SUCCESS ? result : m_error.SetErrorCode(result);
}

Result CStreamAnalyzer::GetFrame(TZ_FRAME_INFO* frame)
{
    if (!frame) {
        return TZ_ERR_NULL_PARAM;
    }
    return m_frames.Pop(*frame) ? TZ_SUCCESS : TZ_ERR_LIST_EMPTY;
}

Result CStreamAnalyzer::GetRemainData(uint8_t** data, uint32_t* length)
{
    if (!data || !length) {
        return m_error.SetErrorCode(TZ_ERR_NULL_PARAM);
    }
    // The caller gets a view of the buffer, not a copy, so it should be used before more input is
    // given.
    const ByteSpan remain = m_data.GetRemain();
    *data = const_cast<uint8_t*>(remain.data());
    *length = static_cast<uint32_t>(remain.size());
    return TZ_SUCCESS;
}

Result CStreamAnalyzer::ClearBuffer()
{
    m_frames.Clear();
    m_data.DropAll();
    // The parser, its type and the key survive. It must hear of the loss, or it would go on with a
    // frame whose first bytes are gone.
    if (m_parser) {
        m_parser->OnInputDropped(DropReason::kCleared);
    }
    return TZ_SUCCESS;
}

Result CStreamAnalyzer::SetEncryptKey(int32_t keyType, const void* key, uint32_t length)
{
    if (!key && length != 0) {
        return TZ_ERR_NULL_PARAM;
    }
    return Finish(CatchOutOfMemory([&] {
        const auto* bytes = static_cast<const uint8_t*>(key);
        // If this allocation fails, the type and the flag below stay as they were.
        m_key.assign(bytes, bytes + length);
        m_keyType = keyType;
        m_keyChanged = true;
        return TZ_SUCCESS;
    }));
}

// A type that was given at creation gets its parser even before the first input.
bool CStreamAnalyzer::HasParser()
{
    return (m_detected || Finish(DetectStream({})) == TZ_SUCCESS) && m_parser;
}

bool CStreamAnalyzer::SetParam(std::string_view name, int64_t value)
{
    return HasParser() && m_parser->SetParam(name, value);
}

bool CStreamAnalyzer::GetParam(std::string_view name, int64_t& value)
{
    return HasParser() && m_parser->GetParam(name, value);
}

}  // namespace Korvane::Tessaro
