#include "fileanalzyer/fileparsebase.h"
#include "fileanalzyer/kvavfile.h"
#include "streamanalzyer/hik/hikprivatestream.h"
#include "streamanalzyer/streamtypedetector.h"

namespace Korvane::Tessaro {
namespace {

using CHikPrivateFile = CStreamFile<CHikPrivateStream>;

}  // namespace

std::unique_ptr<IFileAnalzyer> CStreamTypeDetector::CreateFileAnalyzer(int32_t streamType)
{
    switch (streamType) {
        case TZ_STREAM_KVAV: return std::make_unique<CKVAVFile>();
        case TZ_STREAM_HIK_PRIVATE: return std::make_unique<CHikPrivateFile>();
        default: return nullptr;
    }
}

}  // namespace Korvane::Tessaro
