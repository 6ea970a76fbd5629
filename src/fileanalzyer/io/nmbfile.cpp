#include "fileanalzyer/io/nmbfile.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "base/module.h"

namespace Korvane::Tessaro {
namespace {

using namespace std::chrono_literals;

// An adapter that is only a little late is asked again soon; one that stalls, seldom.
constexpr auto kFirstRetryDelay = 1ms;
constexpr auto kLongestRetryDelay = 50ms;
constexpr auto kClosingCheck = 5ms;

// The adapter's counts are signed 32-bit.
constexpr int64_t kLargestRead = INT32_MAX;

struct UrlParts {
    std::string_view user;
    std::string_view password;
    std::string_view host;
    std::string_view port;
    std::string_view file;
    // The password and the ':' before it, which a name that is shown leaves out.
    size_t secretBegin;
    size_t secretEnd;
};

std::optional<UrlParts> SplitUrl(std::string_view path)
{
    constexpr size_t kNone = std::string_view::npos;
    if (!path.starts_with(kNMBScheme)) {
        return std::nullopt;
    }
    const size_t userBegin = kNMBScheme.size();
    const size_t userEnd = path.find(':', userBegin);
    const size_t at = path.rfind('@');
    const size_t portColon = path.rfind(':');
    const size_t slash = portColon == kNone ? kNone : path.find('/', portColon);
    // Each of user, password, host and port holds something.
    if (userEnd == kNone || at == kNone || slash == kNone || userBegin == userEnd || userEnd + 1 >= at ||
        at + 1 >= portColon || portColon + 1 == slash) {
        return std::nullopt;
    }
    const auto part = [&](size_t begin, size_t end) { return path.substr(begin, end - begin); };
    return UrlParts{
        .user = part(userBegin, userEnd),
        .password = part(userEnd + 1, at),
        .host = part(at + 1, portColon),
        .port = part(portColon + 1, slash),
        .file = path.substr(slash + 1),
        .secretBegin = userEnd,
        .secretEnd = at,
    };
}

template <typename Function>
Function Lookup(ModuleHandle library, const char* name)
{
    return reinterpret_cast<Function>(GetLibrarySymbol(library, name));
}

}  // namespace

bool ParseNMBUrl(const char* path, NMB_URL_INFO& info)
{
    const auto parts = path ? SplitUrl(path) : std::nullopt;
    if (!parts) {
        return false;
    }
    info.user = parts->user;
    info.password = parts->password;
    info.host = parts->host;
    // As atoi reads it: leading blanks, a sign, digits up to the first other character.
    info.port = std::atoi(std::string(parts->port).c_str());
    info.fileName = parts->file;
    return true;
}

FilePtr OpenNMBFile(const char* path, FileMode mode, std::stop_token closing, const CNMBFile* sameAdapter)
{
    NMB_URL_INFO url;
    if (mode != FileMode::kRead || !ParseNMBUrl(path, url)) {
        return nullptr;
    }
    const NMB_CONNECT_INFO info = {
        .host = url.host.c_str(),
        .port = url.port,
        .user = url.user.c_str(),
        .password = url.password.c_str(),
        .reserved = {},
    };
    auto file = std::make_shared<CNMBFile>(info, std::move(closing), sameAdapter);
    return file->Open(path, mode) ? file : nullptr;
}

CNMBFile::Adapter CNMBFile::LoadAdapter()
{
    const ModuleHandle library = LoadLibraryFromModuleDir(kNMBAdapterFileName);
    if (!library) {
        return {};
    }
    return {
        .create = Lookup<NMBCreateFn>(library, "nmbCreate"),
        .close = Lookup<NMBCloseFn>(library, "nmbClose"),
        .openFile = Lookup<NMBOpenFileFn>(library, "nmbOpenFile"),
        .read = Lookup<NMBReadFn>(library, "nmbRead"),
        .seek = Lookup<NMBSeekFn>(library, "nmbSeek"),
        .tell = Lookup<NMBTellFn>(library, "nmbTell"),
        .closeFile = Lookup<NMBCloseFileFn>(library, "nmbCloseFile"),
        .isHandleValid = Lookup<NMBIsHandleValidFn>(library, "isNMBHandleValid"),
        .isFileHandleValid = Lookup<NMBIsHandleValidFn>(library, "isNMBFileHandleValid"),
    };
}

CNMBFile::CNMBFile(const NMB_CONNECT_INFO& info, std::stop_token closing, const CNMBFile* sameAdapter)
    : m_adapter(sameAdapter ? sameAdapter->m_adapter : LoadAdapter()), m_closing(std::move(closing))
{
    if (m_adapter.create) {
        m_systemHandle = m_adapter.create(&info);
        m_adapterLoaded = true;
    }
}

CNMBFile::~CNMBFile()
{
    Close();
    if (m_adapter.close && m_adapter.isHandleValid && m_adapter.isHandleValid(m_systemHandle) != 0) {
        m_adapter.close(m_systemHandle);
    }
}

bool CNMBFile::Open(const char* path, FileMode mode)
{
    if (!m_adapterLoaded || !m_adapter.openFile || !m_adapter.isHandleValid || !m_adapter.isFileHandleValid ||
        m_adapter.isHandleValid(m_systemHandle) == 0 || mode != FileMode::kRead || !path) {
        return false;
    }
    const auto parts = SplitUrl(path);
    if (!parts) {
        return false;
    }
    Close();
    m_cachedLength = kUnknownLength;
    m_path = path;
    m_shownName = std::string(m_path).erase(parts->secretBegin, parts->secretEnd - parts->secretBegin);
    m_fileHandle = m_adapter.openFile(m_systemHandle, std::string(parts->file).c_str(), kNMBOpenRead);
    return m_adapter.isFileHandleValid(m_fileHandle) == kNMBHandleOpen;
}

bool CNMBFile::Close()
{
    if (!m_adapterLoaded) {
        return false;
    }
    if (m_adapter.closeFile && FileHandleValid()) {
        m_adapter.closeFile(m_fileHandle);
    }
    // Forgotten even when the adapter has dropped it already, since it may hand the number out again.
    m_fileHandle = 0;
    return true;
}

bool CNMBFile::IsOpen() const
{
    return m_adapterLoaded && m_adapter.isFileHandleValid &&
           m_adapter.isFileHandleValid(m_fileHandle) == kNMBHandleOpen;
}

bool CNMBFile::FileHandleValid() const
{
    return m_adapterLoaded && m_adapter.isFileHandleValid && m_adapter.isFileHandleValid(m_fileHandle) != 0;
}

// An adapter that delivers nothing is asked again after a pause, until it does or the file road is closed. A
// count above the one asked for cannot be trusted: the read has failed.
int64_t CNMBFile::Read(void* buffer, int64_t length)
{
    if (!m_adapter.read || !FileHandleValid()) {
        return 0;
    }
    auto* bytes = static_cast<uint8_t*>(buffer);
    int64_t total = 0;
    for (int emptyAnswers = 0; total < length;) {
        const auto asked = static_cast<int32_t>(std::min(length - total, kLargestRead));
        const int32_t result = m_adapter.read(m_fileHandle, bytes + total, static_cast<uint32_t>(asked));
        if (result > 0 && result <= asked) {
            total += result;
            emptyAnswers = 0;
            m_stallBegan.reset();
        } else if (result == kNMBReadNothingYet) {
            if (!WaitBeforeRetry(emptyAnswers++)) {
                break;
            }
        } else {
            if (result == kNMBReadFailed || result > asked) {
                Close();
            }
            break;
        }
    }
    return total;
}

bool CNMBFile::WaitBeforeRetry(int attempt)
{
    auto delay = std::min(kFirstRetryDelay * (1 << std::min(attempt, 6)), kLongestRetryDelay);
    if (m_longestStall != std::chrono::milliseconds::max()) {
        const auto now = std::chrono::steady_clock::now();
        if (!m_stallBegan) {
            m_stallBegan = now;
        }
        const auto left =
            m_longestStall - std::chrono::duration_cast<std::chrono::milliseconds>(now - *m_stallBegan);
        if (left <= 0ms) {
            return false;
        }
        delay = std::min(delay, left);
    }
    // Closing is looked at between short sleeps. A wait that a stop callback would end is no choice: where
    // the C++ library has no futex to build on (MinGW's), such a callback's removal can wait for ever.
    for (auto left = delay; left > 0ms && !m_closing.stop_requested(); left -= kClosingCheck) {
        std::this_thread::sleep_for(std::min(left, kClosingCheck));
    }
    return !m_closing.stop_requested();
}

int64_t CNMBFile::GetLength()
{
    if (!m_adapterLoaded) {
        return kUnknownLength;
    }
    if (m_cachedLength != kUnknownLength) {
        return m_cachedLength;
    }
    if (!m_adapter.seek || !m_adapter.tell || !FileHandleValid()) {
        return kUnknownLength;
    }
    const int64_t position = m_adapter.tell(m_fileHandle);
    m_adapter.seek(m_fileHandle, 0, static_cast<int32_t>(SeekOrigin::kEnd));
    m_cachedLength = m_adapter.tell(m_fileHandle);
    m_adapter.seek(m_fileHandle, position, static_cast<int32_t>(SeekOrigin::kBegin));
    return m_cachedLength;
}

bool CNMBFile::Seek(int64_t offset, SeekOrigin origin)
{
    return m_adapter.seek && FileHandleValid() &&
           m_adapter.seek(m_fileHandle, offset, static_cast<int32_t>(origin)) == kNMBSeekDone;
}

// The worker opens the file again as its pass begins, and must not load a module then: unloading this
// library waits for the worker while holding the system's loader lock, which a load would wait for in turn.
FilePtr CNMBFile::OpenAgain() const
{
    const FilePtr file = OpenNMBFile(m_path.c_str(), FileMode::kRead, m_closing, this);
    return file ? file : CreateFileManipulate(nullptr, FileMode::kRead);
}

}  // namespace Korvane::Tessaro
