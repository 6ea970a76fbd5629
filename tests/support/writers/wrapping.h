// Streams in which every frame has a header of its own.
#pragma once

#include <functional>

#include "support/sample.h"

namespace Korvane::Tessaro::Test {

struct Wrapping {
    Bytes head;
    std::function<Bytes(const Picture&)> video;

    // When given, a frame of audio follows each picture.
    std::function<Bytes(const Bytes&)> audio;
    size_t audioSize = 80;

    Bytes tail;
};

inline Sample WrapClip(const Clip& clip, const Wrapping& wrapping)
{
    Sample sample = {.video = clip};
    ByteWriter stream;
    stream.Add(wrapping.head);
    for (const Picture& picture : clip) {
        stream.Add(wrapping.video(picture));
        if (wrapping.audio) {
            sample.audio.push_back(Filler(wrapping.audioSize, static_cast<uint32_t>(stream.Size())));
            stream.Add(wrapping.audio(sample.audio.back()));
        }
    }
    sample.bytes = stream.Add(wrapping.tail).Take();
    return sample;
}

}  // namespace Korvane::Tessaro::Test
