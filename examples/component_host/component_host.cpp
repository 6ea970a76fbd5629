// Indexes a recording through IFileParser and reads every indexed frame again; a format that cannot be
// indexed is cut into frames through ITessaro instead. Prints one line of counts.
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <tessaro/ifileparser.h>
#include <tessaro/itessaro.h>

using namespace Korvane;
using Tessaro::KeyValueMap;

namespace {

// The one error code that sends a file on from IndexFile to CutStream; other failures end the run.
constexpr int kNotSupported = 2;

// Lets unique_ptr give an object back through release() instead of delete. unique_ptr skips its
// deleter for null, so the object needs no test.
struct Release {
    void operator()(Component::IUnknown* object) const { object->release(); }
};

// Null when no factory is found under the name, so callers test the result before use.
template <typename Interface>
std::unique_ptr<Interface, Release> Create(const char* factoryName)
{
    auto* factory = Component::findFactory<typename Interface::IFactory>(factoryName);
    return std::unique_ptr<Interface, Release>(factory ? factory->create("UNKNOWN") : nullptr);
}

// Copies the bytes, so the result outlives the data object; a null buffer gives an empty string.
std::string BytesOf(const Tessaro::ITessaroData& data)
{
    return data.getBuffer() ? std::string(data.getBuffer(), data.getLen()) : std::string();
}

struct Counts {
    int frames = 0;
    int video = 0;
    int audio = 0;

    // Each comparison adds 0 or 1: 'V' raises frames and video, while a type other than 'V' and
    // 'A' raises frames alone.
    void Add(KeyValueMap& info)
    {
        ++frames;
        video += info["frametype"] == 'V';
        audio += info["frametype"] == 'A';
    }
};

struct Indexed {
    KeyValueMap index;
    std::string bytes;
};

// What the pass handed to the callable, up to its last call, which has no "frametype".
class Pass {
public:
    // The callable holds a bare pointer to this Pass, which therefore has to outlive the parse and
    // stay where it is.
    Tessaro::IndexFunction Callable()
    {
        return [this](KeyValueMap& index, Tessaro::ITessaroData& data) {
            const std::lock_guard lock(m_mutex);
            if (index.contains("frametype")) {
                m_frames.push_back({index, BytesOf(data)});
            } else {
                // Set under the mutex that Wait tests it with, so the notification cannot fall
                // between that test and the sleep.
                m_ended = true;
                m_end.notify_all();
            }
            return true;
        };
    }

    // The reference is read after the lock is gone, which relies on no frame following the call
    // that ends the pass.
    const std::vector<Indexed>& Wait()
    {
        std::unique_lock lock(m_mutex);
        // With the predicate, a pass that ended before this call returns at once, and a spurious
        // wake-up goes back to sleep.
        m_end.wait(lock, [this] { return m_ended; });
        return m_frames;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_end;
    bool m_ended = false;
    std::vector<Indexed> m_frames;
};

// 1 when the file cannot be read, 2 when its format cannot be indexed.
int IndexFile(const char* path)
{
    auto parser = Create<Tessaro::IFileParser>("FileParser");
    Pass pass;
    if (!parser || !parser->open(path)) {
        return 1;
    }
    if (!parser->startParse(pass.Callable())) {
        // Asked straight after the failed call, before another one can replace the error.
        return Hestra::getLastError() == kNotSupported ? 2 : 1;
    }
    Counts counts;
    int equal = 0;
    // A copy, because Wait gives const frames and Add takes a map it may change.
    for (Indexed frame : pass.Wait()) {
        counts.Add(frame.index);
        Memory::TSharedPtr<Tessaro::ITessaroData> data;
        equal += parser->getFrameDataByIndexInfo(frame.index, data) && data && BytesOf(*data) == frame.bytes;
    }
    std::printf("file: %d frames (%d video, %d audio), %d read again alike\n", counts.frames, counts.video,
                counts.audio, equal);
    // A pass without frames is a failure too, although 0 equals 0.
    return counts.frames > 0 && equal == counts.frames ? 0 : 1;
}

int CutStream(const char* path)
{
    auto stream = Create<Tessaro::ITessaro>("Tessaro");
    std::ifstream file(path, std::ios::binary);
    if (!stream || !file) {
        return 1;
    }
    Counts counts;
    std::vector<char> block(64 * 1024);
    // The last, short block makes read() fail but still has a count: 100,000 bytes come as 65,536,
    // then 34,464, then 0, which ends the loop.
    while (file.read(block.data(), static_cast<std::streamsize>(block.size())) || file.gcount() > 0) {
        stream->put(block.data(), static_cast<unsigned>(file.gcount()));
        KeyValueMap info;
        Memory::TSharedPtr<Tessaro::ITessaroData> data;
        while (stream->get(info, data)) {
            counts.Add(info);
        }
    }
    std::printf("stream: %d frames (%d video, %d audio)\n", counts.frames, counts.video, counts.audio);
    return counts.frames > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: component_host FILE\n");
        return 1;
    }
    // Comes before IndexFile, which makes the first factory lookup.
    initTessaroComponentLibrary();
    const int indexed = IndexFile(argv[1]);
    return indexed == 2 ? CutStream(argv[1]) : indexed;
}
