#pragma once

#include <vector>

#include "base/error.h"
#include "streamanalzyer/framequeue.h"
#include "streamanalzyer/streamtypedetector.h"

namespace Korvane::Tessaro {

// What stands behind a stream handle: recognises the format, feeds its parser and queues the frames. Used by
// one thread at a time. No operation throws.
class CStreamAnalyzer final : public IGetError, private IFrameCallBack {
public:
    explicit CStreamAnalyzer(int32_t streamType) : m_streamType(streamType) {}

    Result ParseData(const uint8_t* data, uint32_t length);
    Result GetFrame(TZ_FRAME_INFO* frame);
    Result GetRemainData(uint8_t** data, uint32_t* length);
    Result ClearBuffer();
    Result FlushBuffer();
    Result SetEncryptKey(int32_t keyType, const void* key, uint32_t length);

    // False while there is no stream parser.
    bool SetParam(std::string_view name, int64_t value);
    bool GetParam(std::string_view name, int64_t& value);

    int32_t GetStreamType() const { return m_streamType; }
    Result GetLastError() const override { return m_error.GetErrorCode(); }

private:
    void OnFrame(const TZ_FRAME_INFO& frame) override;

    Result Parse(ByteSpan block);
    Result DetectStream(ByteSpan block);
    void KeepUnparsedInput();
    bool HasParser();
    Result Finish(Result result);

    int32_t m_streamType;
    bool m_detected = false;  // the type is known and its parser, if it has one, exists
    CStreamTypeDetector m_detector;
    CLogicData m_probe;
    CLogicData m_data;
    std::unique_ptr<IStreamAnalzyer> m_parser;

    CFrameQueue m_frames;
    bool m_frameLost = false;

    int32_t m_keyType = TZ_ENCRYPT_NONE;
    std::vector<uint8_t> m_key;
    bool m_keyChanged = false;

    CError m_error;
};

}  // namespace Korvane::Tessaro
