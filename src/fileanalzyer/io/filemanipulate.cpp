#include "fileanalzyer/io/filemanipulate.h"

#include "fileanalzyer/io/nmbfile.h"
#include "fileanalzyer/io/tzfile.h"

namespace Korvane::Tessaro {
namespace {

class CNullFileManip final : public IFileManipulate {
public:
    bool Open(const char*, FileMode) override { return false; }
    bool Close() override { return false; }
    bool IsOpen() const override { return false; }
    int64_t Write(const void*, int64_t) override { return 0; }
    int64_t Read(void*, int64_t) override { return 0; }
    int64_t GetLength() override { return 1; }
    bool Seek(int64_t, SeekOrigin) override { return false; }
    const char* GetFileName() const override { return "Null"; }
    FilePtr OpenAgain() const override { return std::make_shared<CNullFileManip>(); }
};

}  // namespace

FilePtr CreateFileManipulate(const char* path, FileMode mode, std::stop_token closing)
{
    FilePtr file;
    if (path && IsNMBPath(path)) {
        file = OpenNMBFile(path, mode, std::move(closing));
    } else if (path) {
        file = std::make_shared<CTZFile>();
        file = file->Open(path, mode) ? file : nullptr;
    }
    return file ? file : std::make_shared<CNullFileManip>();
}

}  // namespace Korvane::Tessaro
