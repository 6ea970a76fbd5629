// The exported C functions.
#include "tessaro/tessaro.h"

#include <cstring>

#include "api/handlemgr.h"
#include "base/module.h"
#include "ivsparser/ivsparser.h"
#include "streamanalzyer/streamtypes.h"

using namespace Korvane::Tessaro;

namespace {

// One table serves stream and file handles alike. As constinit it is ready before any dynamic
// initialization runs, so a static constructor elsewhere may already create handles. Its
// destructor destroys the handles still open, unless the process is ending.
constinit CHandleMgr g_handles;

// Holds a reference to the slot while the operation runs, so a TZ_Destroy on another thread cannot
// free the object under it. A handle of a file parser gives TZ_ERR_INVALID_HANDLE, and the
// operation is not called.
template <typename Operation>
Result WithStream(int32_t handle, Operation operation)
{
    return g_handles.With<CStreamAnalyzer>(handle, operation);
}

// The counterpart for file parsers; here it is a stream handle that is refused.
template <typename Operation>
Result WithFile(int32_t handle, Operation operation)
{
    return g_handles.With<CFileAnalyzer>(handle, operation);
}

// By code.
constexpr const char* kResultTexts[] = {
    "Success!",
    "Invalid handle!",
    "File type no supported!",
    "Stream type no supported!",
    "Create thread failed!",
    "Close thread failed!",
    "Null parameters",
    "Index out of range",
    "File size is 0",
    "File bad formatted!",
    "File read error!",
    "File open error!",
    "Buffer inside dll is overflow!",
    "System is out of memory!",
    "list is empty",
    "IVS version is wrong!",
    "IVS object count out of range!",
    "IVS parse type is not supported!",
};

// Ties a parameter name of the stream analyzer to the field of the C block that carries it.
struct RtpParameter {
    std::string_view name;
    uint32_t TZ_RTP_PARAM::*word;
};

// Setting and getting both walk this table, so a field added here is handled in both directions.
constexpr RtpParameter kRtpParameters[] = {
    {"rtp_payload_type", &TZ_RTP_PARAM::payloadType},
    {"rtp_encode_type", &TZ_RTP_PARAM::encodeType},
    {"rtp_audio_sample", &TZ_RTP_PARAM::audioSampleRate},
    {"rtp_audio_channels", &TZ_RTP_PARAM::audioChannels},
    {"rtp_channel_count", &TZ_RTP_PARAM::channelCount},
    {"rtp_channel_id", &TZ_RTP_PARAM::channelId},
    {"rtp_discard_flag", &TZ_RTP_PARAM::discardFlag},
};

}  // namespace

// The buffer size is ignored. Returns a handle from 1 to 1023, or 0 when the table is full or
// memory runs out.
int32_t TZ_CALL TZ_CreateTessaro(uint32_t /*bufferSize*/)
{
    return g_handles.CreateStreamHandle(TZ_STREAM_UNKNOWN);
}

int32_t TZ_CALL TZ_CreateTessaroEx(int32_t streamType, uint32_t /*bufferSize*/)
{
    return g_handles.CreateStreamHandle(streamType);
}

int32_t TZ_CALL TZ_ParseData(int32_t handle, const uint8_t* data, uint32_t length)
{
    return WithStream(handle, [&](auto& stream) { return stream.ParseData(data, length); });
}

int32_t TZ_CALL TZ_GetOneFrame(int32_t handle, TZ_FRAME_INFO* frame)
{
    return WithStream(handle, [&](auto& stream) { return stream.GetFrame(frame); });
}

int32_t TZ_CALL TZ_GetRemainData(int32_t handle, uint8_t** data, uint32_t* length)
{
    return WithStream(handle, [&](auto& stream) { return stream.GetRemainData(data, length); });
}

int32_t TZ_CALL TZ_FlushBuffer(int32_t handle)
{
    return WithStream(handle, [](auto& stream) { return stream.FlushBuffer(); });
}

int32_t TZ_CALL TZ_ClearBuffer(int32_t handle)
{
    return WithStream(handle, [](auto& stream) { return stream.ClearBuffer(); });
}

int32_t TZ_CALL TZ_GetStreamType(int32_t handle, int32_t* streamType)
{
    if (!streamType) {
        return TZ_ERR_NULL_PARAM;
    }
    *streamType = TZ_STREAM_UNKNOWN;
    // The output already holds TZ_STREAM_UNKNOWN, so that is what the caller finds if the handle
    // is refused.
    return WithStream(handle, [&](auto& stream) {
        *streamType = stream.GetStreamType();
        return TZ_SUCCESS;
    });
}

int32_t TZ_CALL TZ_StreamEncryptKey(int32_t handle, int32_t keyType, const void* key, uint32_t length)
{
    return WithStream(handle, [&](auto& stream) { return stream.SetEncryptKey(keyType, key, length); });
}

int32_t TZ_CALL TZ_SetParam(int32_t handle, int32_t paramType, void* param, uint32_t size)
{
    if (!param) {
        return TZ_ERR_NULL_PARAM;
    }
    return WithStream(handle, [&](auto& stream) {
        TZ_RTP_PARAM block;
        // Other parameter types are accepted and ignored, but the handle must still be that of a
        // stream.
        if (paramType != TZ_PARAM_RTP) {
            return TZ_SUCCESS;
        }
        // A block that is too small gets the same code as a null pointer; a larger one is accepted
        // and its tail ignored.
        if (size < sizeof(block)) {
            return TZ_ERR_NULL_PARAM;
        }
        // Copied rather than cast, because a void pointer from the caller promises no alignment.
        std::memcpy(&block, param, sizeof(block));
        for (const auto& [name, word] : kRtpParameters) {
            stream.SetParam(name, block.*word);
        }
        return TZ_SUCCESS;
    });
}

// The size works both ways: on entry it is the room at param, on success the number of bytes
// written, which is 0 for a type other than TZ_PARAM_RTP.
int32_t TZ_CALL TZ_GetParam(int32_t handle, int32_t paramType, void* param, uint32_t* size)
{
    if (!param || !size) {
        return TZ_ERR_NULL_PARAM;
    }
    return WithStream(handle, [&](auto& stream) {
        TZ_RTP_PARAM block;
        if (paramType != TZ_PARAM_RTP) {
            *size = 0;
            return TZ_SUCCESS;
        }
        if (*size < sizeof(block)) {
            return TZ_ERR_NULL_PARAM;
        }
        // The caller's block is read first, so that a field the table does not name goes back
        // unchanged.
        std::memcpy(&block, param, sizeof(block));
        int64_t value = 0;
        for (const auto& [name, word] : kRtpParameters) {
            stream.GetParam(name, value);
            block.*word = static_cast<uint32_t>(value);
        }
        std::memcpy(param, &block, sizeof(block));
        *size = sizeof(block);
        return TZ_SUCCESS;
    });
}

// The parse is started before the handle is returned, so whatever the callback and user pointer
// rely on must be ready before this call. A parse that cannot start gives 0 and leaves no handle
// behind.
int32_t TZ_CALL TZ_CreateFileParser(const char* path, TZ_IndexCallBack callback, void* user)
{
    return g_handles.CreateFileHandle(TZ_STREAM_UNKNOWN, path, {callback, nullptr, user});
}

int32_t TZ_CALL TZ_CreateFileParserEx(int32_t streamType, const char* path, TZ_IndexCallBack callback,
                                      void* user)
{
    return g_handles.CreateFileHandle(streamType, path, {callback, nullptr, user});
}

int32_t TZ_CALL TZ_CreateFileParserEx1(int32_t streamType, const char* path, TZ_IndexCallBack callback,
                                       TZ_FileInfoCallBack infoCallback, void* user)
{
    return g_handles.CreateFileHandle(streamType, path, {callback, infoCallback, user});
}

// Only this creator passes a range; the others leave both begin and length at -1.
int32_t TZ_CALL TZ_CreateSliceParser(const char* path, TZ_IndexCallBack callback, void* user, int64_t begin,
                                     int64_t length)
{
    return g_handles.CreateFileHandle(TZ_STREAM_UNKNOWN, path, {callback, nullptr, user}, begin, length);
}

// This and the other file queries may be made from the parser's own callbacks, even while
// TZ_Destroy waits for the worker, since the handle answers until that wait is over.
int32_t TZ_CALL TZ_GetProcess(int32_t handle, uint32_t* percent)
{
    return WithFile(handle, [&](auto& file) { return file.GetProcess(percent); });
}

int32_t TZ_CALL TZ_GetIndexCount(int32_t handle, int32_t filter, int32_t* count)
{
    return WithFile(handle, [&](auto& file) { return file.GetIndexCount(filter, count); });
}

int32_t TZ_CALL TZ_GetOneIndex(int32_t handle, int32_t n, FRAME_POS_INFO* position, TZ_FRAME_INFO* frame)
{
    return WithFile(handle, [&](auto& file) { return file.GetOneIndex(n, position, frame); });
}

int32_t TZ_CALL TZ_GetAllIndex(int32_t handle, int32_t filter, FRAME_POS_INFO* positions,
                               TZ_FRAME_INFO* frames, int32_t max, int32_t* count)
{
    return WithFile(handle,
                    [&](auto& file) { return file.GetAllIndex(filter, positions, frames, max, count); });
}

int32_t TZ_CALL TZ_GetFrameByIndex(int32_t handle, FRAME_POS_INFO* position, TZ_FRAME_INFO* frame)
{
    return WithFile(handle, [&](auto& file) { return file.GetFrameByIndex(position, frame); });
}

int32_t TZ_CALL TZ_FileEncryptKey(int32_t handle, int32_t keyType, const void* key, uint32_t length)
{
    return WithFile(handle, [&](auto& file) { return file.SetEncryptKey(keyType, key, length); });
}

// Needs no handle and leaves the table alone.
int32_t TZ_CALL TZ_ParseIVS(const uint8_t* data, uint32_t length, int32_t parseType, TZ_IVSCallBack callback,
                            void* user)
{
    return CatchOutOfMemory([&] { return ParseIVS(data, length, parseType, callback, user); });
}

// For a file parser this waits until the worker has stopped, so no callback runs after the return.
// A call in progress on another thread keeps the object alive until it ends. The handle must not
// be used afterwards: its number can go to the next object created.
int32_t TZ_CALL TZ_Destroy(int32_t handle)
{
    return g_handles.Destroy(handle);
}

// Works for both kinds of handle. A bad handle is reported through the same return value as the
// object's last error, as TZ_ERR_INVALID_HANDLE.
int32_t TZ_CALL TZ_GetLastError(int32_t handle)
{
    return g_handles.With<IGetError>(handle, [](auto& object) { return object.GetLastError(); });
}

// The texts are string literals, so the caller must not free them and they stay valid while the
// library is loaded. Code 17 gives the last text of the table; 18 and negative codes give the
// unknown one.
int32_t TZ_CALL TZ_ErrorToString(int32_t code, const char** text)
{
    if (!text) {
        return TZ_ERR_NULL_PARAM;
    }
    *text = code >= 0 && code < std::ssize(kResultTexts) ? kResultTexts[code] : "Unknown error!";
    return TZ_SUCCESS;
}

int32_t TZ_CALL TZ_GetParseType(int32_t streamType, int32_t* parseType)
{
    if (!parseType) {
        return TZ_ERR_NULL_PARAM;
    }
    *parseType = LookupParseType(streamType);
    return TZ_SUCCESS;
}

int32_t TZ_CALL TZ_LoadLibrary(void* info)
{
    // Without info the call succeeds and the module handle stays as it is.
    if (!info) {
        return TZ_SUCCESS;
    }
    // The caller must provide two words; only the second is used, as the module handle.
    ModuleHandle words[2];
    std::memcpy(words, info, sizeof(words));
    // A word that names no module would leave the adapter looked for nowhere.
    return CatchOutOfMemory([&] {
        if (!NamesModule(words[1])) {
            return TZ_ERR_NULL_PARAM;
        }
        SetModuleHandle(words[1]);
        return TZ_SUCCESS;
    });
}

// There is nothing to give back: open handles stay valid, and a module handle that was set
// remains.
int32_t TZ_CALL TZ_ReleaseLibrary()
{
    return TZ_SUCCESS;
}
