#include "records/uRecordActions.h"

#include "projects/DatasetSession.h"
#include "projects/uADOModule.h"
#include "records/ufrmDBbase.h"
#include "records/ufrmLocate.h"
#include "uikit/OverrideCursor.h"
#include "uikit/ActionSpec.h"

#include <QAction>

TRecordActions::TRecordActions(DatasetSession &session, QObject *parent)
    : QObject(parent),
      aFinds(createAction({"aFinds", "Browse Finds", "Click to browse the finds"}, this)),
      aSamples(createAction({"aSamples", "Browse samples", "Click to browse the environmental samples"}, this)),
      aMapLocate(createAction({"aMapLocate", "aMapLocate", "Use to locate a number on the map", "locate"}, this)),
      aExplore(createAction({"aExplore", "Explore Finds", "Explore the finds by their facets, on the map, in a grid and in charts",
                             "explore"}, this)),
      m_session(session)
{
    connect(aMapLocate, &QAction::triggered, this, &TRecordActions::aMapLocateExecute);
    connect(aFinds, &QAction::triggered, this, &TRecordActions::aFindsExecute);
    connect(aSamples, &QAction::triggered, this, &TRecordActions::aSamplesExecute);
    connect(aExplore, &QAction::triggered, this, &TRecordActions::aExploreExecute);
    connect(&session, &DatasetSession::opened, this, &TRecordActions::updateActions);
    connect(&session, &DatasetSession::closed, this, &TRecordActions::updateActions);
    connect(&session.modalState(), &ModalState::changed, this, &TRecordActions::updateActions);
    // The browsers show the closing dataset's queries: they close with it.
    connect(&session, &DatasetSession::closing, this, [this]() {
        for (TfrmDBBase *browser : {m_finds.data(), m_samples.data()}) {
            if (browser)
                browser->close();
        }
    });
    updateActions();
}

void TRecordActions::updateActions()
{
    const bool usable = m_session.isOpen() && m_session.modalState().allowsCommands();
    aMapLocate->setEnabled(usable);
    aExplore->setEnabled(usable);
    // A browse command stays disabled while its browser is open.
    aFinds->setEnabled(usable && !m_finds);
    aSamples->setEnabled(usable && !m_samples);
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

void TRecordActions::aExploreExecute()
{
    if (!m_explore)
        return;
    m_explore->show();
    m_explore->raise();
}

TfrmLocate *TRecordActions::locateWindow() const
{
    return m_locate;
}

namespace {

/// A free-standing browser of a shared query of `module`, captioned `caption`, that tells
/// through `session`.
TfrmDBBase *openBrowser(DatasetSession &session, data::DataQuery &query, const QString &caption)
{
    OverrideCursor wait;
    auto *browser = new TfrmDBBase(session, nullptr);
    browser->setDataSource(query);
    browser->setWindowTitle(caption);
    browser->show();
    return browser;
}

} // namespace

void TRecordActions::watchBrowser(TfrmDBBase *browser)
{
    // Its command is set again once the browser has gone, whenever that is: a browser asked to
    // close while it exports closes when the export has ended, maybe after its dataset.
    // Told while the browser is being destroyed, when it is no browser any more: which pointer
    // to clear is known from before.
    QPointer<TfrmDBBase> &open = browser == m_finds ? m_finds : m_samples;
    connect(browser, &QObject::destroyed, this, [this, &open]() {
        open.clear();
        updateActions();
    });
    updateActions();
}

void TRecordActions::aFindsExecute()
{
    if (m_finds || !m_module || !m_session.isOpen())
        return;
    m_module->openAllFinds(true);
    m_finds = openBrowser(m_session, m_module->ADOAllFinds, QStringLiteral("Browsing Finds"));
    watchBrowser(m_finds);
}

void TRecordActions::aSamplesExecute()
{
    if (m_samples || !m_module || !m_session.isOpen())
        return;
    m_module->openAllSamples(true);
    m_samples = openBrowser(m_session, m_module->ADOAllSamples, QStringLiteral("Browsing Environmental Samples"));
    watchBrowser(m_samples);
}

TfrmDBBase *TRecordActions::findsBrowser() const
{
    return m_finds;
}

TfrmDBBase *TRecordActions::samplesBrowser() const
{
    return m_samples;
}
