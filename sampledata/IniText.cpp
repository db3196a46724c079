/*
 * Collects the lines of an INI file in call order, so a key belongs to the section started last. A
 * section puts an empty line before itself if lines already exist.
 */
#include "IniText.h"

#include "common/uAnsiCodec.h"

namespace sample {

void IniText::section(const QString &name)
{
    if (!m_lines.isEmpty())
        m_lines << QString();
    m_lines << QLatin1Char('[') + name + QLatin1Char(']');
}

void IniText::set(const QString &key, const QString &value)
{
    m_lines << key + QLatin1Char('=') + value;
}

void IniText::set(const QString &key, double value)
{
    set(key, QString::number(value, 'f', 3));
}

void IniText::comment(const QString &text)
{
    m_lines << QLatin1Char(';') + text;
}

QByteArray IniText::bytes() const
{
    return ansi::toAnsi(m_lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

} // namespace sample
