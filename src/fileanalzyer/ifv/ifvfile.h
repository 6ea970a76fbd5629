// An IFV recording is a chain of objects: file, video, audio, a fourth of no interest, and then frame tables.
// All numbers are 32 bits wide and little-endian.
//
//     every object   0 identifier (16 bytes)    16 size, which leads to the next object
//     file          60 total length, where the chain ends
//     video         20 time units in a millisecond    36 four-character codec code
//     frame table   28 entry count    48 entries of 28 bytes:
//                   0 file offset    4 length    8 time    20 kind, 3 for a key frame
#pragma once

#include "base/bytereader.h"
#include "fileanalzyer/frameguard.h"
#include "fileanalzyer/indexpass.h"
#include "streamanalzyer/es/esparser.h"

namespace Korvane::Tessaro {

// Indexes the video alone.
class CIfvFile final : public CContainerFile {
public:
    Result GetFrameByIndex(const FRAME_POS_INFO& position, TZ_FRAME_INFO& frame) override;

private:
    struct Pass {
        CFileReader& reader;
        IIndexCallBack& sink;
        CFrameGuard guard;
    };

    Result IndexFile(CFileReader& reader, IIndexCallBack& sink) override;
    bool ReadHeaderObjects(CFileReader& reader);
    bool PassObject(const CFileReader& reader, uint32_t size);
    Result ScanFrameTables(Pass& pass);
    void IndexTable(Pass& pass, uint32_t size, uint32_t count);
    void IndexEntry(Pass& pass, CByteReader entry);
    bool ReadFrameData(CFileReader& reader, int64_t offset, TZ_FRAME_INFO& frame);
    bool GoesOn(const Pass& pass) const;

    // All of this belongs to the pass.
    uint32_t m_totalLength = 0;
    uint32_t m_timeDivisor = 0;
    int32_t m_encodeType = TZ_ENCODE_NONE;
    std::unique_ptr<CESParser> m_esParser;
    uint32_t m_scanPosition = 0;
    int32_t m_frameCount = 0;
    bool m_loadFrames = true;
    CDynamicBuffer m_frame;
};

}  // namespace Korvane::Tessaro
