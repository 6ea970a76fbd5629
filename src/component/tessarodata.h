// The views of a frame's bytes that the components hand out.
#pragma once

#include <vector>

#include "base/frameinfo.h"
#include "tessaro/itessaro.h"

namespace Korvane::Tessaro {

// Points at bytes that someone else owns; copies copy the pointer.
class CTessaroDataImpl : public ITessaroData {
public:
    CTessaroDataImpl() = default;
    explicit CTessaroDataImpl(ByteSpan bytes)
    {
        setBuffer(bytes.data(), static_cast<unsigned>(bytes.size()));
    }
    CTessaroDataImpl(const CTessaroDataImpl&) = default;
    CTessaroDataImpl& operator=(const CTessaroDataImpl&) = default;
    ~CTessaroDataImpl() override = default;

    const char* getBuffer() const override { return m_buffer; }
    unsigned getLen() const override { return m_length; }

    void setBuffer(const void* pointer, unsigned length)
    {
        setPointer(pointer);
        setLen(length);
    }
    void setPointer(const void* pointer) { m_buffer = static_cast<const char*>(pointer); }
    void setLen(unsigned length) { m_length = length; }

private:
    const char* m_buffer = nullptr;
    unsigned m_length = 0;
};

// Holds a copy of the bytes, for a view that must outlive the buffer that it was taken from.
class CTessaroDataCopy final : public CTessaroDataImpl {
public:
    explicit CTessaroDataCopy(ByteSpan bytes) : m_bytes(bytes.begin(), bytes.end())
    {
        setBuffer(bytes.empty() ? nullptr : m_bytes.data(), static_cast<unsigned>(m_bytes.size()));
    }
    CTessaroDataCopy(const CTessaroDataCopy&) = delete;
    CTessaroDataCopy& operator=(const CTessaroDataCopy&) = delete;

private:
    std::vector<uint8_t> m_bytes;
};

}  // namespace Korvane::Tessaro
