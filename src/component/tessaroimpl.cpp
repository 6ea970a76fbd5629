/*
 * Puts a stream analyser behind the component interface: put feeds it bytes, and get takes one
 * frame at a time from it as keys and a view of its bytes. The results of put, clearBuffer and
 * setExtInfo pass through StoreResult, which gives the bool that callers see. Null names are
 * refused before they reach the analyser.
 */
#include "component/tessaroimpl.h"

#include "component/componentresult.h"
#include "streamanalzyer/streamtypes.h"

namespace Korvane::Tessaro {

CTessaroImpl::CTessaroImpl(const flex_string& streamTypeName) : m_stream(StreamTypeFromName(streamTypeName))
{
}

void CTessaroImpl::destroy()
{
    // The destructor is private, so an object ends here; it must come from new, and nothing may
    // use it afterwards.
    delete this;
}

Component::CVersion CTessaroImpl::getVersion() const
{
    return ComponentVersion();
}

bool CTessaroImpl::put(const void* data, unsigned len)
{
    return StoreResult(m_stream.ParseData(static_cast<const uint8_t*>(data), len));
}

bool CTessaroImpl::get(KeyValueMap& info, Memory::TSharedPtr<ITessaroData>& data)
{
    TZ_FRAME_INFO frame{};
    if (m_stream.GetFrame(&frame) != TZ_SUCCESS) {
        return false;
    }
    const Result result = CatchOutOfMemory([&] {
        const CTessaroDataImpl view = FrameToKeyValues(&frame, nullptr, nullptr, info);
        // The keys are in `info` by now, so a failed allocation of the view still delivers the
        // frame, with `data` reset.
        try {
            data = std::make_shared<CTessaroDataImpl>(view);
        } catch (const std::bad_alloc&) {
            data.reset();
        }
        return TZ_SUCCESS;
    });
    // Only a failure has anything to report here.
    return IsSuccess(result) || StoreResult(result);
}

bool CTessaroImpl::clearBuffer()
{
    return StoreResult(m_stream.ClearBuffer());
}

bool CTessaroImpl::setParam(const char* name, int64_t value)
{
    return name && m_stream.SetParam(name, value);
}

bool CTessaroImpl::getParam(const char* name, int64_t& value)
{
    if (!name) {
        return false;
    }
    // Answered here because the analyser's own code has to be translated first.
    if (std::string_view(name) == "streamtype") {
        value = ToExternalStreamType(m_stream.GetStreamType());
        return true;
    }
    return m_stream.GetParam(name, value);
}

bool CTessaroImpl::setExtInfo(const char* name, const void* data, unsigned len)
{
    if (!name || !data) {
        return false;
    }
    // Other names succeed without effect.
    if (name != kAesKeyName) {
        return true;
    }
    return StoreResult(m_stream.SetEncryptKey(TZ_ENCRYPT_AES, data, len));
}

}  // namespace Korvane::Tessaro
