#include "streamanalzyer/avi/avistream.h"
#include "streamanalzyer/flv/flvstream.h"
#include "streamanalzyer/hik/hikprivatestream.h"
#include "streamanalzyer/hik/hikpsstream.h"
#include "streamanalzyer/kvav/kvavstream.h"
#include "streamanalzyer/liyuan/liyuanstream.h"
#include "streamanalzyer/raw/rawh265stream.h"
#include "streamanalzyer/raw/rawmpeg2stream.h"
#include "streamanalzyer/raw/rawmpeg4stream.h"
#include "streamanalzyer/raw/rawnalstream.h"
#include "streamanalzyer/rm/rmstream.h"
#include "streamanalzyer/star/starstream.h"
#include "streamanalzyer/streamtypedetector.h"
#include "streamanalzyer/wav/wavstream.h"

namespace Korvane::Tessaro {

std::unique_ptr<IStreamAnalzyer> CStreamTypeDetector::CreateStreamAnalyzer(int32_t streamType)
{
    switch (streamType) {
        case TZ_STREAM_KVAV: return std::make_unique<CKVAVStream>();
        case TZ_STREAM_H264: return std::make_unique<CRawH264Stream>();
        case TZ_STREAM_H265: return std::make_unique<CRawH265Stream>();
        case TZ_STREAM_MPEG2: return std::make_unique<CRawMPEG2Stream>();
        case TZ_STREAM_MPEG4_ALT:
        case TZ_STREAM_MPEG4: return std::make_unique<CRawMPEG4Stream>();
        case TZ_STREAM_SVAC: return std::make_unique<CRawSvacStream>();
        case TZ_STREAM_AVI: return std::make_unique<CAVIStream>();
        case TZ_STREAM_WAV: return std::make_unique<CWavStream>();
        case TZ_STREAM_FLV: return std::make_unique<CFlvStream>();
        case TZ_STREAM_RM: return std::make_unique<CRMStream>();
        case TZ_STREAM_HIK_PRIVATE: return std::make_unique<CHikPrivateStream>();
        case TZ_STREAM_HIK_PS: return std::make_unique<CHikPsStream>();
        case TZ_STREAM_STAR: return std::make_unique<CStarStream>();
        case TZ_STREAM_LIYUAN: return std::make_unique<CLiyuanStream>();
        default: return nullptr;
    }
}

}  // namespace Korvane::Tessaro
