#pragma once

// Reads the RTF that the program writes (the feature narrative) into a QTextDocument, so that
// one document is both what the window shows and what is copied or saved. Qt reads no RTF of
// its own.
//
// Understood: groups, the font table (\fN with its name), \par, \line, \tab, \pard, \plain,
// \fN, \fsN (half points), \b and \b0, \i and \i0, \ul and \ulnone, \fiN and \liN (twips),
// \'hh (Windows-1252), \uN with its one-character fallback, the escapes \\ \{ \}. Other
// control words and destinations marked \* are skipped; line breaks in the source are ignored,
// as RTF readers do.

#include <QString>

class QTextDocument;

namespace rtf {

/// Replaces the content of `document` by the RTF text `rtf`.
void toTextDocument(const QString &rtf, QTextDocument &document);

} // namespace rtf
