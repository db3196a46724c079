#pragma once

// The thematic display's commands: reset, the legend filter (or the display properties of a
// layer of one section), colour changes and clearing a layer's categories. Their state follows
// the session's current layer, the map's layers and the window's modal state.

#include <QObject>

class DatasetSession;
class QAction;

class TLegendActions : public QObject {
    Q_OBJECT
public:
    /// Commands for `session`'s dataset (it must outlive this object).
    explicit TLegendActions(DatasetSession &session, QObject *parent = nullptr);

    QAction *aReset;
    QAction *aLegendFilter;
    QAction *aColorChange;
    QAction *aClearLegend;

private:
    /// Sets the enabled states and the legend filter's caption from the session's map and its
    /// current layer (none while no dataset is open); all off while measuring. Runs whenever
    /// one of them changes, and only then.
    void updateActions();
    void updateLayerActions();

    DatasetSession &m_session;
};
