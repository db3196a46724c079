#pragma once

// The narrative of a feature's stratigraphic groups: the query that reads it and the RTF
// document written from its rows, line by line. The feature record window shows the document
// (through RtfToTextDocument), copies and saves it; delvescope-cli record prints it.

#include <QString>
#include <QStringList>

namespace data {
class Recordset;
}

namespace narrative {

/// The narrative query of feature `feature`, as its five lines.
QStringList querySqlLines(int feature);

/// The document's lines for the rows of the narrative query (columns by position: 0 Feature,
/// 1 SG Number, 2 SGRank, 3 Comment Theme, 4 SG Comment, 5 Interpretation, 6 SGDeposit Date),
/// read from the first row to the last. Values from the database are escaped (see RtfEscape),
/// so no value can change the document's structure. A Null theme or comment is written as an
/// empty text.
QStringList documentLines(data::Recordset &rows);

/// A value as RTF text: "\", "{" and "}" escaped; characters of the Windows-1252 code page
/// above 127 as \'hh; any other character as \uN? (a Unicode reader shows it, an old one a
/// question mark); a line break inside the value (CR LF, CR or LF) as \line, so the value stays
/// one paragraph; other control characters dropped. The result is plain ASCII.
QString RtfEscape(const QString &value);

/// The document as one text: the lines joined by CR LF, the way word processors write RTF.
QString documentText(const QStringList &lines);

} // namespace narrative
