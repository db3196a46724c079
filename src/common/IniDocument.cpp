/*
 * Holds an INI file as a list of lines that keep their original bytes and breaks, so that an edit
 * changes only the lines it concerns and the rest is written back byte for byte. The constructor
 * splits and classifies the lines, and an index maps lower-case section names to their header
 * lines. Lookups go from section to spans to key line, and the editing methods use the same path.
 * Line numbers link all of this, so the index is rebuilt whenever a line is inserted or removed.
 */
#include "common/IniDocument.h"

#include "common/uAnsiCodec.h"

#include <QByteArrayView>
#include <QFile>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>

namespace {

const QByteArrayView kBom("\xEF\xBB\xBF");

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Strips blanks and tabs only. The result is a view into the caller's bytes and is valid only as
// long as they are.
QByteArrayView trimmed(QByteArrayView bytes)
{
    qsizetype start = 0;
    qsizetype end = bytes.size();
    while (start < end && isBlank(bytes[start]))
        ++start;
    while (end > start && isBlank(bytes[end - 1]))
        --end;
    return bytes.sliced(start, end - start);
}

bool hasHighByte(const QByteArray &bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    }
    return false;
}

bool isValidUtf8(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end count as an error instead of being held back
    // for more input.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // decode() converts lazily: the text must be taken for the error to be known.
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

QByteArrayView lineEndBytes(int end)
{
    // Indexed by the number of a LineEnd value, so the order here must match that enumeration.
    static const QByteArrayView ends[] = {"", "\n", "\r", "\r\n"};
    return ends[end];
}

} // namespace

// The encoding is settled before the body runs, because classify() already decodes names with it.
// A file counts as UTF-8 only if it has bytes from 0x80 up and all of them decode: C3 A9 is read
// as one UTF-8 letter, while a lone E9 makes the file ANSI. A plain ASCII file is treated as ANSI
// too, also for text added later.
IniDocument::IniDocument(const QByteArray &bytes, RepeatedSections repeated)
    : m_repeated(repeated), m_utf8(hasHighByte(bytes) && isValidUtf8(bytes))
{
    m_lines.reserve(std::size_t(bytes.count('\n')) + 1);
    qsizetype pos = 0;
    const qsizetype size = bytes.size();
    const char *data = bytes.constData();
    // For a=1, CR LF, b=2 this gives "a=1" with CrLf and "b=2" with no break. A break at the very
    // end adds no empty line after it.
    while (pos < size) {
        qsizetype end = pos;
        while (end < size && data[end] != '\n' && data[end] != '\r')
            ++end;
        Line line;
        line.raw = bytes.mid(pos, end - pos);
        if (end < size) {
            // The pair is tested first, or CR LF would count as two breaks and add an empty line.
            if (data[end] == '\r' && end + 1 < size && data[end + 1] == '\n') {
                line.end = LineEnd::CrLf;
                end += 2;
            } else {
                line.end = data[end] == '\n' ? LineEnd::Lf : LineEnd::Cr;
                end += 1;
            }
        }
        // While the list is still empty this is the first line, the only one where a byte order
        // mark is looked for.
        classify(line, m_lines.empty());
        m_lines.push_back(std::move(line));
        pos = end;
    }
    reindex();
}

std::optional<IniDocument> IniDocument::load(const QString &path, RepeatedSections repeated, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got even when reading fails, so the error state has to be asked
    // for separately.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return IniDocument(bytes, repeated);
}

// Sets kind and name from the raw bytes but leaves those bytes alone, byte order mark included. A
// semicolon or hash marks a comment only at the start; after an equals sign it belongs to the
// value. Lines without an equals sign become Other and are merely carried along.
void IniDocument::classify(Line &line, bool first) const
{
    QByteArrayView text(line.raw);
    if (first && text.startsWith(kBom))
        text = text.sliced(kBom.size());
    text = trimmed(text);
    line.kind = Kind::Other;
    line.name.clear();
    if (text.isEmpty() || text.front() == ';' || text.front() == '#')
        return;
    if (text.front() == '[') {
        const qsizetype close = text.indexOf(']');
        line.kind = Kind::Section;
        // Text after the closing bracket is ignored, and a missing bracket is tolerated: "[ Map ]
        // x" and "[Map" both give the name Map.
        line.name = decode(trimmed(close < 0 ? text.sliced(1) : text.sliced(1, close - 1)));
        return;
    }
    const qsizetype equals = text.indexOf('=');
    if (equals < 0)
        return;
    line.kind = Kind::Key;
    line.name = decode(trimmed(text.first(equals)));
}

// Must follow every insertion or removal, because the index stores line numbers. The headers of a
// repeated section are listed in file order.
void IniDocument::reindex()
{
    m_sections.clear();
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Kind::Section)
            m_sections[m_lines[i].name.toLower()].push_back(int(i));
    }
}

QString IniDocument::decode(QByteArrayView bytes) const
{
    return m_utf8 ? QString::fromUtf8(bytes) : ansi::fromAnsi(bytes.data(), bytes.size());
}

QByteArray IniDocument::encode(const QString &text) const
{
    return m_utf8 ? text.toUtf8() : ansi::toAnsi(text);
}

// A span runs from its header to the next header or the end of the file; end itself is not part of
// it.
IniDocument::Span IniDocument::spanAt(int header) const
{
    int end = header + 1;
    while (end < int(m_lines.size()) && m_lines[std::size_t(end)].kind != Kind::Section)
        ++end;
    return {header, end};
}

// With FirstOnly, later sections of the same name are ignored by lookups and edits alike. An
// unknown section gives an empty list.
std::vector<IniDocument::Span> IniDocument::spans(const QString &section) const
{
    std::vector<Span> out;
    const auto found = m_sections.constFind(section.toLower());
    if (found == m_sections.constEnd())
        return out;
    for (const int header : *found) {
        out.push_back(spanAt(header));
        if (m_repeated == RepeatedSections::FirstOnly)
            break;
    }
    return out;
}

// The first match in file order wins, without regard to case; -1 means there is none.
int IniDocument::findKey(const std::vector<Span> &sectionSpans, const QString &key) const
{
    for (const Span &s : sectionSpans) {
        for (int i = s.header + 1; i < s.end; ++i) {
            const Line &line = m_lines[std::size_t(i)];
            if (line.kind == Kind::Key && line.name.compare(key, Qt::CaseInsensitive) == 0)
                return i;
        }
    }
    return -1;
}

// Only for key lines, since it relies on the equals sign being there. One pair of matching quotes
// is taken off and the blanks inside it stay. The size check keeps a single quote character from
// being taken for a pair. The result is a view into the line.
QByteArrayView IniDocument::rawValueOf(const Line &line) const
{
    QByteArrayView value = trimmed(QByteArrayView(line.raw).sliced(line.raw.indexOf('=') + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    return value;
}

QStringList IniDocument::sectionNames() const
{
    // The index is not kept in file order, so the names are sorted by the line of their first
    // header, whose spelling is the one returned.
    std::vector<int> firsts;
    firsts.reserve(std::size_t(m_sections.size()));
    for (const std::vector<int> &headers : m_sections)
        firsts.push_back(headers.front());
    std::sort(firsts.begin(), firsts.end());
    QStringList names;
    for (const int header : firsts)
        names << m_lines[std::size_t(header)].name;
    return names;
}

QString IniDocument::sectionName(const QString &section) const
{
    const auto found = m_sections.constFind(section.toLower());
    return found == m_sections.constEnd() ? QString() : m_lines[std::size_t(found->front())].name;
}

// Gives repeated keys and keys with an empty name as well. The third member is the line number
// that setEntry() takes; it is out of date once a line before it is inserted or removed.
std::vector<IniDocument::Entry> IniDocument::entries(const QString &section) const
{
    std::vector<Entry> out;
    for (const Span &s : spans(section)) {
        for (int i = s.header + 1; i < s.end; ++i) {
            const Line &line = m_lines[std::size_t(i)];
            if (line.kind == Kind::Key)
                out.push_back({line.name, decode(rawValueOf(line)), i});
        }
    }
    return out;
}

// Unlike entries(), keeps only the first of several keys that differ at most in case, across all
// spans, and leaves out keys without a name.
std::vector<IniDocument::Entry> IniDocument::uniqueEntries(const QString &section) const
{
    std::vector<Entry> out;
    QSet<QString> seen;
    for (const Span &s : spans(section)) {
        for (int i = s.header + 1; i < s.end; ++i) {
            const Line &line = m_lines[std::size_t(i)];
            if (line.kind != Kind::Key || line.name.isEmpty())
                continue;
            const QString lower = line.name.toLower();
            if (seen.contains(lower))
                continue;
            seen.insert(lower);
            out.push_back({line.name, decode(rawValueOf(line)), i});
        }
    }
    return out;
}

// The bytes are copied undecoded, so the result does not depend on the document's lines. A missing
// key gives no value, while "key=" gives an empty one.
std::optional<QByteArray> IniDocument::rawValue(const QString &section, const QString &key) const
{
    const int line = findKey(spans(section), key);
    if (line < 0)
        return std::nullopt;
    return rawValueOf(m_lines[std::size_t(line)]).toByteArray();
}

std::optional<QString> IniDocument::value(const QString &section, const QString &key) const
{
    const int line = findKey(spans(section), key);
    if (line < 0)
        return std::nullopt;
    return decode(rawValueOf(m_lines[std::size_t(line)]));
}

// The first break found sets the style for added lines; a document without any gets CR LF.
IniDocument::LineEnd IniDocument::lineEnd() const
{
    for (const Line &line : m_lines) {
        if (line.end != LineEnd::None)
            return line.end;
    }
    return LineEnd::CrLf;
}

int IniDocument::insertLine(int at, Line line)
{
    // Every line but the last ends in a break; the last one does if the file's did (an
    // empty document counts as ending in one).
    const bool openEnded = !m_lines.empty() && m_lines.back().end == LineEnd::None;
    line.end = lineEnd();
    // Appending to a file "a=1" without a final break gives that line a break and leaves the new
    // one open, so the file still ends as it did.
    if (openEnded && at == int(m_lines.size())) {
        m_lines.back().end = line.end;
        line.end = LineEnd::None;
    }
    m_lines.insert(m_lines.begin() + at, std::move(line));
    reindex();
    return at;
}

// The value must already be in the document's encoding. The break is left for the caller to set.
IniDocument::Line IniDocument::keyLine(const QString &key, const QByteArray &valueBytes) const
{
    Line line;
    line.raw = encode(key) + '=' + valueBytes;
    line.kind = Kind::Key;
    line.name = key;
    return line;
}

// Needs at least one span. New keys go directly after the last key, ahead of blank lines and
// comments that close the section: with the header at 4, keys at 5 and 6 and a blank at 7, the
// result is 7. A section without keys gives the line after its last header.
int IniDocument::afterLastKey(const std::vector<Span> &sectionSpans) const
{
    int after = sectionSpans.back().header;
    for (const Span &s : sectionSpans) {
        for (int i = s.header + 1; i < s.end; ++i) {
            if (m_lines[std::size_t(i)].kind == Kind::Key)
                after = i;
        }
    }
    return after + 1;
}

std::vector<IniDocument::Span> IniDocument::spansOrNew(const QString &section)
{
    std::vector<Span> found = spans(section);
    if (!found.empty())
        return found;
    // A blank line sets the new section apart, except in an empty document. For "a=1" without a
    // final break, insertLine() moves the open end along twice, and the header becomes the
    // unbroken last line.
    if (!m_lines.empty())
        insertLine(int(m_lines.size()), Line());
    Line header;
    header.raw = '[' + encode(section) + ']';
    header.kind = Kind::Section;
    header.name = section;
    insertLine(int(m_lines.size()), std::move(header));
    // Looked up afresh, as the spans exist only after the insertions.
    return spans(section);
}

// Replaces the first matching key where it stands, or adds it after the section's last key,
// creating the section if needed.
void IniDocument::setValue(const QString &section, const QString &key, const QString &value)
{
    const std::vector<Span> sectionSpans = spansOrNew(section);
    const int line = findKey(sectionSpans, key);
    if (line >= 0)
        setEntry(line, key, value);
    else
        insertLine(afterLastKey(sectionSpans), keyLine(key, encode(value)));
}

// Adds a line even when the key exists, which setValue() would replace. Returns its line number.
int IniDocument::addEntry(const QString &section, const QString &key, const QString &value)
{
    return insertLine(afterLastKey(spansOrNew(section)), keyLine(key, encode(value)));
}

// Refuses numbers out of range and lines that are not keys. No reindex is needed: the line count
// stays the same and no header changes.
bool IniDocument::setEntry(int line, const QString &key, const QString &value)
{
    if (line < 0 || line >= int(m_lines.size()) || m_lines[std::size_t(line)].kind != Kind::Key)
        return false;
    Line &target = m_lines[std::size_t(line)];
    // keyLine() builds a line without a break, so the old one is kept and put back.
    const LineEnd end = target.end;
    target = keyLine(key, encode(value));
    target.end = end;
    return true;
}

bool IniDocument::moveKeyToEnd(const QString &section, const QString &key, const QByteArray &valueBytes)
{
    if (!hasSection(section))
        return false;
    const int old = findKey(spans(section), key);
    if (old >= 0) {
        // If the removed line was the unbroken last one, the line before it takes over the open
        // end. There is always one, since the section's header precedes its keys. insertLine()
        // then restores the break if the key is appended again.
        const bool wasOpenEnded = m_lines[std::size_t(old)].end == LineEnd::None;
        m_lines.erase(m_lines.begin() + old);
        if (wasOpenEnded)
            m_lines.back().end = LineEnd::None; // the file still ends without a break
        // Needed before spans() is called again, because headers after the removed line have moved
        // up by one.
        reindex();
    }
    insertLine(afterLastKey(spans(section)), keyLine(key, valueBytes));
    return true;
}

// Gives back the original bytes when nothing was edited. Two bytes per line cover the longest
// break, so the reserved size is enough.
QByteArray IniDocument::toBytes() const
{
    qsizetype size = 0;
    for (const Line &line : m_lines)
        size += line.raw.size() + 2;
    QByteArray bytes;
    bytes.reserve(size);
    for (const Line &line : m_lines) {
        bytes += line.raw;
        bytes += lineEndBytes(int(line.end));
    }
    return bytes;
}
