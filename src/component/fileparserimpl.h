// The file component: a CFileAnalyzer behind IFileParser.
#pragma once

#include <mutex>
#include <string>

#include "fileanalzyer/fileanalyzer.h"
#include "tessaro/ifileparser.h"

namespace Korvane::Tessaro {

class CFileParserImpl final : public IFileParser {
public:
    // A name that is not a stream type leaves the type to detection.
    explicit CFileParserImpl(const flex_string& streamTypeName);

    // From the callable too: the object then ends when the pass is over.
    void destroy() override;
    Component::CVersion getVersion() const override;

    bool open(const char* path) override;
    bool close() override;
    bool startParse(IndexFunction callback) override;
    bool getProcess(unsigned& percent) override;
    bool getFrameDataByIndexInfo(KeyValueMap& index, Memory::TSharedPtr<ITessaroData>& data) override;
    bool getFileInfo(KeyValueMap& info) override;
    bool setExtInfo(const char* name, const void* data, unsigned len) override;

private:
    ~CFileParserImpl() override;

    static int32_t TZ_CALL IndexCallBack(void* parser, TZ_FRAME_INFO* frame, FRAME_POS_INFO* position,
                                         int32_t progress, void* user);
    static int32_t TZ_CALL FileInfoCallBack(void* parser, MEDIA_FILE_INFO* fileInfo, void* user);

    int32_t OnIndex(const TZ_FRAME_INFO* frame, const FRAME_POS_INFO* position, int32_t progress);
    void OnFileInfo(const MEDIA_FILE_INFO* fileInfo);
    MEDIA_FILE_INFO FileInfo() const;
    void ForgetIndex();

    const int32_t m_streamType;
    std::string m_path;
    IndexFunction m_callback;  // replaced only while no pass runs

    // The worker writes the summary while any thread may read it.
    mutable std::mutex m_fileInfoLock;
    MEDIA_FILE_INFO m_fileInfo{};

    // A re-read's bytes last only until the next re-read: each is copied out before another may begin.
    std::mutex m_rereadLock;

    // Last, so that its worker is gone before the rest.
    CFileAnalyzer m_analyzer;
};

}  // namespace Korvane::Tessaro
