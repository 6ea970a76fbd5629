#include "streamanalzyer/hik/hikprivatestream.h"
#include "streamanalzyer/kvav/kvavstream.h"
#include "streamanalzyer/streamtypedetector.h"

namespace Korvane::Tessaro {

std::unique_ptr<IStreamAnalzyer> CStreamTypeDetector::CreateStreamAnalyzer(int32_t streamType)
{
    switch (streamType) {
        case TZ_STREAM_KVAV: return std::make_unique<CKVAVStream>();
        case TZ_STREAM_HIK_PRIVATE: return std::make_unique<CHikPrivateStream>();
        default: return nullptr;
    }
}

}  // namespace Korvane::Tessaro
