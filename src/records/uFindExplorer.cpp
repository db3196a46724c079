/*
 * Runs two background jobs in sequence: one builds the finds index of the open dataset, the other
 * counts the current query on it. Each job writes into a shared holder of its own, and the members
 * are replaced only in the handler of the job's end, which then signals the views. A query set
 * before the index exists is kept and counted when the index arrives. A query set during a count
 * cancels that run, and the handler of its end starts the newest one. Closing the dataset stops
 * both jobs and empties everything but the active flag and the points setting.
 */
#include "records/uFindExplorer.h"

#include "engine/GisLayerVector.h"
#include "engine/GisMap.h"
#include "explore/FindIndexLoader.h"
#include "projects/DatasetSession.h"
#include "projects/FixedLayerNames.h"
#include "records/uExploreOverlay.h"
#include "common/ThreadPools.h"

#include <QReadLocker>

// Everything one recount produces. The job fills it through its own shared pointer and
// countFinished() reads it after the end, so the members behind result() never change during a
// run.
struct TFindExplorer::Counted {
    explore::SearchResult result;
    std::vector<explore::ProfileBin> profile;
    std::unique_ptr<gis::GisLayerVector> overlay;
    std::unique_ptr<gis::GisLayerVector> points;
    QSet<qint64> numbers;
    /// The finds' numbers in the result's order, each once, and the interventions holding them:
    /// the session's selection, made here rather than on the interface's thread.
    QList<qint64> findNumbers;
    QList<qint64> interventionNumbers;
    std::shared_ptr<std::vector<char>> gridMask;
};

TFindExplorer::TFindExplorer(DatasetSession &session, QObject *parent) : QObject(parent), m_session(session)
{
    connect(&session, &DatasetSession::opened, this, [this]() {
        if (m_active)
            load();
    });
    // Whatever runs belongs to the dataset that goes: stop it, and nothing of it arrives.
    connect(&session, &DatasetSession::closing, this, [this]() { drop(); });
    connect(&m_loadJob, &concurrency::Job::runningChanged, this, [this]() { Q_EMIT busyChanged(isLoading() || isCounting()); });
    connect(&m_countJob, &concurrency::Job::runningChanged, this, [this]() { Q_EMIT busyChanged(isLoading() || isCounting()); });
    connect(&m_loadJob, &concurrency::Job::finished, this, [this](const concurrency::Job::Outcome &outcome) {
        // Taken out before the outcome is looked at, so the holder is let go after a failed or
        // cancelled load as well.
        auto loaded = std::move(m_loaded);
        if (outcome.failed())
            Q_EMIT message(tr("The finds cannot be explored: %1").arg(outcome.error));
        if (!outcome.done() || !loaded || !*loaded)
            return;
        // The index is announced before the count starts, so listeners can fill their controls
        // from it before a result arrives.
        m_index = *loaded;
        Q_EMIT indexChanged();
        recount();
    });
    connect(&m_countJob, &concurrency::Job::finished, this, &TFindExplorer::countFinished);
}

TFindExplorer::~TFindExplorer()
{
    m_countJob.cancel();
    m_loadJob.cancel();
}

void TFindExplorer::activate()
{
    // Stays set when the dataset closes, which is why the next opening loads an index without
    // another call.
    m_active = true;
    if (!m_index && !m_loadJob.isRunning())
        load();
}

void TFindExplorer::load()
{
    if (!m_session.database().isOpen() || m_loadJob.isRunning())
        return;
    const QString copy = m_session.database().copyPath();
    // The map is read here, on the thread that owns it; the database on the job's own connection.
    const explore::MapFacts facts = explore::readMapFacts(m_session.map());
    {
        QReadLocker lock(&m_session.map().readLock());
        const auto *base = dynamic_cast<const gis::GisLayerVector *>(m_session.map().find(layernames::BaseMapping));
        m_base = base ? std::shared_ptr<const gis::GisLayerVector>(base->snapshot()) : nullptr;
    }
    // The outer pointer is a slot shared with the job, the inner one the index put into it. A
    // cancelled load leaves the inner one null, and the end handler then keeps m_index as it was.
    auto loaded = std::make_shared<std::shared_ptr<const explore::FindIndex>>();
    m_loaded = loaded;
    m_loadJob.start([copy, facts, loaded](concurrency::Job::Context &context) {
        *loaded = explore::loadFindIndex(copy, facts, [&context]() { context.throwIfCancelled(); });
    });
}

void TFindExplorer::setQuery(const explore::FindQuery &query)
{
    // An equal query is ignored only when the index is there and no recount runs or waits;
    // otherwise it goes on and is announced again.
    if (query == m_query && !m_pending && !m_countJob.isRunning() && m_index)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    recount();
}

void TFindExplorer::setShowPoints(bool show)
{
    if (show == m_showPoints)
        return;
    m_showPoints = show;
    recount();
}

QString TFindExplorer::setQueryText(const QString &text)
{
    const explore::ParsedQuery parsed = explore::parseQuery(text);
    if (!parsed.query)
        return parsed.error;
    setQuery(*parsed.query);
    return {};
}

void TFindExplorer::recount()
{
    if (!m_index)
        return;
    if (m_countJob.isRunning()) {
        // The newest query starts when the older run has stopped.
        m_pending = true;
        // The flag is set before the cancel, so the end of this run is recognised as outdated
        // whenever it arrives.
        m_countJob.cancel();
        return;
    }
    m_pending = false;
    m_counting = m_query;
    auto counted = std::make_shared<Counted>();
    m_counted = counted;
    // The job gets copies and shared pointers, not this object, so a later change of query, grid
    // or dataset cannot alter what a running count reads.
    const auto index = m_index;
    const auto base = m_base;
    const auto gridNumbers = m_gridNumbers;
    const explore::FindQuery query = m_query;
    const bool points = m_showPoints;
    m_countJob.start([index, base, gridNumbers, query, points, counted](concurrency::Job::Context &context) {
        const auto stop = [&context]() { context.throwIfCancelled(); };
        counted->result = explore::runQuery(*index, query, stop);
        counted->profile = explore::dateProfile(*index, counted->result.rows, stop);
        // A query that narrows nothing still has its count and profile, but leaves the layers, the
        // numbers, both selection lists and the grid mask empty.
        if (query.isEmpty())
            return;
        if (base)
            counted->overlay = TExploreOverlay::makeLayer(*base, counted->result.interventionCounts, stop);
        if (points)
            counted->points = TExploreOverlay::makePointLayer(*index, counted->result.rows, stop);
        counted->numbers.reserve(qsizetype(counted->result.rows.size()));
        counted->findNumbers.reserve(qsizetype(counted->result.rows.size()));
        for (std::uint32_t row : counted->result.rows) {
            const qint64 number = index->objectNumber[row];
            // The set grows only for a number not seen before: rows numbered 7, 7, 9 take its size
            // from 0 to 1, 1 and 2, and the list becomes 7, 9.
            const qsizetype before = counted->numbers.size();
            counted->numbers.insert(number);
            if (counted->numbers.size() != before)
                counted->findNumbers << number;
        }
        counted->interventionNumbers = explore::interventionsOf(counted->result);
        if (gridNumbers) {
            stop();
            // One flag per grid row, by position: grid numbers 5, 8, 9 with only find 8 in the
            // result give 0, 1, 0.
            counted->gridMask = std::make_shared<std::vector<char>>(gridNumbers->size(), 0);
            for (std::size_t raw = 0; raw < gridNumbers->size(); ++raw)
                (*counted->gridMask)[raw] = counted->numbers.contains((*gridNumbers)[raw]) ? 1 : 0;
        }
    });
}

void TFindExplorer::countFinished(const concurrency::Job::Outcome &outcome)
{
    auto counted = std::move(m_counted);
    // Tested before the outcome, so a run overtaken by a newer query neither reports its failure
    // nor shows its result.
    if (m_pending || !(m_counting == m_query)) {
        recount();
        return;
    }
    if (outcome.failed())
        Q_EMIT message(tr("The finds cannot be counted: %1").arg(outcome.error));
    if (!outcome.done() || !counted || !m_index)
        return;
    // The new result takes the place of the old, whose large parts are freed in the background.
    std::swap(m_result, counted->result);
    // Swapped rather than moved, so the old set goes into the holder and is freed with it on the
    // pool below.
    std::swap(m_numbers, counted->numbers);
    m_profile = std::move(counted->profile);
    m_overlayLayer = std::move(counted->overlay);
    m_pointLayer = std::move(counted->points);
    m_gridMask = std::move(counted->gridMask);
    SelectionModel &selection = m_session.selection();
    // The whole dataset is no choice: nothing narrowed selects nothing (the work made no
    // numbers then). The lists go over as they are; the old ones are freed in the background.
    counted->findNumbers = selection.setSelectedDistinct(SelectionModel::Kind::Find, std::move(counted->findNumbers));
    counted->interventionNumbers =
        selection.setSelectedDistinct(SelectionModel::Kind::Intervention, std::move(counted->interventionNumbers));
    concurrency::backgroundPool()->start([old = std::move(counted)]() mutable { old.reset(); });
    ++m_generation;
    Q_EMIT resultChanged();
}

void TFindExplorer::wait()
{
    m_loadJob.wait();
    // A loop, because the end of a cancelled run can start the count of the newest query, which
    // has to be waited for as well.
    while (m_countJob.isRunning())
        m_countJob.wait();
}

void TFindExplorer::drop()
{
    m_pending = false;
    m_countJob.cancel();
    m_loadJob.cancel();
    m_countJob.wait();
    m_loadJob.wait();
    m_counted.reset();
    m_loaded.reset();
    // The index is announced as gone only if there was one, while the emptied result is announced
    // in either case.
    const bool had = m_index != nullptr;
    m_index.reset();
    m_base.reset();
    m_overlayLayer.reset();
    m_pointLayer.reset();
    m_numbers.clear();
    m_gridNumbers.reset();
    m_gridMask.reset();
    m_result = {};
    m_profile.clear();
    m_query = {};
    if (had)
        Q_EMIT indexChanged();
    // Raised for a drop too, so work put off for the former result can tell that it is out of
    // date.
    ++m_generation;
    Q_EMIT resultChanged();
}
