// ASF and WMV files: asfheader.h shows the Header Object, asfpackets.h the packets of the Data Object.
//
// Each audio payload is a frame. The payloads of the video stream are joined by their media object number
// into one frame each; a media object of any other stream is a record of its time alone. Two FourCCs carry
// other formats: "HKH4" Hik PS or Hik private frames, told apart by the first frame, and "N264" Liyuan
// frames.
#pragma once

#include <optional>

#include "base/thread.h"
#include "fileanalzyer/asf/asfpackets.h"
#include "fileanalzyer/asf/codecheaderinserter.h"
#include "fileanalzyer/indexpass.h"
#include "streamanalzyer/es/esparser.h"
#include "streamanalzyer/nestedframe.h"

namespace Korvane::Tessaro {

class CASFFile final : public CContainerFile, private IASFDataObjectListener {
public:
    Result GetFrameByIndex(const FRAME_POS_INFO& position, TZ_FRAME_INFO& frame) override;

private:
    // What a re-read needs of a frame that joins payloads.
    struct MediaObject {
        std::vector<ASF_PAYLOAD_INFO> payloads;
        bool keyFrame = false;
        int32_t nestedFormat = TZ_STREAM_UNKNOWN;
    };

    // Where the payloads of a frame that joins them lie. Every frame of a file may have one, so it is small:
    // its first payload lies at the frame offset, and the others are kept apart.
    struct StoredObject {
        static constexpr uint32_t kLengthMask = 0x3FFF'FFFF;  // far above the largest frame

        int64_t offset;
        uint32_t firstLength : 30;
        uint32_t keyFrame : 1;
        uint32_t nestingKnown : 1;  // its frames are nested as m_storedNesting says, else not known yet
        uint32_t laterPayloads;     // where its other payloads begin; they end where the next object's begin
    };

    struct StoredPayload {
        int64_t position;
        uint32_t length;
    };

    Result IndexFile(CFileReader& reader, IIndexCallBack& sink) override;
    void OnPayload(const ASF_PAYLOAD_INFO& payload, ByteSpan bytes) override;
    bool OnPacketEnd(int64_t end) override;

    void IndexAudio(const ASF_PAYLOAD_INFO& payload, ByteSpan bytes);
    void IndexOtherObject(const ASF_PAYLOAD_INFO& payload);
    void Gather(const ASF_PAYLOAD_INFO& payload, ByteSpan bytes);
    void UpdateFrameRate(uint32_t nextObjectTime);
    void EmitMediaObject();
    TZ_FRAME_INFO DescribeMediaObject(const MediaObject& object);
    void SetFrameRate(TZ_FRAME_INFO& frame);
    int32_t NestedFormat(ByteSpan data);
    void Store(const MediaObject& object);
    std::optional<MediaObject> StoredAt(int64_t offset) const;
    bool Unwrap(int32_t nestedFormat, TZ_FRAME_INFO& frame);

    // Written before the first record, and read alone after it.
    CASFHeaderInfo m_header;

    // Shared by the pass and re-reads.
    mutable CTZMutex m_frameLock;
    std::vector<StoredObject> m_storedObjects;  // by frame offset, which grows in file order
    std::vector<StoredPayload> m_laterPayloads;
    int32_t m_storedNesting = TZ_STREAM_UNKNOWN;
    CCodecHeaderInserter m_inserter{m_header};

    // The pass's own.
    CASFDataObjectParser m_dataObjectParser;
    IIndexCallBack* m_sink = nullptr;
    int64_t m_fileLength = 0;
    Result m_result = TZ_SUCCESS;
    std::unique_ptr<CESParser> m_esParser;
    bool m_firstPayloadSeen = false;
    int32_t m_audioSeq = 1;
    int32_t m_videoSeq = 1;
    int32_t m_frameRate = -1;
    uint8_t m_lastObjectNumber = 0;
    uint32_t m_objectTime = 0;
    MediaObject m_object;
    std::optional<std::pair<uint32_t, uint8_t>> m_otherObject;  // stream and object number
    CDynamicBuffer m_objectBytes;
    bool m_objectTooLarge = false;
    int32_t m_innerFormat = TZ_STREAM_UNKNOWN;
    CFrameCopyList m_indexCopies;
    CNestedFrameParser m_nested;

    // Re-reads' own.
    CNestedFrameRereader m_rereader;
};

}  // namespace Korvane::Tessaro
