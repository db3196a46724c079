/*
 * Turns INI bytes into a list of sections, each with its entries in file order and a hash from
 * lower-case key to position. load() empties the object and hands the file's bytes to parse(),
 * which decodes them and splits them into lines. parse() itself clears nothing, so calling it
 * again merges the new text into the old, and keys already present win. Lookups lower-case the
 * name they are given and go through the hashes.
 */
#include "engine/GisIniFile.h"
#include "common/uAnsiCodec.h"

#include "engine/GisGdal.h"

#include <QFile>
#include <QStringDecoder>

namespace gis {

QString decodeText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    // Text that is not valid UTF-8 anywhere is decoded again as a whole in ANSI. A lone byte E9
    // before a space, for example, breaks UTF-8 and sends the whole text that way.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return ansi::fromAnsi(bytes);
}

std::optional<QString> GisIniFile::Section::value(const QString &key) const
{
    const auto it = index.constFind(key.toLower());
    if (it == index.constEnd())
        return std::nullopt;
    return entries[std::size_t(*it)].second;
}

bool GisIniFile::load(const QString &path)
{
    m_path = path;
    // Cleared before the file is opened, so a failed load leaves no data of an earlier file
    // behind.
    m_sections.clear();
    m_index.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    parse(file.readAll());
    return true;
}

void GisIniFile::parse(const QByteArray &bytes)
{
    const QString text = decodeText(bytes);
    Section *current = nullptr;
    qsizetype start = 0;
    const qsizetype size = text.size();
    // A last line without a line break ends at `size`, which sets `start` to size + 1 and stops
    // the loop. trimmed() also removes the "\r" of Windows line ends.
    while (start <= size) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = size;
        const QString line = text.mid(start, end - start).trimmed();
        start = end + 1;
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // Without a closing bracket the rest of the line is the name: "[Roads" opens "Roads".
            const QString name = (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed();
            const QString lower = name.toLower();
            const auto it = m_index.constFind(lower);
            if (it != m_index.constEnd()) {
                current = &m_sections[std::size_t(*it)]; // a repeated section adds to the first
            } else {
                // The position is taken before push_back(), so it is that of the new section.
                // push_back() may move the others, hence `current` is set afresh afterwards.
                m_index.insert(lower, int(m_sections.size()));
                m_sections.push_back(Section{name, {}, {}});
                current = &m_sections.back();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips lines before the first section, without "=" or starting with it. Only the first
        // "=" splits, so "a=b=c" gives "a" the value "b=c".
        if (!current || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        // The length test keeps a single quote character from counting as both ends of a pair.
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
            && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        const QString lowerKey = key.toLower();
        if (key.isEmpty() || current->index.contains(lowerKey))
            continue;
        current->index.insert(lowerKey, int(current->entries.size()));
        current->entries.emplace_back(key, value);
    }
}

bool GisIniFile::hasSection(const QString &name) const
{
    return m_index.contains(name.toLower());
}

// The pointer leads into m_sections and holds only until the next load() or parse().
const GisIniFile::Section *GisIniFile::section(const QString &name) const
{
    const auto it = m_index.constFind(name.toLower());
    return it == m_index.constEnd() ? nullptr : &m_sections[std::size_t(*it)];
}

QString GisIniFile::value(const QString &sectionName, const QString &key, const QString &fallback) const
{
    const Section *s = section(sectionName);
    if (!s)
        return fallback;
    // A key that is present but empty returns the empty text, not the fallback.
    return s->value(key).value_or(fallback);
}

QStringList GisIniFile::sectionNames() const
{
    QStringList names;
    for (const Section &s : m_sections)
        names << s.name;
    return names;
}

} // namespace gis
