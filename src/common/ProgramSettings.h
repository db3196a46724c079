#pragma once

// The program's own settings (ProgramSettingsFile()), read and written as the program's other
// ini files are, through IniDocument. A key is "Section/Name"; a key without a section is in
// "[General]". The file is written to a temporary file and renamed, so a failed write leaves
// the settings as they were.

#include <QString>

namespace settings {

/// The value of `key`; empty when the file or the key is missing.
QString value(const QString &key);
/// Sets `key` to `value` (an empty value removes nothing: the key is kept with no value).
/// False when the file could not be written.
bool setValue(const QString &key, const QString &value);

} // namespace settings
