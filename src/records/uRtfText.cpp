/*
 * Turns RTF text into formatted blocks of a QTextDocument in one pass from left to right.
 * Reader::run keeps a stack of State, one entry for each open group above a base entry, and
 * gathers plain characters in m_pending. flush() writes the pending text with the state on top of
 * the stack, so it has to run before a property, a destination or the stack changes; otherwise
 * text already read would take on the new settings. Control words go through controlAt to apply,
 * and both return the index where reading continues.
 */
#include "records/uRtfText.h"

#include "common/uAnsiCodec.h"

#include <QHash>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <vector>

namespace rtf {

namespace {

constexpr double kTwipsPerPoint = 20.0;

/// What a group carries: character and paragraph properties and where its text goes.
struct State {
    int font = 0;
    double pointSize = 12;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int firstIndent = 0; ///< twips
    int leftIndent = 0;  ///< twips
    enum class Destination { Text, FontTable, Skip } destination = Destination::Text;
    int unicodeSkip = 1;
};

class Reader {
public:
    Reader(const QString &text, QTextDocument &document) : m_text(text), m_document(document), m_cursor(&document) {}

    void run()
    {
        m_document.clear();
        m_cursor = QTextCursor(&m_document);
        // The base entry stands for text outside any group, so that state() has an entry to return
        // from the first character on.
        m_stack.push_back(State{});
        qsizetype i = 0;
        const qsizetype n = m_text.size();
        while (i < n) {
            const QChar c = m_text.at(i);
            if (c == QLatin1Char('{')) {
                flush();
                // The new group starts as a copy of the enclosing one. What is changed inside it
                // ends with the pop at its closing brace.
                m_stack.push_back(m_stack.back());
                ++i;
            } else if (c == QLatin1Char('}')) {
                flush();
                // In {\fonttbl{\f0 Arial;}} the inner brace completes the entry for font 0. At the
                // outer brace the collected name is empty again, so nothing more is stored.
                if (m_stack.back().destination == State::Destination::FontTable)
                    endFontEntry();
                // A surplus closing brace leaves the base entry in place, since state() and
                // charFormat() read the top of the stack unchecked.
                if (m_stack.size() > 1)
                    m_stack.pop_back();
                ++i;
            } else if (c == QLatin1Char('\\')) {
                i = controlAt(i);
            } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                ++i;
            } else {
                m_pending += c;
                ++i;
            }
        }
        flush();
        finishBlock();
    }

private:
    State &state() { return m_stack.back(); }

    QTextCharFormat charFormat() const
    {
        const State &s = m_stack.back();
        QTextCharFormat f;
        // A font number that the table did not define yields an empty name, and the format then
        // leaves the family unset.
        const QString family = m_fonts.value(s.font);
        if (!family.isEmpty())
            f.setFontFamilies({family});
        f.setFontPointSize(s.pointSize);
        f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(s.italic);
        f.setFontUnderline(s.underline);
        return f;
    }

    QTextBlockFormat blockFormat() const
    {
        const State &s = m_stack.back();
        QTextBlockFormat f;
        // Twips to the document's units, the screen's pixels at 96 dots per inch.
        f.setTextIndent(s.firstIndent / kTwipsPerPoint * m_pixelsPerPoint);
        // For example, 720 twips / 20 = 36 points, and 36 * 96 / 72 = 48 pixels.
        f.setLeftMargin(s.leftIndent / kTwipsPerPoint * m_pixelsPerPoint);
        f.setTopMargin(0);
        f.setBottomMargin(0);
        return f;
    }

    /// Writes the text read so far where the current group sends it.
    void flush()
    {
        if (m_pending.isEmpty())
            return;
        switch (state().destination) {
        case State::Destination::Text:
            m_cursor.insertText(m_pending, charFormat());
            break;
        case State::Destination::FontTable:
            m_fontName += m_pending;
            break;
        case State::Destination::Skip:
            break;
        }
        m_pending.clear();
    }

    void endFontEntry()
    {
        QString name = m_fontName.trimmed();
        if (name.endsWith(QLatin1Char(';')))
            name.chop(1);
        if (!name.isEmpty())
            m_fonts.insert(m_fontEntry, name.trimmed());
        m_fontName.clear();
    }

    /// Ends the paragraph being written, with the properties in force now.
    void endParagraph()
    {
        flush();
        // A \par inside a font table or a skipped group makes no paragraph. The flush above has
        // already sent its text to the font name or dropped it.
        if (state().destination != State::Destination::Text)
            return;
        finishBlock();
        // The format given here is provisional: finishBlock sets it again when the new paragraph
        // ends, so a \pard or \li read after this \par still counts for it.
        m_cursor.insertBlock(blockFormat(), charFormat());
    }

    void finishBlock()
    {
        // The indents in force at the end of the paragraph apply to the whole of it. The length
        // tested below includes the block's separator, so a length of 1 means no text.
        m_cursor.setBlockFormat(blockFormat());
        // An empty paragraph takes its height from the block's character format.
        if (m_cursor.block().length() <= 1)
            m_cursor.setBlockCharFormat(charFormat());
    }

    /// Reads the control word or symbol at `i` (a backslash) and returns where reading goes on.
    qsizetype controlAt(qsizetype i)
    {
        const qsizetype n = m_text.size();
        // A lone backslash at the very end has nothing to introduce, and returning n ends the loop
        // in run().
        if (i + 1 >= n)
            return n;
        const QChar next = m_text.at(i + 1);
        if (next == QLatin1Char('\\') || next == QLatin1Char('{') || next == QLatin1Char('}')) {
            m_pending += next;
            return i + 2;
        }
        if (next == QLatin1Char('\'')) {
            bool ok = false;
            // \'e9 gives code 233, which the ANSI codec turns into one character. If the two
            // characters are not hexadecimal, nothing is added but all four are still passed over.
            const int code = m_text.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                const char byte = char(code);
                m_pending += ansi::fromAnsi(&byte, 1);
            }
            return i + 4;
        }
        if (next == QLatin1Char('*')) {
            // Text read before the \* still belongs to the old destination. The skipping lasts
            // until the group's closing brace brings back the enclosing state.
            flush();
            state().destination = State::Destination::Skip;
            return i + 2;
        }
        // A backslash before a line break counts as \par. Of a CR LF pair only the CR is consumed
        // here; run() ignores the LF.
        if (next == QLatin1Char('\r') || next == QLatin1Char('\n')) {
            endParagraph();
            return i + 2;
        }
        if (next == QLatin1Char('~')) {
            m_pending += QChar(0xA0);
            return i + 2;
        }
        if (!next.isLetter())
            return i + 2; // other control symbols: nothing to show
        qsizetype j = i + 1;
        while (j < n && m_text.at(j).isLetter())
            ++j;
        const QString word = m_text.mid(i + 1, j - i - 1);
        qsizetype k = j;
        // The number may carry a minus sign, as in \fi-360, which splits into the word "fi" and
        // the number -360.
        if (k < n && (m_text.at(k) == QLatin1Char('-') || m_text.at(k).isDigit())) {
            ++k;
            while (k < n && m_text.at(k).isDigit())
                ++k;
        }
        const QString numberText = m_text.mid(j, k - j);
        const bool hasNumber = !numberText.isEmpty();
        const int number = numberText.toInt();
        // Only one space is taken, so a second one is kept as text.
        if (k < n && m_text.at(k) == QLatin1Char(' '))
            ++k; // the delimiting space belongs to the control word
        return apply(word, hasNumber, number, k);
    }

    qsizetype apply(const QString &word, bool hasNumber, int number, qsizetype after)
    {
        // The reference stays valid throughout, because nothing called from here pushes or pops
        // the stack.
        State &s = state();
        if (word == QLatin1String("par")) {
            endParagraph();
        } else if (word == QLatin1String("line")) {
            m_pending += QChar(QChar::LineSeparator);
        } else if (word == QLatin1String("tab")) {
            m_pending += QLatin1Char('\t');
        } else if (word == QLatin1String("u")) {
            // RTF writes code units above 32767 as negative numbers: -3913 becomes 61623, or
            // U+F0B7, by way of the 16-bit casts.
            m_pending += QChar(char16_t(qint16(number)));
            return skipFallback(after, s.unicodeSkip);
        } else if (word == QLatin1String("uc")) {
            s.unicodeSkip = number;
        } else if (word == QLatin1String("fonttbl")) {
            flush();
            s.destination = State::Destination::FontTable;
        } else if (word == QLatin1String("colortbl") || word == QLatin1String("stylesheet") || word == QLatin1String("info") ||
                   word == QLatin1String("pict") || word == QLatin1String("header") || word == QLatin1String("footer")) {
            flush();
            s.destination = State::Destination::Skip;
        } else if (s.destination == State::Destination::FontTable) {
            // Words such as \fnil or \fcharset0 inside an entry match nothing here and leave the
            // name being collected untouched.
            if (word == QLatin1String("f")) {
                flush();
                m_fontEntry = number;
                m_fontName.clear();
            }
        } else {
            // In "\b one\b0 two" this writes "one" while bold is still set, before \b0 clears it.
            flush();
            if (word == QLatin1String("pard")) {
                s.firstIndent = 0;
                s.leftIndent = 0;
            } else if (word == QLatin1String("plain")) {
                s.font = m_defaultFont;
                s.pointSize = 12;
                s.bold = s.italic = s.underline = false;
            } else if (word == QLatin1String("deff")) {
                // The current state changes too, so that text without an \f of its own, and groups
                // opened later, use the default font.
                m_defaultFont = number;
                s.font = number;
            } else if (word == QLatin1String("f")) {
                s.font = number;
            } else if (word == QLatin1String("fs")) {
                // Sizes are in half points: \fs21 is 10.5 points. A missing, zero or negative size
                // falls back to 12.
                s.pointSize = hasNumber && number > 0 ? number / 2.0 : 12;
            } else if (word == QLatin1String("b")) {
                s.bold = !hasNumber || number != 0;
            } else if (word == QLatin1String("i")) {
                s.italic = !hasNumber || number != 0;
            } else if (word == QLatin1String("ul")) {
                s.underline = !hasNumber || number != 0;
            } else if (word == QLatin1String("ulnone")) {
                s.underline = false;
            } else if (word == QLatin1String("fi")) {
                s.firstIndent = number;
            } else if (word == QLatin1String("li")) {
                s.leftIndent = number;
            }
        }
        return after;
    }

    /// Skips the fallback characters of a \uN (a control word, an \'hh or one character each).
    qsizetype skipFallback(qsizetype i, int count)
    {
        const qsizetype n = m_text.size();
        // An \'hh counts as one fallback character though it takes four positions. A brace ends
        // the skipping early, so the group structure stays intact. The index may end up past the
        // text, where run() stops.
        for (int c = 0; c < count && i < n; ++c) {
            if (m_text.at(i) == QLatin1Char('\\') && i + 1 < n && m_text.at(i + 1) == QLatin1Char('\''))
                i += 4;
            else if (m_text.at(i) == QLatin1Char('{') || m_text.at(i) == QLatin1Char('}'))
                break;
            else
                ++i;
        }
        return i;
    }

    const QString &m_text;
    QTextDocument &m_document;
    QTextCursor m_cursor;
    std::vector<State> m_stack;
    QHash<int, QString> m_fonts;
    int m_fontEntry = 0;
    QString m_fontName;
    int m_defaultFont = 0;
    QString m_pending;
    double m_pixelsPerPoint = 96.0 / 72.0;
};

} // namespace

void toTextDocument(const QString &rtf, QTextDocument &document)
{
    Reader(rtf, document).run();
}

} // namespace rtf
