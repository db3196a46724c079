/*
 * Remembers per layer the present and the former classification field in three lists, where the
 * same index in each makes one entry; a method that adds or removes must do so in all three or the
 * entries come apart.
 */
#include "projects/uCurrentField.h"

qsizetype TCurrentFields::indexOf(const QString &layer) const
{
    for (qsizetype i = 0; i < FLayers.size(); ++i) {
        if (FLayers[i].compare(layer, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TCurrentFields::Add(const QString &layer, const QString &field)
{
    FLayers << layer;
    FPrevious << QString();
    FCurrent << field;
}

void TCurrentFields::Clear()
{
    FLayers.clear();
    FPrevious.clear();
    FCurrent.clear();
}

QString TCurrentFields::CurrentField(const QString &layer) const
{
    const qsizetype i = indexOf(layer);
    return i < 0 ? QString() : FCurrent[i];
}

QString TCurrentFields::PreviousField(const QString &layer) const
{
    const qsizetype i = indexOf(layer);
    return i < 0 ? QString() : FPrevious[i];
}

void TCurrentFields::SetCurrentField(const QString &layer, const QString &field)
{
    const qsizetype i = indexOf(layer);
    if (i < 0)
        return;
    // Saved before it is overwritten: setting the same field twice makes previous and current
    // equal.
    FPrevious[i] = FCurrent[i];
    FCurrent[i] = field;
}

void TCurrentFields::Remove(const QString &layer)
{
    const qsizetype i = indexOf(layer);
    if (i < 0)
        return;
    FLayers.removeAt(i);
    FPrevious.removeAt(i);
    FCurrent.removeAt(i);
}
