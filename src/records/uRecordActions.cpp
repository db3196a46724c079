#include "records/uRecordActions.h"

#include "projects/DatasetSession.h"
#include "records/ufrmLocate.h"
#include "uikit/ActionSpec.h"

#include <QAction>

TRecordActions::TRecordActions(DatasetSession &session, QObject *parent)
    : QObject(parent),
      aFinds(createAction({"aFinds", "Browse Finds", "Click to browse the finds"}, this)),
      aSamples(createAction({"aSamples", "Browse samples", "Click to browse the environmental samples"}, this)),
      aMapLocate(createAction({"aMapLocate", "aMapLocate", "Use to locate a number on the map", "locate"}, this)),
      m_session(session)
{
    connect(aMapLocate, &QAction::triggered, this, &TRecordActions::aMapLocateExecute);
    connect(&session, &DatasetSession::opened, this, &TRecordActions::updateActions);
    connect(&session, &DatasetSession::closed, this, &TRecordActions::updateActions);
    updateActions();
}

void TRecordActions::updateActions()
{
    for (QAction *a : {aFinds, aSamples, aMapLocate})
        a->setEnabled(m_session.isOpen());
}

void TRecordActions::setDatabaseModule(TADOModule *module, QWidget *owner)
{
    m_module = module;
    m_owner = owner;
}

void TRecordActions::aMapLocateExecute()
{
    if (m_locate || !m_module)
        return;
    m_locate = new TfrmLocate(*m_module, m_owner);
    m_locate->show();
}

TfrmLocate *TRecordActions::locateWindow() const
{
    return m_locate;
}
