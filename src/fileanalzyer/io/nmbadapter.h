// The calling interface of the remote-storage adapter, a library outside this one that is loaded at run time
// from this library's own directory. Its entry points use the C calling convention.
#pragma once

#include <cstdint>

namespace Korvane::Tessaro {

// The same name on every platform.
inline constexpr const char* kNMBAdapterFileName = "NMBAdapter.dll";

// Connections and remote files, judged only through the adapter's validity checks.
using NMBHandle = int64_t;

// What the create call is given. The texts are valid during that call only: the adapter copies what it keeps.
// The reserved bytes are zero.
struct NMB_CONNECT_INFO {
    const char* host;
    int32_t port;
    const char* user;
    const char* password;
    uint8_t reserved[120];
};
static_assert(sizeof(void*) != 4 || sizeof(NMB_CONNECT_INFO) == 136, "the adapter's layout");

// nmbRead results other than a byte count.
inline constexpr int32_t kNMBReadNothingYet = 0;
inline constexpr int32_t kNMBReadFailed = -1;

// nmbSeek's result when it has moved.
inline constexpr int32_t kNMBSeekDone = 1;

// The validity checks' answer for a handle that is open. Any answer but 0 leaves a handle usable.
inline constexpr int32_t kNMBHandleOpen = 1;

// The only mode in which files are opened: for reading.
inline constexpr int32_t kNMBOpenRead = 1;

extern "C" {
using NMBCreateFn = NMBHandle (*)(const NMB_CONNECT_INFO* info);
using NMBCloseFn = int32_t (*)(NMBHandle system);
using NMBOpenFileFn = NMBHandle (*)(NMBHandle system, const char* fileName, int32_t mode);
// > 0 bytes delivered, 0 nothing this time (ask again), -1 failure (the file is closed), other: no more data.
using NMBReadFn = int32_t (*)(NMBHandle file, void* buffer, uint32_t count);
using NMBSeekFn = int32_t (*)(NMBHandle file, int64_t offset, int32_t origin);
using NMBTellFn = int64_t (*)(NMBHandle file);
using NMBCloseFileFn = int32_t (*)(NMBHandle file);
using NMBIsHandleValidFn = int32_t (*)(NMBHandle handle);
}

}  // namespace Korvane::Tessaro
