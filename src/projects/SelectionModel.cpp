/*
 * Keeps one ordered list of record numbers per kind and emits selectionChanged() only when a list
 * differs; setSelected(), choose() and clear() all end in setSelectedDistinct().
 */
#include "projects/SelectionModel.h"

#include <QSet>
#include <QString>

#include <cmath>

std::optional<qint64> SelectionModel::numberOf(const QString &text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    qint64 number = trimmed.toLongLong(&ok);
    if (!ok) {
        const double value = trimmed.toDouble(&ok);
        // The bound comes before the cast, since converting a double outside the range of qint64
        // is undefined; "1e3" passes as 1000, "12.5" does not.
        ok = ok && std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 2147483648.0;
        if (ok)
            number = qint64(value);
    }
    if (!ok || number > 2147483647 || number < -2147483647)
        return std::nullopt;
    return number;
}

void SelectionModel::setSelected(Kind kind, const QList<qint64> &numbers)
{
    QList<qint64> unique;
    unique.reserve(numbers.size());
    QSet<qint64> seen;
    for (const qint64 number : numbers) {
        if (!seen.contains(number)) {
            seen.insert(number);
            unique << number;
        }
    }
    setSelectedDistinct(kind, std::move(unique));
}

QList<qint64> SelectionModel::setSelectedDistinct(Kind kind, QList<qint64> numbers)
{
    QList<qint64> &current = m_selected[std::size_t(kind)];
    // Order counts: 2, 1 after 1, 2 is a change.
    if (current == numbers)
        return numbers;
    current.swap(numbers);
    Q_EMIT selectionChanged(kind);
    return numbers;
}

void SelectionModel::choose(Kind kind, qint64 number)
{
    setSelected(kind, {number});
    Q_EMIT chosen(kind, number);
}

void SelectionModel::clear()
{
    // A kind that is already empty emits nothing.
    for (int k = 0; k < kKinds; ++k)
        setSelected(Kind(k), {});
}
