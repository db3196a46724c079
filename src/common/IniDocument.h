#pragma once

// An INI file as Windows programs read and write one, kept line by line so that it can be
// changed and written back with every untouched byte as it was. The registry of installed
// datasets, project files, layer configuration files and the sample generator's files all
// go through it.
//
//  - lines end in CR LF, LF or CR; a UTF-8 byte order mark before the first line is kept
//    and otherwise ignored;
//  - a section starts at a line whose first non-blank character is "[" and runs to the next
//    such line; its name is the text up to "]" (or to the end of the line when "]" is
//    missing), trimmed, and is found without regard to case;
//  - a key line holds "=": the key is the trimmed text before the first "=", the value the
//    trimmed text after it with one pair of enclosing quotes (double or single) removed;
//    keys are found without regard to case, and a look-up finds the first line of a key;
//  - lines starting with ";" or "#", blank lines and lines without "=" are no keys;
//  - blanks are spaces and tabs.
//
// A file that is valid UTF-8 and holds a byte order mark or any byte above 127 is read and
// written as UTF-8; any other (ASCII text included) as Windows-1252, the ANSI code page of
// the Windows programs that write these files.
//
// Section look-ups go through an index of the section names: reading a file of many
// sections costs little more than splitting its lines.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class IniDocument {
public:
    /// How several sections with one name read.
    enum class RepeatedSections {
        FirstOnly, ///< only the first counts, as for Windows' profile functions
        Joined,    ///< they read as one section in file order, as the map engine reads them
    };

    /// One key line: its key and value, decoded, and its line number (from 0).
    struct Entry {
        QString key;
        QString value;
        int line = 0;
    };

    /// An empty document (written as Windows-1252 with CR LF line ends).
    IniDocument() = default;
    /// Parses `bytes` (the whole file).
    explicit IniDocument(const QByteArray &bytes, RepeatedSections repeated = RepeatedSections::FirstOnly);

    /// Reads the file at `path`; nothing when it cannot be read (a missing file included),
    /// with the reason in `error` when given.
    static std::optional<IniDocument> load(const QString &path, RepeatedSections repeated = RepeatedSections::FirstOnly,
                                           QString *error = nullptr);

    /// Section names in file order, each once, as first spelt.
    QStringList sectionNames() const;
    bool hasSection(const QString &section) const { return m_sections.contains(section.toLower()); }
    /// The name of the section as first spelt in the file; empty when there is none.
    QString sectionName(const QString &section) const;
    /// Every key line of the section in file order, repeated keys included.
    std::vector<Entry> entries(const QString &section) const;
    /// The first line of each key of the section in file order, as look-ups find them; lines
    /// with an empty key are left out.
    std::vector<Entry> uniqueEntries(const QString &section) const;
    /// The value of the first key line named `key` in the section.
    std::optional<QString> value(const QString &section, const QString &key) const;
    /// The raw bytes of that value (trimmed, unquoted).
    std::optional<QByteArray> rawValue(const QString &section, const QString &key) const;

    /// Sets the first key line named `key` in the section to "key=value", or adds that line
    /// after the section's last key line; a missing section is added at the end, after an
    /// empty line unless it is the first line of the document. Every other line keeps its
    /// bytes.
    void setValue(const QString &section, const QString &key, const QString &value);
    /// Adds "key=value" after the section's last key line, even when the key exists (a
    /// missing section is added as setValue() adds it). Returns the new line's number.
    int addEntry(const QString &section, const QString &key, const QString &value);
    /// Replaces the key line `line` (as entries() gives it) with "key=value". False when the
    /// line is no key line.
    bool setEntry(int line, const QString &key, const QString &value);
    /// Removes the first key line named `key` from the section and adds "key=" followed by
    /// `valueBytes` after the section's last key line, so that the key ends last in its
    /// section. Every other line keeps its bytes. False when the section does not exist.
    bool moveKeyToEnd(const QString &section, const QString &key, const QByteArray &valueBytes);

    /// Whether the document is read and written as UTF-8 (else Windows-1252).
    bool isUtf8() const { return m_utf8; }
    /// The whole text as bytes.
    QByteArray toBytes() const;

private:
    enum class Kind : quint8 { Other, Section, Key };
    enum class LineEnd : quint8 { None, Lf, Cr, CrLf };
    struct Line {
        QByteArray raw; ///< the line's bytes, without its end
        QString name;   ///< section name or key, decoded
        Kind kind = Kind::Other;
        LineEnd end = LineEnd::None;
    };
    struct Span {
        int header; ///< line of the section's header
        int end;    ///< one past the section's last line
    };

    void classify(Line &line, bool first) const;
    void reindex();
    std::vector<Span> spans(const QString &section) const;
    Span spanAt(int header) const;
    int findKey(const std::vector<Span> &spans, const QString &key) const;
    int afterLastKey(const std::vector<Span> &spans) const;
    int insertLine(int at, Line line);
    Line keyLine(const QString &key, const QByteArray &valueBytes) const;
    std::vector<Span> spansOrNew(const QString &section);
    QByteArrayView rawValueOf(const Line &line) const;
    QString decode(QByteArrayView bytes) const;
    QByteArray encode(const QString &text) const;
    LineEnd lineEnd() const;

    std::vector<Line> m_lines;
    QHash<QString, std::vector<int>> m_sections; ///< lower-case name -> header lines in file order
    RepeatedSections m_repeated = RepeatedSections::FirstOnly;
    bool m_utf8 = false;
};
