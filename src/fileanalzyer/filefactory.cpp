#include "fileanalzyer/fileparsebase.h"
#include "fileanalzyer/flv/flvfile.h"
#include "fileanalzyer/ifv/ifvfile.h"
#include "fileanalzyer/kvavfile.h"
#include "fileanalzyer/mp4/mp4file.h"
#include "fileanalzyer/starfile.h"
#include "streamanalzyer/avi/avistream.h"
#include "streamanalzyer/hik/hikprivatestream.h"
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

}  // namespace

std::unique_ptr<IFileAnalzyer> CStreamTypeDetector::CreateFileAnalyzer(int32_t streamType)
{
    switch (streamType) {
        case TZ_STREAM_KVAV: return std::make_unique<CKVAVFile>();
        case TZ_STREAM_MP4: return std::make_unique<CMP4File>();
        case TZ_STREAM_IFV: return std::make_unique<CIfvFile>();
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
        default: return nullptr;
    }
}

}  // namespace Korvane::Tessaro
