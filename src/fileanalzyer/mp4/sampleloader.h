#pragma once

#include "fileanalzyer/io/filereader.h"
#include "fileanalzyer/mp4/trackbox.h"
#include "streamanalzyer/es/esparser.h"

namespace Korvane::Tessaro {

// Makes frames of a movie's samples: start codes in place of NAL lengths, the codec header before a key
// frame, an ADTS header before AAC. A sample is read straight to its place behind the prefix.
//
// A loader that reads ahead, for a pass in file order, reads the samples that follow a sample with it: a
// chunk holds its samples one after another. Samples without a prefix are then handed out where they lie,
// and the others copied behind it.
class CSampleLoader {
public:
    enum class Order { kAny, kFile };

    explicit CSampleLoader(Order order = Order::kAny) : m_readsAhead(order == Order::kFile) {}

    // The longest prefix that the frame can get.
    static size_t GetPrefixLimit(const CTrackBox& track, const TZ_FRAME_INFO& frame);

    // Gives the frame its bytes, valid until the next call, and settles a status of TZ_STATUS_NEEDS_ES. False
    // when they cannot be read.
    bool LoadFrame(CFileReader& file, const CTrackBox& track, int64_t offset, TZ_FRAME_INFO& frame);

    // The same with lengths alone, unless the frame has to be parsed.
    bool MeasureFrame(CFileReader& file, const CTrackBox& track, int64_t offset, TZ_FRAME_INFO& frame);

private:
    bool LoadAudio(CFileReader& file, const CTrackBox& track, int64_t offset, TZ_FRAME_INFO& frame);
    bool LoadVideo(CFileReader& file, const CTrackBox& track, int64_t offset, TZ_FRAME_INFO& frame);
    void ParsePicture(ByteSpan codecHeader, ByteSpan sample, TZ_FRAME_INFO& frame);
    // The file's bytes from `offset` on, read ahead for one track, whose samples follow one another.
    struct Run {
        CDynamicBuffer buffer;
        MutableByteSpan bytes;  // in the buffer
        int64_t offset = 0;
        int64_t unused = 0;  // where the bytes begin that were not handed out yet
    };

    // The sample's bytes as they are in the file, in the run read ahead, which a new read of at least
    // `runSize` bytes replaces when it does not hold them; empty when they cannot be read.
    static MutableByteSpan ReadAhead(Run& run, CFileReader& file, int64_t offset, size_t size,
                                     size_t runSize);

    CDynamicBuffer m_audio;
    CDynamicBuffer m_video;  // always begins with the codec header
    bool m_readsAhead;
    // Apart, since the merge by time goes back and forth between chunks of the two tracks.
    Run m_videoRun;
    Run m_audioRun;
    std::unique_ptr<CESParser> m_esParser;
};

}  // namespace Korvane::Tessaro
