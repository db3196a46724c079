#pragma once

// An INI text as Windows reads one: sections and keys found without regard to case, the first
// of duplicate keys wins, values trimmed and stripped of one pair of enclosing quotes. Texts in
// ANSI (Windows-1252) and UTF-8 are both read. Read-only: the engine never writes these files.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace gis {

class GisIniFile {
public:
    struct Section {
        QString name;
        std::vector<std::pair<QString, QString>> entries; ///< in file order, first of duplicates only
        QHash<QString, int> index;                        ///< lower-case key -> position in entries

        /// The value of `key` (any letter case); no value when the key is absent.
        std::optional<QString> value(const QString &key) const;
    };

    GisIniFile() = default;

    /// Reads `path`. False when the file cannot be read (the object is then empty).
    bool load(const QString &path);
    /// Parses INI text given as bytes.
    void parse(const QByteArray &bytes);

    bool hasSection(const QString &name) const;
    /// The section named `name` (any letter case), or null.
    const Section *section(const QString &name) const;
    /// The value of a key, or `fallback` when the section or key is absent.
    QString value(const QString &section, const QString &key, const QString &fallback = {}) const;
    /// Section names in file order.
    QStringList sectionNames() const;
    const QString &path() const { return m_path; }

private:
    QString m_path;
    std::vector<Section> m_sections;
    QHash<QString, int> m_index; // lower-case name -> position
};

/// Bytes of a text file decoded: UTF-8 when marked or valid, else Windows-1252.
QString decodeText(const QByteArray &bytes);

} // namespace gis
