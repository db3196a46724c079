#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace sample {

/// INI text as Windows programs write it: sections in order, "key=value" lines, CRLF line
/// ends, ANSI (Windows-1252) bytes.
class IniText {
public:
    void section(const QString &name);
    void set(const QString &key, const QString &value);
    void set(const QString &key, double value);
    void set(const QString &key, int value) { set(key, QString::number(value)); }
    void set(const QString &key, const char *value) { set(key, QString::fromUtf8(value)); }
    void comment(const QString &text);
    QByteArray bytes() const;

private:
    QStringList m_lines;
};

} // namespace sample
