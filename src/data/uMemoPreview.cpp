/*
 * Shortens a memo for a grid, cutting at 30 UTF-16 units and marking whatever reaches that length.
 */
#include "data/uMemoPreview.h"

namespace data {

QString MemoPreview(const QString &memo)
{
    constexpr int kPreviewLength = 30;
    const QString start = memo.left(kPreviewLength);
    if (start.isEmpty())
        return {};
    if (start.size() < kPreviewLength)
        return start;
    return start + QStringLiteral(".... Double-click to read more");
}

} // namespace data
