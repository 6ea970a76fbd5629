/*
 * Reads fixtures and manages scratch files, which are created under a random name, changed in
 * place and removed with their object.
 */
#include "support/files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace Korvane::Tessaro::Test {

std::string DataPath(std::string_view name)
{
    return std::string(TESSARO_TEST_DATA "/").append(name);
}

Bytes ReadFile(const std::string& path)
{
    Bytes bytes(static_cast<size_t>(std::filesystem::file_size(path)));
    std::ifstream file(path, std::ios::binary);
    // A read that comes up short sets the fail state, so a partly filled buffer is never returned.
    if (!file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        throw std::runtime_error("cannot read " + path);
    }
    return bytes;
}

Numbers ReadNumbers(const std::string& path)
{
    std::ifstream listing(path);
    return Numbers(std::istream_iterator<int32_t>(listing), {});
}

TempFile::TempFile(std::span<const uint8_t> bytes)
{
    std::random_device random;
    const std::string name = "tessaro-" + std::to_string(random()) + "-" + std::to_string(random());
    m_path = (std::filesystem::temp_directory_path() / name).string();
    // The file has to be created first, because WriteAt opens it for both reading and writing, a
    // mode that neither creates nor empties it.
    std::ofstream(m_path, std::ios::binary).close();
    WriteAt(0, bytes);
}

TempFile::~TempFile()
{
    std::error_code ignored;
    // The overload with an error code does not throw when the file cannot be removed, which
    // matters in a destructor.
    std::filesystem::remove(m_path, ignored);
}

void TempFile::WriteAt(uint64_t offset, std::span<const uint8_t> bytes) const
{
    std::fstream file(m_path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings a write error to light while it can still be thrown; the stream's own
    // destructor would hide it.
    if (!file.flush()) {
        throw std::runtime_error("cannot write " + m_path);
    }
}

void TempFile::Resize(uint64_t size) const
{
    std::filesystem::resize_file(m_path, size);
}

}  // namespace Korvane::Tessaro::Test
