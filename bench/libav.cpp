/*
 * Runs libavformat's demuxers over bytes held in memory and hands out their packets. MemoryInput
 * serves the read and seek callbacks, Demuxer ties them to a format context, and AnnexBFilter can
 * rewrite the packets with start codes. Demux follows one stream to the end of the input, counting
 * its packets and collecting them on request. CutRawH264 uses the same Demuxer without the filter
 * and keeps copies of the packets.
 */
#include "libav.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
}

namespace Korvane::Tessaro::Bench {
namespace {

// The bytes in memory, handed out at most one block at a time.
struct MemoryInput {
    std::span<const uint8_t> bytes;
    size_t blockSize;
    size_t position = 0;

    static int Read(void* opaque, uint8_t* buffer, int size)
    {
        auto& input = *static_cast<MemoryInput*>(opaque);
        // Seek accepts offsets past the end, so the position is clamped before the subtraction,
        // which would otherwise wrap around. With 100 bytes and a position of 120 this gives 100 -
        // 100 = 0, which is reported as the end of the file.
        const size_t count = std::min({static_cast<size_t>(size), input.blockSize,
                                       input.bytes.size() - std::min(input.position, input.bytes.size())});
        if (count == 0) {
            return AVERROR_EOF;
        }
        std::memcpy(buffer, input.bytes.data() + input.position, count);
        input.position += count;
        return static_cast<int>(count);
    }

    static int64_t Seek(void* opaque, int64_t offset, int whence)
    {
        auto& input = *static_cast<MemoryInput*>(opaque);
        const auto size = static_cast<int64_t>(input.bytes.size());
        // AVSEEK_FORCE is a flag that may be combined with the origin, so it is masked off first.
        // AVSEEK_SIZE asks for the total size and must leave the position alone.
        switch (whence & ~AVSEEK_FORCE) {
            case AVSEEK_SIZE: return size;
            case SEEK_SET: break;
            case SEEK_CUR: offset += static_cast<int64_t>(input.position); break;
            case SEEK_END: offset += size; break;
            default: return AVERROR(EINVAL);
        }
        if (offset < 0) {
            return AVERROR(EINVAL);
        }
        input.position = static_cast<size_t>(offset);
        return offset;
    }
};

void Check(int result, const char* what)
{
    if (result < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(result, text, sizeof text);
        throw std::runtime_error(std::string("libavformat: ") + what + ": " + text);
    }
}

struct Closer {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
    void operator()(AVIOContext* io) const
    {
        // avio_context_free does not free the buffer. libavformat may also have replaced the one
        // allocated at the start, so the buffer that the context holds now is freed.
        if (io) {
            av_freep(&io->buffer);
        }
        avio_context_free(&io);
    }
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
    void operator()(AVBSFContext* filter) const { av_bsf_free(&filter); }
};

template <typename T>
using Owned = std::unique_ptr<T, Closer>;

// A demuxer over the bytes in memory, which it reads a block at a time.
class Demuxer {
public:
    Demuxer(std::span<const uint8_t> bytes, size_t blockSize, const char* format) : m_input{bytes, blockSize}
    {
        auto* buffer = static_cast<uint8_t*>(av_malloc(blockSize));
        m_io.reset(avio_alloc_context(buffer, static_cast<int>(blockSize), 0, &m_input, MemoryInput::Read,
                                      nullptr, MemoryInput::Seek));
        if (!m_io) {
            av_free(buffer);
            throw std::bad_alloc();
        }
        // The context stays a raw pointer until the open succeeds: avformat_open_input frees it on
        // failure, and an owner would then free it a second time. Because `pb` is set beforehand,
        // closing the context leaves the I/O context to m_io.
        AVFormatContext* opened = avformat_alloc_context();
        opened->pb = m_io.get();
        Check(avformat_open_input(&opened, nullptr, av_find_input_format(format), nullptr), "open");
        m_context.reset(opened);
    }

    AVFormatContext* Context() const { return m_context.get(); }

private:
    // m_io holds the address of this member, so a Demuxer has to stay where it was constructed.
    MemoryInput m_input;
    Owned<AVIOContext> m_io;
    Owned<AVFormatContext> m_context;  // closed before the input it reads
};

// A filter that starts at the first packet, by when every demuxer has read the decoder configuration.
class AnnexBFilter {
public:
    void Start(const AVStream& stream)
    {
        const char* name =
            stream.codecpar->codec_id == AV_CODEC_ID_HEVC ? "hevc_mp4toannexb" : "h264_mp4toannexb";
        AVBSFContext* filter = nullptr;
        Check(av_bsf_alloc(av_bsf_get_by_name(name), &filter), "filter");
        // Owned before the calls that can throw, so a failure further down frees it. The
        // parameters and the time base have to be in place before av_bsf_init, which reads them.
        m_filter.reset(filter);
        Check(avcodec_parameters_copy(filter->par_in, stream.codecpar), "filter parameters");
        filter->time_base_in = stream.time_base;
        Check(av_bsf_init(filter), "filter start");
    }

    bool Started() const { return m_filter != nullptr; }

    // Passes the packet through, and calls `take` for each that comes out.
    template <typename Take>
    void Pass(AVPacket* packet, Take&& take)
    {
        // A successful send takes over the packet's reference and leaves the packet blank, so the
        // same object can receive the output. One packet in may give none or several out, hence
        // the loop.
        Check(av_bsf_send_packet(m_filter.get(), packet), "filter input");
        while (av_bsf_receive_packet(m_filter.get(), packet) == 0) {
            take(*packet);
            av_packet_unref(packet);
        }
    }

private:
    Owned<AVBSFContext> m_filter;
};

}  // namespace

size_t Demux(std::span<const uint8_t> bytes, size_t blockSize, const Demuxing& demuxing, VideoFrames* frames)
{
    const Demuxer demuxer(bytes, blockSize, demuxing.format);
    AVFormatContext* context = demuxer.Context();

    // Some demuxers add their streams as they meet them.
    int video = -1;
    Owned<AVPacket> packet(av_packet_alloc());
    AnnexBFilter filter;
    size_t count = 0;
    const auto take = [&](const AVPacket& out) {
        ++count;
        if (frames) {
            frames->push_back(MakeVideoFrame({out.data, static_cast<size_t>(out.size)},
                                             (out.flags & AV_PKT_FLAG_KEY) != 0));
        }
    };
    for (;;) {
        const int result = av_read_frame(context, packet.get());
        if (result == AVERROR_EOF) {
            break;
        }
        Check(result, "read");
        const AVMediaType counted = demuxing.sound ? AVMEDIA_TYPE_AUDIO : AVMEDIA_TYPE_VIDEO;
        // The first packet of the wanted type fixes the stream for the rest of the run. If packets
        // arrive from stream 1 (sound), 0 (video) and 2 (video), a video run settles on 0 and
        // drops those of 1 and 2.
        if (video < 0 && context->streams[packet->stream_index]->codecpar->codec_type == counted) {
            video = packet->stream_index;
        }
        if (packet->stream_index != video) {
            av_packet_unref(packet.get());
            continue;
        }
        if (!demuxing.toAnnexB) {
            take(*packet);
            av_packet_unref(packet.get());
            continue;
        }
        if (!filter.Started()) {
            filter.Start(*context->streams[video]);
        }
        // No unreference is needed here, as Pass has consumed the packet.
        filter.Pass(packet.get(), take);
    }
    if (video < 0) {
        throw std::runtime_error(demuxing.sound ? "libavformat: no sound" : "libavformat: no video");
    }
    if (filter.Started()) {
        filter.Pass(nullptr, take);
    }
    return count;
}

// Flags are appended without clearing `keys`, so it must come in empty for keys[n] to belong to
// units[n].
std::vector<std::vector<uint8_t>> CutRawH264(std::span<const uint8_t> bytes, std::vector<bool>& keys)
{
    // The demuxer's own packets, copied before they are unreferenced.
    std::vector<std::vector<uint8_t>> units;
    const Demuxer demuxer(bytes, 1 << 16, "h264");
    Owned<AVPacket> packet(av_packet_alloc());
    while (av_read_frame(demuxer.Context(), packet.get()) == 0) {
        units.emplace_back(packet->data, packet->data + packet->size);
        keys.push_back((packet->flags & AV_PKT_FLAG_KEY) != 0);
        av_packet_unref(packet.get());
    }
    return units;
}

}  // namespace Korvane::Tessaro::Bench
