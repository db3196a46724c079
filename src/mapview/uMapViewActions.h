#pragma once

// The map view's commands: navigation, the layer commands, printing, the scale bar and the
// label commands of the caption toolbar.

#include <QList>

class QAction;
class QObject;

struct TMapViewActions {
    /// Makes every command, disabled, owned by `owner`.
    explicit TMapViewActions(QObject *owner);

    QAction *aZoomExtents;
    QAction *aZoomWindow;
    QAction *aZoomOut;
    QAction *aZoomIn;
    QAction *aPan;
    QAction *aAddLayer;
    QAction *aDeleteLayer;
    QAction *aSelect;
    QAction *aFont;
    QAction *aPrint;
    QAction *aZoomLayer;
    QAction *aCaptions;
    QAction *aShowScaleBar;

    QList<QAction *> all() const;
};
