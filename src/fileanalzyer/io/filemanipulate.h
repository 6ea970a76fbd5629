// File access: every byte of the file road comes through IFileManipulate.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <stop_token>

namespace Korvane::Tessaro {

template <typename T>
using CTZSmartPtr = std::shared_ptr<T>;

enum class FileMode { kRead, kWrite, kReadWrite, kCreateReadWrite, kCreateWrite };
enum class SeekOrigin { kBegin = 0, kCurrent = 1, kEnd = 2 };

// Used by one thread at a time.
class IFileManipulate {
public:
    virtual ~IFileManipulate() = default;

    virtual bool Open(const char* path, FileMode mode) = 0;
    virtual bool Close() = 0;
    virtual bool IsOpen() const = 0;

    // The bytes moved. A read gives fewer than asked for only at the end of the file or on failure.
    virtual int64_t Write(const void* data, int64_t length) = 0;
    virtual int64_t Read(void* buffer, int64_t length) = 0;

    // Negative when it cannot be told.
    virtual int64_t GetLength() = 0;
    virtual bool Seek(int64_t offset, SeekOrigin origin) = 0;

    // A remote file's name holds its password: never show it.
    virtual const char* GetFileName() const = 0;

    // Another object that reads the same file, with a position of its own. It may not be open.
    virtual CTZSmartPtr<IFileManipulate> OpenAgain() const = 0;

    // From now on a read of this object gives up, and returns what it has, once no byte has come for
    // `longest` in a row; a slow source that keeps delivering is waited for. milliseconds::max() waits for
    // ever. Only a remote file ever waits.
    virtual void LimitWaiting(std::chrono::milliseconds /*longest*/) {}
};

using FilePtr = CTZSmartPtr<IFileManipulate>;

// Never null: what does not open gives an object whose operations all fail. A read that waits for remote data
// gives up once `closing` is set.
FilePtr CreateFileManipulate(const char* path, FileMode mode, std::stop_token closing = {});

}  // namespace Korvane::Tessaro
