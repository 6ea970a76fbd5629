/*
 * Turns a stream type value into a new analyzer object for that format, through a single switch.
 * The values include those that CStreamTypeDetector::Detect reports, so the choice made there from
 * the signatures decides which class cuts the stream. Detect can also report TZ_STREAM_MP4,
 * TZ_STREAM_ASF, TZ_STREAM_MKV and TZ_STREAM_UNKNOWN, which have no case here, so a caller has to
 * be ready for a null pointer.
 */
#include "streamanalzyer/avi/avistream.h"
#include "streamanalzyer/flv/flvstream.h"
#include "streamanalzyer/hik/hikprivatestream.h"
#include "streamanalzyer/hik/hikpsstream.h"
#include "streamanalzyer/kvav/kvavstream.h"
#include "streamanalzyer/kvold/kvoldstream.h"
#include "streamanalzyer/liyuan/liyuanstream.h"
#include "streamanalzyer/makers/dalistream.h"
#include "streamanalzyer/makers/dvrstream.h"
#include "streamanalzyer/makers/h3cstream.h"
#include "streamanalzyer/makers/hengyistream.h"
#include "streamanalzyer/makers/huanghestream.h"
#include "streamanalzyer/makers/ifvstream.h"
#include "streamanalzyer/makers/langchistream.h"
#include "streamanalzyer/makers/lvffstream.h"
#include "streamanalzyer/makers/mdvrxstream.h"
#include "streamanalzyer/makers/pu8000stream.h"
#include "streamanalzyer/makers/sanlistream.h"
#include "streamanalzyer/makers/tdwystream.h"
#include "streamanalzyer/makers/zwsjstream.h"
#include "streamanalzyer/mpeg-2/kvpsstream.h"
#include "streamanalzyer/mpeg-2/psstream.h"
#include "streamanalzyer/mpeg-2/tsstream.h"
#include "streamanalzyer/mpeg-2/vobstream.h"
#include "streamanalzyer/raw/rawh265stream.h"
#include "streamanalzyer/raw/rawmpeg2stream.h"
#include "streamanalzyer/raw/rawmpeg4stream.h"
#include "streamanalzyer/raw/rawnalstream.h"
#include "streamanalzyer/rm/rmstream.h"
#include "streamanalzyer/star/starstream.h"
#include "streamanalzyer/streamtypedetector.h"
#include "streamanalzyer/wav/wavstream.h"

namespace Korvane::Tessaro {

// Builds a fresh object on each call and keeps no reference to it, so the caller is its only
// owner.
std::unique_ptr<IStreamAnalzyer> CStreamTypeDetector::CreateStreamAnalyzer(int32_t streamType)
{
    switch (streamType) {
        case TZ_STREAM_KVAV: return std::make_unique<CKVAVStream>();
        case TZ_STREAM_PS: return std::make_unique<CPSStream>();
        // Detection tells this from a plain program stream by the word "KVES" in the stream map; a
        // map with neither that nor the Hik descriptor gives TZ_STREAM_PS.
        case TZ_STREAM_KVPS: return std::make_unique<CKVPSStream>();
        case TZ_STREAM_VOB: return std::make_unique<CVOBStream>();
        case TZ_STREAM_TS: return std::make_unique<CTSStream>();
        case TZ_STREAM_H264: return std::make_unique<CRawH264Stream>();
        case TZ_STREAM_H265: return std::make_unique<CRawH265Stream>();
        case TZ_STREAM_MPEG2: return std::make_unique<CRawMPEG2Stream>();
        // Two type values share one parser; this label falls through to the next.
        case TZ_STREAM_MPEG4_ALT:
        case TZ_STREAM_MPEG4: return std::make_unique<CRawMPEG4Stream>();
        case TZ_STREAM_SVAC: return std::make_unique<CRawSvacStream>();
        case TZ_STREAM_AVI: return std::make_unique<CAVIStream>();
        case TZ_STREAM_WAV: return std::make_unique<CWavStream>();
        case TZ_STREAM_FLV: return std::make_unique<CFlvStream>();
        case TZ_STREAM_RM: return std::make_unique<CRMStream>();
        // Three signatures lead here: "4HKH" at the window start, a group header that passes its
        // checks, and a media header whose system format is 1.
        case TZ_STREAM_HIK_PRIVATE: return std::make_unique<CHikPrivateStream>();
        case TZ_STREAM_HIK_PS: return std::make_unique<CHikPsStream>();
        case TZ_STREAM_STAR: return std::make_unique<CStarStream>();
        case TZ_STREAM_LIYUAN: return std::make_unique<CLiyuanStream>();
        case TZ_STREAM_HENGYI: return std::make_unique<CHengYiStream>();
        case TZ_STREAM_HUANGHE: return std::make_unique<CHuangHeStream>();
        case TZ_STREAM_LANGCHI: return std::make_unique<CLangChiStream>();
        case TZ_STREAM_TDWY: return std::make_unique<CTdwyStream>();
        case TZ_STREAM_DALI: return std::make_unique<CDaliStream>();
        case TZ_STREAM_LVFF: return std::make_unique<CLvffStream>();
        case TZ_STREAM_H3C: return std::make_unique<CH3cStream>();
        case TZ_STREAM_MDVRX: return std::make_unique<CMdvrxStream>();
        case TZ_STREAM_PU8000: return std::make_unique<CPu8000Stream>();
        case TZ_STREAM_DVR: return std::make_unique<CDvrStream>();
        case TZ_STREAM_IFV: return std::make_unique<CIfvStream>();
        case TZ_STREAM_ZWSJ: return std::make_unique<CZwsjStream>();
        case TZ_STREAM_SANLI: return std::make_unique<CSanliStream>();
        // The HB and KVPT codes, pure audio frames and the video headers of the NEW format are all
        // detected as this one type.
        case TZ_STREAM_KVOLD: return std::make_unique<CKVOldStream>();
        default: return nullptr;
    }
}

}  // namespace Korvane::Tessaro
