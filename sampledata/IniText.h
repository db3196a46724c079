#pragma once

#include "common/IniDocument.h"

#include <QByteArray>
#include <QString>

namespace sample {

/// Writes a new INI file section by section, as Windows programs write one (see IniDocument:
/// an empty line between sections, CR LF line ends, Windows-1252 bytes); numbers are written
/// the way the publisher's tool writes them.
class IniText {
public:
    /// Starts the section `name`; the keys set next go into it.
    void section(const QString &name) { m_section = name; }
    void set(const QString &key, const QString &value) { m_document.setValue(m_section, key, value); }
    /// A real number with three decimals.
    void set(const QString &key, double value) { set(key, QString::number(value, 'f', 3)); }
    void set(const QString &key, int value) { set(key, QString::number(value)); }
    void set(const QString &key, const char *value) { set(key, QString::fromUtf8(value)); }
    QByteArray bytes() const { return m_document.toBytes(); }

private:
    IniDocument m_document;
    QString m_section;
};

} // namespace sample
