#pragma once

// What is selected in the open dataset, by kind of record, as record numbers: the features,
// interventions, contexts, finds and samples the map, the grids and the charts show as chosen.
// Views that show a selection follow selectionChanged(); whoever selects (a click on the map, a
// query, rows chosen in a grid) says so here. A record chosen on its own (a click on a feature)
// is also told by chosen(), which is what opens its record window. Everything is cleared when
// the dataset closes.

#include <QList>
#include <QObject>

#include <array>
#include <optional>

class SelectionModel : public QObject {
    Q_OBJECT
public:
    enum class Kind { Feature, Intervention, Context, Find, Sample };
    static constexpr int kKinds = 5;

    using QObject::QObject;

    /// The records of `kind` selected, in the order they were given (no number twice).
    const QList<qint64> &selected(Kind kind) const { return m_selected[std::size_t(kind)]; }
    bool isSelected(Kind kind, qint64 number) const { return selected(kind).contains(number); }
    /// Replaces the selection of `kind`.
    void setSelected(Kind kind, const QList<qint64> &numbers);
    /// Replaces the selection of `kind` by `numbers`, taken as they are: the caller knows no
    /// number comes twice (read from one index, say), so none is looked for. Gives back the
    /// former selection, for the caller to free where it likes.
    QList<qint64> setSelectedDistinct(Kind kind, QList<qint64> numbers);
    /// Selects `number` alone among its kind and tells chosen() (a click on the record).
    void choose(Kind kind, qint64 number);
    /// Clears every kind.
    void clear();

    /// A record number written as text: a whole number, as a shapefile may also keep it
    /// ("1234.000"), within the database's 32-bit range; none for anything else.
    static std::optional<qint64> numberOf(const QString &text);

Q_SIGNALS:
    /// The selection of `kind` changed.
    void selectionChanged(SelectionModel::Kind kind);
    /// `number` was chosen on its own (after selectionChanged()); told even when it was
    /// selected already, as every click counts.
    void chosen(SelectionModel::Kind kind, qint64 number);

private:
    std::array<QList<qint64>, kKinds> m_selected;
};
