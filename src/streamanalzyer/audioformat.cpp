/*
 * Fills the audio fields of a frame record either from a codec byte with a rate index or from a
 * WAVE format structure. Both ways write straight into the caller's record, and nothing is kept
 * between calls.
 */
#include "streamanalzyer/audioformat.h"

#include "base/codetable.h"

namespace Korvane::Tessaro {
namespace {

constexpr int32_t kKVSampleRates[] = {8000,  4000,  8000,  11025, 16000,  20000,  22050,
                                      32000, 44100, 48000, 96000, 128000, 192000, 64000};

// Beside 8-bit PCM, the one codec byte with 8-bit samples.
constexpr uint8_t kKVEightBitCodec = 0x30;

constexpr CodePair kWaveCodecs[] = {
    {kWavePcm, TZ_AUDIO_PCM16},        {kWaveAdpcm, TZ_AUDIO_ADPCM},   {kWaveALaw, TZ_AUDIO_G711A},
    {kWaveMuLaw, TZ_AUDIO_G711U_WAVE}, {kWaveTag12, TZ_AUDIO_WAVE_12}, {kWaveImaAdpcm, TZ_AUDIO_IMA_ADPCM},
    {kWaveG723, TZ_AUDIO_G723},        {kWaveG721, TZ_AUDIO_G721},     {kWaveTag68, TZ_AUDIO_WAVE_68},
    {kWaveMp3, TZ_AUDIO_MP3},          {kWaveG722, TZ_AUDIO_G722},     {kWaveAac, TZ_AUDIO_AAC},
    {kWaveAacAlt, TZ_AUDIO_AAC},       {kWaveAmr, TZ_AUDIO_AMR},
};

}  // namespace

// The channel count is not written here, so the record keeps what the caller put there.
void SetKVAudioFormat(TZ_FRAME_INFO& frame, uint8_t encodeType, uint8_t rateIndex)
{
    frame.encodeType = encodeType;
    // Index 3 gives 11025; an index of 14 or more lies behind the table and takes entry 0, 8000
    // Hz.
    frame.samplesPerSec = kKVSampleRates[rateIndex < std::size(kKVSampleRates) ? rateIndex : 0];
    frame.bitsPerSample = encodeType == TZ_AUDIO_PCM8 || encodeType == kKVEightBitCodec ? 8 : 16;
}

int32_t WaveFormatToAudioType(uint16_t formatTag)
{
    return MapCode(kWaveCodecs, formatTag);
}

void SetWaveAudioFormat(TZ_FRAME_INFO& frame, const WaveFormat& format)
{
    frame.encodeType = WaveFormatToAudioType(format.tag);
    frame.samplesPerSec = format.samplesPerSec;
    frame.channels = format.channels;
    frame.bitsPerSample = format.bitsPerSample;
}

}  // namespace Korvane::Tessaro
