/*
 * Gives each distinct text value a small number, so that a row can hold a code in place of a
 * string. The two vectors and the hash of a ValueList grow together: code n is position n in both
 * vectors and the hash leads back to n, so an entry must go into all three. The FindIndex methods
 * only report on what is already loaded.
 */
#include "explore/FindIndex.h"

namespace explore {

ValueList::ValueList()
{
    m_values.emplace_back();
    m_lowered.emplace_back();
    m_codes.insert(QString(), 0);
}

std::uint32_t ValueList::intern(const QString &value)
{
    // Only the outer spaces are ignored: " Bronze " and "Bronze" share a code, while "bronze" gets
    // one of its own.
    const QString v = value.trimmed();
    const auto found = m_codes.constFind(v);
    if (found != m_codes.constEnd())
        return *found;
    const auto code = std::uint32_t(m_values.size());
    m_values.push_back(v);
    m_lowered.push_back(v.toLower());
    m_codes.insert(v, code);
    return code;
}

std::optional<std::uint32_t> ValueList::find(const QString &value) const
{
    // The written form of the empty value is not in the hash, so it is tested first.
    if (value == blankValue())
        return 0;
    const auto found = m_codes.constFind(value.trimmed());
    if (found == m_codes.constEnd())
        return std::nullopt;
    return *found;
}

QString ValueList::displayValue(std::uint32_t code) const
{
    return code == 0 ? blankValue() : m_values[code];
}

bool FindIndex::offers(Facet f) const
{
    switch (f) {
    case Facet::Landscape:
        return hasLandscapes;
    case Facet::Date:
        return hasDateVocabulary;
    default:
        return true;
    }
}

std::size_t FindIndex::memoryUse() const
{
    const auto strings = [](const ValueList &list) {
        std::size_t bytes = 0;
        for (const QString &s : list.values())
            bytes += 2 * (sizeof(QString) + std::size_t(s.capacity()) * 2) + 32; // value, lowered, hash
        return bytes;
    };
    std::size_t bytes = 0;
    const std::size_t n = size();
    bytes += n * (6 * sizeof(std::int32_t) + sizeof(Placement) + 3 * sizeof(std::uint32_t) + 2 * sizeof(float));
    bytes += n * kValueFacets * sizeof(std::uint32_t);
    bytes += wordStart.capacity() * sizeof(std::uint32_t) + wordIds16.capacity() * sizeof(std::uint16_t)
             + wordIds32.capacity() * sizeof(std::uint32_t);
    for (const ValueList &l : lists)
        bytes += strings(l);
    bytes += strings(dateTerms) + strings(subgroups) + strings(types) + strings(words);
    return bytes;
}

} // namespace explore
