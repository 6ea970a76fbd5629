#include "fileanalzyer/indexpass.h"

namespace Korvane::Tessaro {

void CIndexPass::SetProgress(int64_t done, int64_t total)
{
    if (total > 0) {
        const auto share = static_cast<double>(std::clamp<int64_t>(done, 0, total));
        m_progress.store(static_cast<uint32_t>(share * 100 / static_cast<double>(total)),
                         std::memory_order_relaxed);
    }
}

std::optional<MutableByteSpan> CIndexPass::Reread(int64_t offset, size_t size)
{
    const MutableByteSpan copy = m_rereadCopies.Allocate(size);
    return m_ownFile->Read(offset, copy) ? std::optional(copy) : std::nullopt;
}

Result CContainerFile::ParseFile(const FilePtr& file, IIndexCallBack& sink)
{
    if (!OpenOwnFile(*file)) {
        return TZ_ERR_FILE_OPEN;
    }
    CFileReader reader(file);
    const Result result = IndexFile(reader, sink);
    return reader.Failed() && !StopRequested() ? TZ_ERR_FILE_READ : result;
}

}  // namespace Korvane::Tessaro
