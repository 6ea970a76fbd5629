// The file component: indexes a recording on a thread of its own and reads any indexed frame again, as a file
// handle of the C functions does. See tessaro/itessaro.h for results, codes and the factories.
#pragma once

#include "hestra/function.h"
#include "tessaro/itessaro.h"

namespace Korvane::Tessaro {

// Receives each indexed frame: its keys, "fileoffset", the eight keys of the file's summary and "process",
// the progress in percent, with a view of its bytes; both are valid during the call. The last call of a pass
// has only the summary and "process" 100, with an empty view, and finds the pass's code stored on its
// thread, as getProcess stores it. A false result makes MP4 and IFV files index the rest without loading
// frame bytes. Runs on the parser's own thread, one call at a time.
using IndexFunction = TFunction2<bool, KeyValueMap&, ITessaroData&>;

// Methods may come from any thread, also from the callable, except that open, startParse and close come from
// one thread at a time and not from the callable.
class TZ_API IFileParser : public Component::IUnknown {
protected:
    ~IFileParser() override;

public:
    class IFactory;

    IFileParser();
    IFileParser(const IFileParser& other);
    IFileParser& operator=(const IFileParser& other);

    // Keeps the path (a local path or "nmb://user:password@host:port/file") and tells whether the file opens;
    // stores 5 when it does not.
    virtual bool open(const char* path);

    // Ends the pass, waits for the parser's thread and forgets the index. Stores a code.
    virtual bool close();

    // Closes what ran before, detects the format of the kept path unless the object was created for one,
    // and starts indexing, calling `callback` for every frame. Stores a code: 5 when the file does not open,
    // 2 when its format cannot be indexed.
    virtual bool startParse(IndexFunction callback);

    // The progress in percent; 100 once the index is complete. Stores a code: 0 while the pass runs, and
    // once it is over the code of its result, as TZ_GetLastError gives it for a file handle (7 for a file
    // whose structure is broken, 6 for one that ends before its frames do, ...).
    virtual bool getProcess(unsigned& percent);

    // Reads the indexed frame that begins at index["fileoffset"] again (a map that the callable received
    // serves; a missing key is added as 0), and writes its keys, "fileoffset" and the file's summary into
    // `index`. The view owns a copy of the bytes. Stores a code when it fails: 0 when no indexed frame begins
    // there, 6 as a rule when the bytes cannot be read.
    virtual bool getFrameDataByIndexInfo(KeyValueMap& index, Memory::TSharedPtr<ITessaroData>& data);

    // The eight keys of the file's summary: "filelength", "createtime", "fileduration", "framecount",
    // "videocount", "audiocount", "keyframecount", "maxframesize"; all 0 until one arrived (only MP4 files
    // have one). Stores nothing.
    virtual bool getFileInfo(KeyValueMap& info);

    // "encryptkey_aes": the AES key for encrypted KVAV frames, for the pass that the next startParse begins
    // and for every re-read from now on; stores a code. Other names and null arguments as
    // ITessaro::setExtInfo.
    virtual bool setExtInfo(const char* name, const void* data, unsigned len);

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

class TZ_API IFileParser::IFactory : public Component::IFactoryUnknown {
public:
    ~IFactory() override;

    // "Local".
    virtual const char* getFactoryType() const = 0;

    // A new object with one reference, for a stream type by name; null when memory ran out. Any thread.
    virtual IFileParser* create(const flex_string& streamTypeName) = 0;
};

}  // namespace Korvane::Tessaro
