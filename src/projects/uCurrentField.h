#pragma once

// For each layer, the attribute field it is classified by now and the one before.

#include <QString>
#include <QStringList>

/// Three parallel lists (layer name, previous field, current field), unsorted. A name may be
/// held more than once; every look-up finds the first entry. Names are compared without
/// regard to letter case.
class TCurrentFields {
public:
    /// Appends an entry: `layer`, previous field empty, current field `field`.
    void Add(const QString &layer, const QString &field);
    /// Forgets every entry.
    void Clear();
    /// The current field of the first entry for `layer`; empty when there is none.
    QString CurrentField(const QString &layer) const;
    /// The previous field of the first entry for `layer`; empty when there is none.
    QString PreviousField(const QString &layer) const;
    /// For the first entry of `layer`: previous := current, current := `field`. Nothing when
    /// the layer has no entry.
    void SetCurrentField(const QString &layer, const QString &field);
    /// Deletes the first entry of `layer`; nothing when there is none.
    void Remove(const QString &layer);

    int Count() const { return int(FLayers.size()); }
    const QStringList &Layers() const { return FLayers; }

private:
    qsizetype indexOf(const QString &layer) const;

    QStringList FLayers;
    QStringList FPrevious;
    QStringList FCurrent;
};
