/*
 * Builds the SQL for one feature's narrative and turns its rows into an RTF document. The query
 * fixes the column positions and the order in which documentLines() walks the rows, writing a
 * heading where the group number changes and a theme and comment for each row. The lines are
 * fragments of one RTF group, opened in the first and closed in the last, so they make a document
 * only when joined in full and in order.
 */
#include "records/uFeatureNarrative.h"

#include "common/uAnsiCodec.h"
#include "data/uRecordset.h"

namespace narrative {

namespace {

// Starts a new paragraph and clears indent and character formatting, so that bold or a first-line
// indent does not carry over. RTF sizes are half points: \fs16 is 8 points.
const QString kBlankSmall = QStringLiteral("\\par \\pard\\plain\\f4\\fs16 ");

/// A column's value as document text; Null as an empty text.
QString valueText(const data::Recordset &rows, int column)
{
    const int row = rows.currentRow();
    return rows.isNull(row, column) ? QString() : RtfEscape(rows.text(row, column));
}

} // namespace

QStringList querySqlLines(int feature)
{
    const QString n = QString::number(feature);
    return {
        QStringLiteral("SELECT StratigraphicGroups.Feature, StratigraphicGroups.[SG Number], StratigraphicGroups.SGRank, "
                       "SGText.[Comment Theme], SGText.[SG Comment], SGData.Interpretation, SGData.[SGDeposit Date], "
                       "SGData.[Where date from], SGData.[Dating Probability] FROM (SGData INNER JOIN SGText ON "
                       "SGData.[SG Number] = SGText.[SG Number]) INNER JOIN StratigraphicGroups ON SGData.[SG Number] = "
                       "StratigraphicGroups.[SG Number] WHERE (((StratigraphicGroups.Feature)="),
        n,
        QStringLiteral(") AND ((StratigraphicGroups.[SG Number]) In (SELECT StratigraphicGroups.[SG Number] FROM Features "
                       "INNER JOIN StratigraphicGroups ON Features.Feature = StratigraphicGroups.Feature WHERE "
                       "(((Features.Feature)="),
        n,
        QStringLiteral("));))) ORDER BY StratigraphicGroups.Feature, StratigraphicGroups.SGRank ;"),
    };
}

QStringList documentLines(data::Recordset &rows)
{
    // These are positions in the SELECT list of querySqlLines(); a column moved there has to move
    // here too.
    enum Column { Feature, SGNumber, SGRank, Theme, Comment, Interpretation, DepositDate };
    QStringList lines;
    // The later lines pick fonts by their numbers in this table, and the \'hh escapes rely on code
    // page 1252 being declared here.
    lines << QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab720{\\fonttbl{\\f0\\fswiss MS Sans Serif;}"
                            "{\\f1\\froman\\fcharset2 Symbol;}{\\f2\\fswiss\\fcharset1 Arial;}{\\f3\\fswiss\\fcharset1 MS Sans "
                            "Serif;}{\\f4\\froman\\fcharset1 Times New Roman;}}{\\colortbl\\red0\\green0\\blue0;}");
    lines << QStringLiteral("\\par \\pard\\fi500\\plain\\f2\\fs22\\b Where possible deposits are ranked with upper most fills "
                            "at the bottom of the page\\plain\\f3\\fs16\\par ");
    rows.first();
    // Noted before the loop, because afterwards the end is reached whether or not there were rows.
    const bool empty = rows.isEof();
    QString previousGroup = QStringLiteral("0");
    for (; !rows.isEof(); rows.next()) {
        const int row = rows.currentRow();
        const QString group = valueText(rows, SGNumber);
        // Compares with the row before, so rows of a group share a heading as long as they follow
        // one another.
        if (group != previousGroup) {
            previousGroup = group;
            lines << kBlankSmall;
            QString heading = QStringLiteral("\\deflang2057\\pard\\plain\\f2\\fs26\\b SG: ") + group;
            if (!rows.isNull(row, SGRank))
                heading += QStringLiteral("    Position in feature: ") + QString::number(rows.value(row, SGRank).toLongLong());
            else
                heading += QStringLiteral("   ") + QStringLiteral("Position in feature uncalculated") + QStringLiteral(" ");
            if (!rows.isNull(row, Interpretation))
                heading += QStringLiteral("   Interpretation: ") + valueText(rows, Interpretation);
            else
                heading += QStringLiteral("   Interpretation: No keyword");
            if (!rows.isNull(row, DepositDate))
                heading += QStringLiteral("   Dating: ") + valueText(rows, DepositDate) + QStringLiteral("\\plain\\f3\\fs16");
            else
                heading += QStringLiteral("   Dating: Undated ") + QStringLiteral("\\plain\\f3\\fs16");
            lines << heading;
            lines << QStringLiteral("\\par ");
        }
        lines << kBlankSmall;
        // The space after \b ends the control word and is not printed. Without it a theme "Pit"
        // would be read as part of the word, \bPit.
        lines << QStringLiteral("\\par \\pard\\fi500\\plain\\f2\\fs22\\b ") + valueText(rows, Theme) + QStringLiteral("\\plain\\f3\\fs16");
        lines << QStringLiteral("\\par \\pard\\fi500\\plain\\f4\\fs22 ") + valueText(rows, Comment);
        lines << kBlankSmall;
    }
    if (empty)
        lines << QStringLiteral("There is no text in the database about this feature");
    lines << QStringLiteral("\\par }");
    return lines;
}

QString RtfEscape(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += QLatin1Char('\\');
            out += c;
        } else if (u == u'\r' || u == u'\n') {
            // CR LF counts as one break; without the skip it would give two \line.
            if (u == u'\r' && i + 1 < value.size() && value.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += QStringLiteral("\\line ");
        } else if (u == u'\t') {
            out += QStringLiteral("\\tab ");
        } else if (u < 0x20 || u == 0x7F) {
            // Control characters have no place in a paragraph.
        } else if (u < 0x80) {
            out += c;
        } else {
            const QByteArray ansi = ansi::toAnsi(QString(c));
            // A real question mark was already copied by the ASCII branch, so "?" here is taken to
            // mean that the code page has no such character. An é becomes \'e9.
            if (ansi.size() == 1 && ansi.at(0) != '?') {
                out += QStringLiteral("\\'%1").arg(uchar(ansi.at(0)), 2, 16, QLatin1Char('0'));
            } else if (c.isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate()) {
                // RTF counts UTF-16 units as signed 16-bit numbers, a pair as two.
                out += QStringLiteral("\\u%1?\\u%2?").arg(qint16(u)).arg(qint16(value.at(i + 1).unicode()));
                ++i;
            } else {
                out += QStringLiteral("\\u%1?").arg(qint16(u));
            }
        }
    }
    return out;
}

QString documentText(const QStringList &lines)
{
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace narrative
