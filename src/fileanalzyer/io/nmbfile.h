// A file on the remote storage system, read through the run-time-loaded adapter.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "fileanalzyer/io/filemanipulate.h"
#include "fileanalzyer/io/nmbadapter.h"

namespace Korvane::Tessaro {

// The parts of "nmb://" user ":" password "@" host ":" port "/" file.
struct NMB_URL_INFO {
    std::string host;
    int32_t port = 0;
    std::string user;
    std::string password;
    std::string fileName;
};

inline constexpr std::string_view kNMBScheme = "nmb://";

inline bool IsNMBPath(const char* path)
{
    return std::string_view(path).starts_with(kNMBScheme);
}

// The user ends at the first ':', the password at the last '@', the host at the last ':', the port at the
// first '/' after it. False, with `info` unspecified, unless user, password, host and port all hold something
// and a '/' follows the port.
bool ParseNMBUrl(const char* path, NMB_URL_INFO& info);

class CNMBFile;

// The remote file, open for reading; null when it does not open. Through the adapter that `sameAdapter`
// has loaded, when given.
FilePtr OpenNMBFile(const char* path, FileMode mode, std::stop_token closing,
                    const CNMBFile* sameAdapter = nullptr);

// Each object has a connection of its own. Only reads: the storage is not written through this library.
class CNMBFile final : public IFileManipulate {
public:
    // Loads the adapter, unless `sameAdapter` has, and connects. A read that waits for data gives up once
    // `closing` is set.
    CNMBFile(const NMB_CONNECT_INFO& info, std::stop_token closing, const CNMBFile* sameAdapter = nullptr);
    CNMBFile(const CNMBFile&) = delete;
    CNMBFile& operator=(const CNMBFile&) = delete;
    ~CNMBFile() override;

    bool Open(const char* path, FileMode mode) override;

    // The remote file only; the connection stays for another Open.
    bool Close() override;
    bool IsOpen() const override;
    int64_t Write(const void*, int64_t) override { return 0; }

    // Waits while the adapter has nothing yet; a failure closes the file.
    int64_t Read(void* buffer, int64_t length) override;

    // Asked of the adapter once.
    int64_t GetLength() override;
    bool Seek(int64_t offset, SeekOrigin origin) override;

    // The path without its password.
    const char* GetFileName() const override { return m_shownName.c_str(); }

    // A connection of its own, through the adapter that this object has loaded.
    FilePtr OpenAgain() const override;

    void LimitWaiting(std::chrono::milliseconds longest) override
    {
        m_longestStall = longest;
        m_stallBegan.reset();
    }

private:
    struct Adapter {
        NMBCreateFn create = nullptr;
        NMBCloseFn close = nullptr;
        NMBOpenFileFn openFile = nullptr;
        NMBReadFn read = nullptr;
        NMBSeekFn seek = nullptr;
        NMBTellFn tell = nullptr;
        NMBCloseFileFn closeFile = nullptr;
        NMBIsHandleValidFn isHandleValid = nullptr;
        NMBIsHandleValidFn isFileHandleValid = nullptr;
    };

    // Empty when the library is not found.
    static Adapter LoadAdapter();

    // Whether the file handle is usable; the checks of Open and IsOpen ask for kNMBHandleOpen.
    bool FileHandleValid() const;

    // False when closing was asked for meanwhile, or the adapter has delivered nothing for the longest stall.
    bool WaitBeforeRetry(int attempt);

    bool m_adapterLoaded = false;
    Adapter m_adapter;
    std::string m_path;  // with its password, to open the file again
    std::string m_shownName;
    static constexpr int64_t kUnknownLength = -1;
    int64_t m_cachedLength = kUnknownLength;
    NMBHandle m_systemHandle = 0;
    NMBHandle m_fileHandle = 0;
    std::stop_token m_closing;
    std::chrono::milliseconds m_longestStall = std::chrono::milliseconds::max();
    // Since when the adapter has delivered nothing; none while it delivers.
    std::optional<std::chrono::steady_clock::time_point> m_stallBegan;
};

}  // namespace Korvane::Tessaro
