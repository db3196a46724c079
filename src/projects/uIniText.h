#pragma once

// An INI file as Windows' profile functions see it, kept line by line so that it can be
// changed and written back with every untouched byte as it was.
//
//  - a section starts at a line whose first non-blank character is "[" and runs to the next
//    such line; its name is the text up to "]", trimmed, found without regard to case; of
//    several sections with one name only the first counts;
//  - a key line holds "=": the key is the trimmed text before the first "=", the value the
//    trimmed text after it with one pair of enclosing quotes removed; keys are found without
//    regard to case;
//  - lines starting with ";" or "#", blank lines and lines without "=" are no keys.
//
// Texts are decoded as UTF-8 when the file is valid UTF-8, else as Windows-1252.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class TIniText {
public:
    /// One key line: its key and value, decoded, and its line number.
    struct Entry {
        QString Key;
        QString Value;
        int Line = 0;
    };

    TIniText() = default;
    /// Parses `bytes` (the whole file).
    explicit TIniText(const QByteArray &bytes);

    /// Reads the file; nothing when it cannot be read (a missing file included).
    static std::optional<TIniText> Load(const QString &path, QString *error = nullptr);

    /// Section names in file order, each once (first spelling).
    QStringList SectionNames() const;
    bool HasSection(const QString &section) const { return findSection(section) >= 0; }
    /// Every key line of the section, in file order, duplicates included.
    std::vector<Entry> Entries(const QString &section) const;
    /// The value of the first key line named `key` in the section.
    std::optional<QString> Value(const QString &section, const QString &key) const;

    /// Removes the first key line named `key` from the section and appends "key=value" (as
    /// bytes) after the section's last key line, so that the key ends last in its section.
    /// Every other line keeps its bytes. False when the section does not exist.
    bool MoveKeyToEnd(const QString &section, const QString &key, const QByteArray &valueBytes);

    /// The raw bytes of the value of the first key line named `key` (trimmed, unquoted).
    std::optional<QByteArray> RawValue(const QString &section, const QString &key) const;

    /// The whole text as bytes.
    QByteArray ToBytes() const;

private:
    enum class Kind { Other, Section, Key };
    struct Line {
        QByteArray raw; ///< the line's bytes, without its end of line
        QByteArray eol; ///< "\r\n", "\n", "\r" or empty for a last line without one
        Kind kind = Kind::Other;
        QString name;  ///< section name or key
    };
    struct SectionSpan {
        int header; ///< line of the header
        int end;    ///< one past the section's last line
    };

    void classify(Line &line) const;
    int findSection(const QString &section) const;
    SectionSpan span(int header) const;
    int findKey(const SectionSpan &span, const QString &key) const;
    QByteArray rawValueOf(const Line &line) const;
    QString decode(const QByteArray &bytes) const;
    QByteArray lineBreak() const;

    std::vector<Line> m_lines;
    bool m_utf8 = false;
};
