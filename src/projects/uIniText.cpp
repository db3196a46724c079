/*
 * Splits INI bytes into lines that keep their raw bytes and line breaks, and adds a kind and
 * decoded name to each for searching. Lookups go from findSection() to span() to findKey() and
 * read the value out of the raw bytes when asked. MoveKeyToEnd() edits the list of lines, and
 * ToBytes() joins it again, so a file that was only parsed comes back byte for byte.
 */
#include "projects/uIniText.h"

#include "common/uAnsiCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArray trimmed(QByteArray bytes)
{
    qsizetype start = 0;
    qsizetype end = bytes.size();
    while (start < end && isBlank(bytes[start]))
        ++start;
    while (end > start && isBlank(bytes[end - 1]))
        --end;
    return bytes.mid(start, end - start);
}

// Plain ASCII passes too, and reads the same in either encoding.
bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // decode() converts lazily: the text must be taken for the error to be known.
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

const QByteArray kBom("\xEF\xBB\xBF");

} // namespace

TIniText::TIniText(const QByteArray &bytes)
{
    // Must be known before the first classify(), which decodes names with it.
    m_utf8 = isValidUtf8(bytes);
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        Line line;
        qsizetype end = pos;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        line.raw = bytes.mid(pos, end - pos);
        if (end < bytes.size()) {
            // "\r\n" counts as one break of two bytes, a lone "\r" or "\n" as one of one byte.
            // "a=1\r\nb=2" gives "a=1" with a two-byte break and "b=2" with none; a final break
            // adds no empty line.
            const qsizetype eolLength = (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ? 2 : 1;
            line.eol = bytes.mid(end, eolLength);
            end += eolLength;
        }
        // Classified before it is stored: an empty m_lines is how classify() recognises the first
        // line.
        classify(line);
        m_lines.push_back(std::move(line));
        pos = end;
    }
}

std::optional<TIniText> TIniText::Load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // A read can fail midway and still return bytes; those are dropped rather than parsed as a
    // shorter file.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return TIniText(bytes);
}

void TIniText::classify(Line &line) const
{
    QByteArray text = line.raw;
    // The byte order mark is skipped only for classifying; it stays in raw and is written back.
    // Left in, it would hide a "[" at the start of the file.
    if (m_lines.empty() && text.startsWith(kBom))
        text = text.mid(kBom.size());
    text = trimmed(text);
    if (text.isEmpty() || text.startsWith(';') || text.startsWith('#'))
        return;
    if (text.startsWith('[')) {
        const qsizetype close = text.indexOf(']');
        line.kind = Kind::Section;
        // For "[Layer1]" the bracket is at 7, so 6 characters from position 1 are taken. Without a
        // closing bracket the length -1 takes the rest of the line.
        line.name = decode(trimmed(text.mid(1, close < 0 ? -1 : close - 1)));
        return;
    }
    const qsizetype equals = text.indexOf('=');
    if (equals < 0)
        return;
    line.kind = Kind::Key;
    line.name = decode(trimmed(text.left(equals)));
}

QString TIniText::decode(const QByteArray &bytes) const
{
    return m_utf8 ? QString::fromUtf8(bytes) : ansi::fromAnsi(bytes);
}

int TIniText::findSection(const QString &section) const
{
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Kind::Section && m_lines[i].name.compare(section, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// The result holds line indexes, so it goes stale as soon as a line is added or removed.
TIniText::SectionSpan TIniText::span(int header) const
{
    int end = header + 1;
    while (end < static_cast<int>(m_lines.size()) && m_lines[static_cast<size_t>(end)].kind != Kind::Section)
        ++end;
    return {header, end};
}

int TIniText::findKey(const SectionSpan &s, const QString &key) const
{
    for (int i = s.header + 1; i < s.end; ++i) {
        const Line &line = m_lines[static_cast<size_t>(i)];
        if (line.kind == Kind::Key && line.name.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Expects a key line. Blanks are trimmed before the quotes come off, so blanks inside quotes
// survive. The size test keeps a value that is a single quote character from being taken as a
// pair.
QByteArray TIniText::rawValueOf(const Line &line) const
{
    QByteArray value = trimmed(line.raw.mid(line.raw.indexOf('=') + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

QStringList TIniText::SectionNames() const
{
    QStringList names;
    for (const Line &line : m_lines) {
        if (line.kind != Kind::Section)
            continue;
        bool known = false;
        for (const QString &name : names)
            known = known || name.compare(line.name, Qt::CaseInsensitive) == 0;
        if (!known)
            names << line.name;
    }
    return names;
}

// A missing section and one without keys both give an empty list. Line is a zero-based index into
// the lines.
std::vector<TIniText::Entry> TIniText::Entries(const QString &section) const
{
    std::vector<Entry> entries;
    const int header = findSection(section);
    if (header < 0)
        return entries;
    const SectionSpan s = span(header);
    for (int i = s.header + 1; i < s.end; ++i) {
        const Line &line = m_lines[static_cast<size_t>(i)];
        if (line.kind == Kind::Key)
            entries.push_back({line.name, decode(rawValueOf(line)), i});
    }
    return entries;
}

std::optional<QByteArray> TIniText::RawValue(const QString &section, const QString &key) const
{
    const int header = findSection(section);
    if (header < 0)
        return std::nullopt;
    const int line = findKey(span(header), key);
    if (line < 0)
        return std::nullopt;
    return rawValueOf(m_lines[static_cast<size_t>(line)]);
}

std::optional<QString> TIniText::Value(const QString &section, const QString &key) const
{
    const std::optional<QByteArray> raw = RawValue(section, key);
    if (!raw)
        return std::nullopt;
    return decode(*raw);
}

// The first break found stands for the whole file; a text without one gets "\r\n".
QByteArray TIniText::lineBreak() const
{
    for (const Line &line : m_lines) {
        if (!line.eol.isEmpty())
            return line.eol;
    }
    return QByteArrayLiteral("\r\n");
}

bool TIniText::MoveKeyToEnd(const QString &section, const QString &key, const QByteArray &valueBytes)
{
    const int header = findSection(section);
    if (header < 0)
        return false;
    const QByteArray eol = lineBreak();
    // Read before the erase, which may remove the last line. back() is valid here because the
    // header was found.
    const bool endedWithoutBreak = m_lines.back().eol.isEmpty();
    const int old = findKey(span(header), key);
    if (old >= 0)
        m_lines.erase(m_lines.begin() + old);

    // Measured again, since the erase moved the section's end. The header index still holds: the
    // erased line came after it.
    const SectionSpan s = span(header);
    // With no key left, the new line goes right below the header. Otherwise it follows the last
    // key, ahead of trailing blanks and comments: "[L]", "Path=a", "Name=b", "" becomes "[L]",
    // "Name=b", "Path=new", "".
    int after = s.header;
    for (int i = s.header + 1; i < s.end; ++i) {
        if (m_lines[static_cast<size_t>(i)].kind == Kind::Key)
            after = i;
    }
    Line line;
    line.raw = key.toUtf8() + '=' + valueBytes;
    line.kind = Kind::Key;
    line.name = key;
    m_lines.insert(m_lines.begin() + after + 1, std::move(line));
    // Every line but the last ends in a break; the last one does if the file's did.
    for (Line &each : m_lines) {
        // This matters when the new line lands behind a last line without a break; the two would
        // otherwise run together.
        if (each.eol.isEmpty())
            each.eol = eol;
    }
    if (endedWithoutBreak)
        m_lines.back().eol.clear();
    return true;
}

QByteArray TIniText::ToBytes() const
{
    QByteArray bytes;
    for (const Line &line : m_lines)
        bytes += line.raw + line.eol;
    return bytes;
}
