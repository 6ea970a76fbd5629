// The stream component, the view of a frame's bytes and the set-up of both components.
//
// A C++ host calls initTessaroComponentLibrary once, then finds the factory "Tessaro" (ITessaro) or
// "FileParser" (IFileParser, tessaro/ifileparser.h) with Korvane::Component::findFactory, and creates its
// objects with the factory's create, naming a stream type ("PS", "KVAV", "H264", ...; "UNKNOWN" or any name
// that is not a type detects the format). An object lives until its last release.
//
// Results. Every method returns true exactly when it succeeded. Where a method says so, it also stores a code
// that Korvane::Hestra::getLastError gives on the same thread, and getErrorMessage its text:
//   0 success, 1 invalid handle, 2 stream type not supported, 3 internal thread error, 4 parameter error,
//   5 file open error, 6 file read error, 7 stream format error, 8 internal buffer overflow,
//   9 out of memory, 10 nothing to fetch (no text). The texts are in code page 936.
// The reserved methods rev_func1 to rev_func25 only store Korvane::Hestra::kErrorNotProvided and return
// false.
//
// Frames are described as a KeyValueMap; docs/host-guide.md lists every key.
#pragma once

#include <cstdint>
#include <map>

#include "hestra/component.h"
#include "hestra/error.h"
#include "hestra/flexstring.h"
#include "hestra/sharedptr.h"

namespace Korvane::Tessaro {

// Keys in order, each with its value.
using KeyValueMap = std::map<flex_string, int64_t>;

// A view of a frame's bytes. It owns them only where the method that hands it out says so.
class TZ_API ITessaroData {
protected:
    virtual ~ITessaroData();

public:
    ITessaroData() = default;
    ITessaroData(const ITessaroData&) = default;
    ITessaroData& operator=(const ITessaroData&) = default;

    // Null and 0 for a view of no frame.
    virtual const char* getBuffer() const = 0;
    virtual unsigned getLen() const = 0;
};

// Cuts a live stream into frames, as a stream handle of the C functions does. One thread at a time.
class TZ_API ITessaro : public Component::IUnknown {
protected:
    ~ITessaro() override;

public:
    class IFactory;

    ITessaro();
    ITessaro(const ITessaro& other);
    ITessaro& operator=(const ITessaro& other);

    // Parses the next block and queues the frames that it completes; the frames still queued from the call
    // before are dropped. Stores a code: 2 while the format is not recognised (at least 4096 bytes are
    // needed, and up to 1 MiB is kept meanwhile), 8 when a frame outgrew 32 MiB, 9 when memory ran out or
    // data is null.
    virtual bool put(const void* data, unsigned len);

    // Takes the oldest queued frame: writes its keys into `info`, where keys that this frame does not have
    // keep their values, and puts a view of its bytes into `data`. The view is valid until the next put or
    // clearBuffer, or the object's end, and while the block last given to put stays unchanged. False, storing
    // nothing, when no frame is queued.
    virtual bool get(KeyValueMap& info, Memory::TSharedPtr<ITessaroData>& data);

    // Drops the queued frames and the kept input; the format and the key stay. Stores a code.
    virtual bool clearBuffer();

    // Hand a parameter to the format's parser, and read one back; false when it takes none. getParam of
    // "streamtype" gives the component's code of the format, 0 while it is not recognised. Store nothing.
    virtual bool setParam(const char* name, int64_t value);
    virtual bool getParam(const char* name, int64_t& value);

    // "encryptkey_aes": the AES key (16, 24 or 32 bytes, copied) for encrypted KVAV frames from the next put
    // on; stores a code. Any other name changes nothing and succeeds, storing nothing; a null name or data
    // fails, storing nothing.
    virtual bool setExtInfo(const char* name, const void* data, unsigned len);

    virtual bool rev_func25();
    virtual bool rev_func24();
    virtual bool rev_func23();
    virtual bool rev_func22();
    virtual bool rev_func21();
    virtual bool rev_func20();
    virtual bool rev_func19();
    virtual bool rev_func18();
    virtual bool rev_func17();
    virtual bool rev_func16();
    virtual bool rev_func15();
    virtual bool rev_func14();
    virtual bool rev_func13();
    virtual bool rev_func12();
    virtual bool rev_func11();
    virtual bool rev_func10();
    virtual bool rev_func9();
    virtual bool rev_func8();
    virtual bool rev_func7();
    virtual bool rev_func6();
    virtual bool rev_func5();
    virtual bool rev_func4();
    virtual bool rev_func3();
    virtual bool rev_func2();
    virtual bool rev_func1();
};

class TZ_API ITessaro::IFactory : public Component::IFactoryUnknown {
public:
    ~IFactory() override;

    // "Local".
    virtual const char* getFactoryType() const = 0;

    // A new object with one reference, for a stream type by name; null when memory ran out. Any thread.
    virtual ITessaro* create(const flex_string& streamTypeName) = 0;
};

}  // namespace Korvane::Tessaro

extern "C" {

// Registers the factories "Tessaro" and "FileParser" on the first call, and the texts of the codes on every
// call. Not on two threads at once. The factories stay until the library is unloaded.
TZ_API void initTessaroComponentLibrary(void);
}
