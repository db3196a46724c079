/*
 * Offers the dataset check as an action that is enabled only while the session is open and its
 * modal state allows commands. Triggering it makes the check's window and starts the check, or
 * raises the window already there. The window is held by a QPointer, which turns null by itself
 * when the window is destroyed, so the next trigger makes a new one.
 */
#include "records/uDatasetCheckCommand.h"

#include "projects/DatasetSession.h"
#include "records/ufrmCheckDataset.h"
#include "uikit/ActionSpec.h"

#include <QAction>

TDatasetCheckCommand::TDatasetCheckCommand(DatasetSession &session, TADOModule &module, QWidget *owner, QObject *parent)
    : QObject(parent),
      aCheckDataset(createAction({"aCheckDataset", "Check Dataset...",
                                  "List every record, layer and picture of the dataset that does not hold together"},
                                 this)),
      m_session(session), m_module(module), m_owner(owner)
{
    connect(aCheckDataset, &QAction::triggered, this, &TDatasetCheckCommand::aCheckDatasetExecute);
    connect(&session, &DatasetSession::opened, this, &TDatasetCheckCommand::updateActions);
    connect(&session, &DatasetSession::closed, this, &TDatasetCheckCommand::updateActions);
    connect(&session.modalState(), &ModalState::changed, this, &TDatasetCheckCommand::updateActions);
    updateActions();
}

void TDatasetCheckCommand::updateActions()
{
    aCheckDataset->setEnabled(m_session.isOpen() && m_session.modalState().allowsCommands());
}

void TDatasetCheckCommand::aCheckDatasetExecute()
{
    if (!m_session.isOpen())
        return;
    if (!m_window) {
        m_window = new TfrmCheckDataset(m_session, m_module, m_owner);
        // The runner has to be in place before startCheck(), which is called once per window.
        if (m_runner)
            m_window->setCheckRunner(m_runner);
        m_window->show();
        m_window->startCheck();
    }
    m_window->raise();
    m_window->activateWindow();
}

TfrmCheckDataset *TDatasetCheckCommand::window() const
{
    return m_window;
}
