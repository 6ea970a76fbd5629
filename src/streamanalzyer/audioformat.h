// Audio descriptions that several formats share.
#pragma once

#include "base/frameinfo.h"
#include "streamanalzyer/riff.h"

namespace Korvane::Tessaro {

// Sets codec, rate and sample size from the codec byte and the rate index of the KV formats.
void SetKVAudioFormat(TZ_FRAME_INFO& frame, uint8_t encodeType, uint8_t rateIndex);

// The TZ_AUDIO_CODEC of a WAVE format tag; 0 for an unknown one.
int32_t WaveFormatToAudioType(uint16_t formatTag);

// Sets codec, rate, channels and sample size from a WAVEFORMATEX, as AVI, WAV, ASF and Matroska store it: a
// tag of no known codec still has the rate and channels that it states, and the bits are those stated, 0 for
// a codec whose samples have none.
void SetWaveAudioFormat(TZ_FRAME_INFO& frame, const WaveFormat& format);

enum WaveFormatTag : uint16_t {
    kWavePcm = 1,
    kWaveAdpcm = 2,
    kWaveALaw = 6,
    kWaveMuLaw = 7,
    kWaveTag12 = 12,
    kWaveImaAdpcm = 17,
    kWaveG723 = 20,
    kWaveG721 = 64,
    kWaveTag68 = 68,
    kWaveMp3 = 85,
    kWaveG722 = 101,
    kWaveAac = 176,
    kWaveAacAlt = 384,
    kWaveAmr = 0x4201,
};

}  // namespace Korvane::Tessaro
