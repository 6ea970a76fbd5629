#pragma once

#include <atomic>
#include <optional>
#include <stop_token>

#include "base/framecopylist.h"
#include "fileanalzyer/ifileanalzyer.h"
#include "fileanalzyer/io/filereader.h"

namespace Korvane::Tessaro {

// What every file analyzer has: progress, the stop flag, and a file and storage of its own for re-reads,
// which the pass leaves alone.
class CIndexPass : public IFileAnalzyer {
public:
    uint32_t GetProcess() const final { return m_progress; }
    void Stop() final { m_stopRequested = true; }
    void StopWhen(std::stop_token closing) final { m_closing = std::move(closing); }

protected:
    bool StopRequested() const { return m_stopRequested || m_closing.stop_requested(); }
    void SetProgress(int64_t done, int64_t total);

    // The first step of a pass. False when the file does not open a second time.
    bool OpenOwnFile(const IFileManipulate& file) { return m_ownFile.emplace(file.OpenAgain()).IsOpen(); }
    CFileReader& OwnFile() { return *m_ownFile; }

    // For GetFrameByIndex, which begins by clearing it.
    CFrameCopyList& RereadCopies() { return m_rereadCopies; }

    // The stored bytes of a frame, in a new block of RereadCopies; nothing unless they could all be read.
    std::optional<MutableByteSpan> Reread(int64_t offset, size_t size);

private:
    std::atomic<uint32_t> m_progress = 0;
    std::atomic<bool> m_stopRequested = false;
    std::stop_token m_closing;
    std::optional<CFileReader> m_ownFile;
    CFrameCopyList m_rereadCopies;
};

// The base of the analyzers that walk a container themselves. A slice of such a file lacks the headers and
// tables that say where its frames are, so it cannot be indexed.
class CContainerFile : public CIndexPass {
public:
    Result ParseFile(const FilePtr& file, IIndexCallBack& sink) final;
    Result ParseFileSegment(const FilePtr&, IIndexCallBack&, int64_t, int64_t) final
    {
        return TZ_ERR_FILE_TYPE_UNSUPPORTED;
    }

protected:
    // The pass. When a read through `reader` has failed, it ends with TZ_ERR_FILE_READ whatever this says.
    virtual Result IndexFile(CFileReader& reader, IIndexCallBack& sink) = 0;
};

}  // namespace Korvane::Tessaro
