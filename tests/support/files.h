// Fixtures and scratch files.
#pragma once

#include <string>

#include "support/bytewriter.h"

namespace Korvane::Tessaro::Test {

// The path of a file under tests/data.
std::string DataPath(std::string_view name);

// Throws when the file cannot be read.
Bytes ReadFile(const std::string& path);

// The whole numbers of a text file, apart by white space; as many as stand before anything else.
Numbers ReadNumbers(const std::string& path);

inline Bytes ReadData(std::string_view name)
{
    return ReadFile(DataPath(name));
}

// A file that lasts as long as the object.
class TempFile {
public:
    explicit TempFile(std::span<const uint8_t> bytes = {});
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile();

    const std::string& Path() const { return m_path; }

    // Beyond the end, this leaves a hole.
    void WriteAt(uint64_t offset, std::span<const uint8_t> bytes) const;
    void Resize(uint64_t size) const;

private:
    std::string m_path;
};

}  // namespace Korvane::Tessaro::Test
