#pragma once

#include <QStringList>

/// A sorted list of names that ignores duplicates (compared exactly).
class TSortedNames {
public:
    void add(const QString &name);
    bool contains(const QString &name) const;
    void remove(const QString &name);
    void clear() { m_names.clear(); }
    const QStringList &names() const { return m_names; }
    int count() const { return int(m_names.size()); }

private:
    QStringList m_names;
};
