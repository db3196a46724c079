#include "records/uRecordActions.h"

#include "projects/DatasetSession.h"
#include "uikit/ActionSpec.h"

#include <QAction>

TRecordActions::TRecordActions(DatasetSession &session, QObject *parent)
    : QObject(parent),
      aFinds(createAction({"aFinds", "Browse Finds", "Click to browse the finds"}, this)),
      aSamples(createAction({"aSamples", "Browse samples", "Click to browse the environmental samples"}, this)),
      aMapLocate(createAction({"aMapLocate", "aMapLocate", "Use to locate a number on the map", "locate"}, this)),
      m_session(session)
{
    connect(&session, &DatasetSession::opened, this, &TRecordActions::updateActions);
    connect(&session, &DatasetSession::closed, this, &TRecordActions::updateActions);
    updateActions();
}

void TRecordActions::updateActions()
{
    for (QAction *a : {aFinds, aSamples, aMapLocate})
        a->setEnabled(m_session.isOpen());
}
