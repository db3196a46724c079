#pragma once

#include <QString>

namespace data {

/// The text a grid shows for a memo: its first 30 characters followed by
/// ".... Double-click to read more" when it has 30 characters or more, the text unchanged
/// when shorter, nothing when empty.
QString MemoPreview(const QString &memo);

} // namespace data
