// The stream component: a CStreamAnalyzer behind ITessaro.
#pragma once

#include "streamanalzyer/streamanalyzer.h"
#include "tessaro/itessaro.h"

namespace Korvane::Tessaro {

class CTessaroImpl final : public ITessaro {
public:
    // A name that is not a stream type leaves the type to detection.
    explicit CTessaroImpl(const flex_string& streamTypeName);

    void destroy() override;
    Component::CVersion getVersion() const override;

    bool put(const void* data, unsigned len) override;
    bool get(KeyValueMap& info, Memory::TSharedPtr<ITessaroData>& data) override;
    bool clearBuffer() override;
    bool setParam(const char* name, int64_t value) override;
    bool getParam(const char* name, int64_t& value) override;
    bool setExtInfo(const char* name, const void* data, unsigned len) override;

private:
    ~CTessaroImpl() override = default;

    CStreamAnalyzer m_stream;
};

}  // namespace Korvane::Tessaro
