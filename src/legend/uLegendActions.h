#pragma once

// The thematic display's commands: reset, the legend filter (or the display properties of a
// layer of one section), colour changes and clearing a layer's categories. Their state follows
// the session's current layer.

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

    /// Sets the enabled states and the legend filter's caption from the session's map and its
    /// current layer (none while no dataset is open); all off while measuring.
    void updateActions();

private:
    void updateLayerActions();

    DatasetSession &m_session;
};
