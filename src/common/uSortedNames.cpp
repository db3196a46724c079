/*
 * Keeps names in QString's case-sensitive order by inserting each at its lower bound; the binary
 * search in contains() depends on that order.
 */
#include "common/uSortedNames.h"

#include <algorithm>

void TSortedNames::add(const QString &name)
{
    const auto at = std::lower_bound(m_names.begin(), m_names.end(), name);
    if (at == m_names.end() || *at != name)
        m_names.insert(at, name);
}

bool TSortedNames::contains(const QString &name) const
{
    return std::binary_search(m_names.begin(), m_names.end(), name);
}

void TSortedNames::remove(const QString &name)
{
    m_names.removeAll(name);
}
