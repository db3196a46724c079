#pragma once

// The measuring and export commands, and the measuring tool the distance command puts on the
// map while it is down.

#include <QObject>

class DatasetSession;
class MeasureTool;
class QAction;

namespace gis {
class GisViewerWnd;
}

class TToolActions : public QObject {
    Q_OBJECT
public:
    /// Commands for `session`'s dataset on `viewer` (both must outlive this object).
    TToolActions(DatasetSession &session, gis::GisViewerWnd &viewer, QObject *parent = nullptr);

    QAction *aDistance;
    QAction *aExportLayer;

    /// The measuring tool (current on the map while aDistance is checked).
    MeasureTool &measureTool() { return *m_measure; }

    /// Both commands work while a dataset is open.
    void updateActions();

private:
    DatasetSession &m_session;
    gis::GisViewerWnd &m_viewer;
    MeasureTool *m_measure;
};
