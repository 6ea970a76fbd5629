#pragma once

#include <string>

#include "fileanalzyer/io/filemanipulate.h"
#include "hestra/lfsfile.h"

namespace Korvane::Tessaro {

// A local file.
class CTZFile final : public IFileManipulate {
public:
    bool Open(const char* path, FileMode mode) override;
    bool Close() override;
    bool IsOpen() const override { return m_localFile.isOpen(); }
    int64_t Write(const void* data, int64_t length) override { return m_localFile.write(data, length); }
    int64_t Read(void* buffer, int64_t length) override { return m_localFile.read(buffer, length); }
    int64_t GetLength() override { return m_localFile.getLength(); }
    bool Seek(int64_t offset, SeekOrigin origin) override;
    const char* GetFileName() const override { return m_fileName.c_str(); }
    FilePtr OpenAgain() const override { return CreateFileManipulate(GetFileName(), FileMode::kRead); }

private:
    std::string m_fileName;
    Hestra::CLfsFile m_localFile;
};

}  // namespace Korvane::Tessaro
