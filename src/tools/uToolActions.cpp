#include "tools/uToolActions.h"

#include "tools/MeasureTool.h"

#include "enginewidgets/GisViewerWnd.h"
#include "projects/DatasetSession.h"
#include "uikit/ActionSpec.h"

#include <QAction>

TToolActions::TToolActions(DatasetSession &session, gis::GisViewerWnd &viewer, QObject *parent)
    : QObject(parent),
      aDistance(createAction({"aDistance", "aDistance", "Click to measure distances and areas on the map", "distance", nullptr, {}, true}, this)),
      aExportLayer(createAction({"aExportLayer", "Export Map Layer...", ""}, this)),
      m_session(session),
      m_viewer(viewer),
      m_measure(new MeasureTool(viewer))
{
    connect(aDistance, &QAction::toggled, this, [this](bool down) {
        if (down)
            m_viewer.setTool(m_measure);
        else if (m_viewer.tool() == m_measure)
            m_viewer.setTool(nullptr);
    });
    connect(&session, &DatasetSession::opened, this, &TToolActions::updateActions);
    connect(&session, &DatasetSession::closed, this, &TToolActions::updateActions);
    updateActions();
}

void TToolActions::updateActions()
{
    const bool open = m_session.isOpen();
    if (!open)
        aDistance->setChecked(false);
    aDistance->setEnabled(open);
    aExportLayer->setEnabled(open);
}
