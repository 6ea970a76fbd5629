#include "fileanalzyer/asf/asffile.h"
#include "fileanalzyer/fileparsebase.h"
#include "fileanalzyer/flv/flvfile.h"
#include "fileanalzyer/ifv/ifvfile.h"
#include "fileanalzyer/kvavfile.h"
#include "fileanalzyer/kvoldfile.h"
#include "fileanalzyer/kvpsfile.h"
#include "fileanalzyer/mkv/mkvfile.h"
#include "fileanalzyer/mp4/mp4file.h"
#include "fileanalzyer/starfile.h"
#include "streamanalzyer/avi/avistream.h"
#include "streamanalzyer/hik/hikprivatestream.h"
#include "streamanalzyer/makers/dalistream.h"
#include "streamanalzyer/makers/dvrstream.h"
#include "streamanalzyer/makers/hengyistream.h"
#include "streamanalzyer/makers/huanghestream.h"
#include "streamanalzyer/makers/langchistream.h"
#include "streamanalzyer/makers/lvffstream.h"
#include "streamanalzyer/makers/mdvrxstream.h"
#include "streamanalzyer/makers/pu8000stream.h"
#include "streamanalzyer/makers/sanlistream.h"
#include "streamanalzyer/makers/tdwystream.h"
#include "streamanalzyer/makers/zwsjstream.h"
#include "streamanalzyer/raw/rawh265stream.h"
#include "streamanalzyer/raw/rawmpeg2stream.h"
#include "streamanalzyer/raw/rawmpeg4stream.h"
#include "streamanalzyer/raw/rawnalstream.h"
#include "streamanalzyer/streamtypedetector.h"
#include "streamanalzyer/wav/wavstream.h"

namespace Korvane::Tessaro {
namespace {

using CAVIFile = CStreamFile<CAVIStream>;
using CWavFile = CStreamFile<CWavStream>;
using CHikPrivateFile = CStreamFile<CHikPrivateStream>;
using CRawH264File = CStreamFile<CRawH264Stream>;
using CRawH265File = CStreamFile<CRawH265Stream>;
using CRawMPEG2File = CStreamFile<CRawMPEG2Stream>;
using CRawMPEG4File = CStreamFile<CRawMPEG4Stream>;
using CRawSvacFile = CStreamFile<CRawSvacStream>;
using CHengYiFile = CStreamFile<CHengYiStream>;
using CHuangHeFile = CStreamFile<CHuangHeStream>;
using CLangChiFile = CStreamFile<CLangChiStream>;
using CTdwyFile = CStreamFile<CTdwyStream>;
using CDaliFile = CStreamFile<CDaliStream>;
using CLvffFile = CStreamFile<CLvffStream>;
using CMdvrxFile = CStreamFile<CMdvrxStream>;
using CPu8000File = CStreamFile<CPu8000Stream>;
using CDvrFile = CStreamFile<CDvrStream>;
using CZwsjFile = CStreamFile<CZwsjStream>;
using CSanliFile = CStreamFile<CSanliStream>;

}  // namespace

std::unique_ptr<IFileAnalzyer> CStreamTypeDetector::CreateFileAnalyzer(int32_t streamType)
{
    switch (streamType) {
        case TZ_STREAM_KVAV: return std::make_unique<CKVAVFile>();
        case TZ_STREAM_MP4: return std::make_unique<CMP4File>();
        case TZ_STREAM_IFV: return std::make_unique<CIfvFile>();
        case TZ_STREAM_MKV: return std::make_unique<CMKVFile>();
        case TZ_STREAM_ASF: return std::make_unique<CASFFile>();
        case TZ_STREAM_KVPS: return std::make_unique<CKVPSFile>();
        case TZ_STREAM_H264: return std::make_unique<CRawH264File>();
        case TZ_STREAM_H265: return std::make_unique<CRawH265File>();
        case TZ_STREAM_MPEG2: return std::make_unique<CRawMPEG2File>();
        case TZ_STREAM_MPEG4_ALT:
        case TZ_STREAM_MPEG4: return std::make_unique<CRawMPEG4File>();
        case TZ_STREAM_SVAC: return std::make_unique<CRawSvacFile>();
        case TZ_STREAM_AVI: return std::make_unique<CAVIFile>();
        case TZ_STREAM_WAV: return std::make_unique<CWavFile>();
        case TZ_STREAM_FLV: return std::make_unique<CFLVFile>();
        case TZ_STREAM_HIK_PRIVATE: return std::make_unique<CHikPrivateFile>();
        case TZ_STREAM_STAR: return std::make_unique<CStarFile>();
        case TZ_STREAM_HENGYI: return std::make_unique<CHengYiFile>();
        case TZ_STREAM_HUANGHE: return std::make_unique<CHuangHeFile>();
        case TZ_STREAM_LANGCHI: return std::make_unique<CLangChiFile>();
        case TZ_STREAM_TDWY: return std::make_unique<CTdwyFile>();
        case TZ_STREAM_DALI: return std::make_unique<CDaliFile>();
        case TZ_STREAM_LVFF: return std::make_unique<CLvffFile>();
        case TZ_STREAM_MDVRX: return std::make_unique<CMdvrxFile>();
        case TZ_STREAM_PU8000: return std::make_unique<CPu8000File>();
        case TZ_STREAM_DVR: return std::make_unique<CDvrFile>();
        case TZ_STREAM_ZWSJ: return std::make_unique<CZwsjFile>();
        case TZ_STREAM_SANLI: return std::make_unique<CSanliFile>();
        case TZ_STREAM_KVOLD: return std::make_unique<CKVOldFile>();
        default: return nullptr;
    }
}

}  // namespace Korvane::Tessaro
