/*
 * Drives a dataset check from the project file to the images and passes its problems to the
 * caller. run() reads the project first, since readMap() needs the layers and the tree, then reads
 * database and layer files side by side, and compares them only after both are done. Problems pass
 * through report() into a batch that flush() hands to the `found` hook.
 */
#include "checks/DatasetCheck.h"

#include "categories/uTreeFileReader.h"
#include "checks/CheckRun.h"
#include "common/Job.h"
#include "common/ThreadPools.h"
#include "common/uPathResolver.h"
#include "data/uAttributeDatabase.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace checks {
namespace {

constexpr std::size_t kBatchSize = 500;


} // namespace

CheckSource sourceOfProjectFile(const QString &projectFile)
{
    const QFileInfo info(projectFile);
    CheckSource source;
    source.root = info.absolutePath() + QLatin1Char('/');
    source.name = info.completeBaseName();
    source.projectFile = info.absoluteFilePath();
    // For /d/Site.ini this looks for /d/AttributeData/Site.mdb.
    source.databaseFile = paths::resolve(source.root, QStringLiteral("AttributeData/") + source.name + QStringLiteral(".mdb"));
    source.treeFile = paths::resolve(source.root, source.name + QStringLiteral(".dat"));
    return source;
}

qint64 runDatasetCheck(const CheckSource &source, const CheckHooks &hooks)
{
    CheckRun run(source, hooks);
    return run.run();
}

CheckProblems checkDataset(const CheckSource &source)
{
    CheckProblems all;
    CheckHooks hooks;
    hooks.found = [&all](CheckProblems &&batch) { std::move(batch.begin(), batch.end(), std::back_inserter(all)); };
    runDatasetCheck(source, hooks);
    std::stable_sort(all.begin(), all.end(),
                     [](const CheckProblem &a, const CheckProblem &b) { return kindOrder(a.kind) < kindOrder(b.kind); });
    return all;
}

qint64 CheckRun::run()
{
    step(QStringLiteral("Reading the project file"));
    readProject();

    step(QStringLiteral("Reading the attribute database and the map's layers"));
    // The layers' files are read beside the database.
    bool mapCancelled = false;
    // The task uses `this` and a local flag, so it has to end before run() does. A cancellation is
    // kept as the flag and thrown again on the checking thread after the join.
    QFuture<void> map = QtConcurrent::run(concurrency::immediatePool(), [this, &mapCancelled]() {
        try {
            readMap();
        } catch (const concurrency::JobCancelled &) {
            mapCancelled = true;
        }
    });
    // Covers the exits by exception: a database that fails to open must not unwind run() while the
    // task still uses its members.
    const auto joinMap = qScopeGuard([&map]() { map.waitForFinished(); });
    data::AttributeDatabase database;
    try {
        if (!m_source.databaseCopy.isEmpty())
            database.openCopy(m_source.databaseCopy);
        else
            database.openFile(m_source.databaseFile);
    } catch (const std::exception &error) {
        throw DatasetUnreadable(QStringLiteral("The attribute database of %1 cannot be read: %2").arg(m_source.name, errorMessage(error)));
    }
    readRecords(database);
    database.close();
    map.waitForFinished();
    // From here the task is over and its list can be read without a lock. Reporting again on this
    // thread counts and batches the problems.
    for (CheckProblem &p : m_mapProblems)
        report(p.kind, p.record, p.detail, p.target, p.targetNumber);
    m_mapProblems.clear();
    if (mapCancelled)
        throw concurrency::JobCancelled();

    step(QStringLiteral("Checking the records"));
    checkRecords();

    step(QStringLiteral("Checking the map's layers"));
    checkPlan();

    step(QStringLiteral("Checking the category tree"));
    checkCategoryTree();

    step(QStringLiteral("Checking the images"));
    checkImages();
    flush();
    return m_count;
}

void CheckRun::report(const QString &kind, const QString &record, const QString &detail, Target target, qint64 targetNumber)
{
    // The thread decides the list, so m_batch, m_count and the `found` hook stay with the checking
    // thread and need no lock.
    if (std::this_thread::get_id() != m_checkingThread) {
        m_mapProblems.push_back({kind, record, detail, target, targetNumber});
        return;
    }
    m_batch.push_back({kind, record, detail, target, targetNumber});
    ++m_count;
    if (m_batch.size() >= kBatchSize)
        flush();
}

void CheckRun::flush()
{
    if (m_batch.empty())
        return;
    // The member is emptied before the hook runs. Without a hook the problems are dropped, though
    // m_count keeps them.
    CheckProblems batch;
    batch.swap(m_batch);
    if (m_hooks.found)
        m_hooks.found(std::move(batch));
}

void CheckRun::step(const QString &text)
{
    // Problems of the step before are handed over even when the check is cancelled here.
    flush();
    throwIfCancelled();
    if (m_hooks.progress)
        m_hooks.progress(text, m_step, kSteps);
    // Raised after the progress call, so the first step is shown as 0 of 6.
    ++m_step;
}

void CheckRun::throwIfCancelled() const
{
    // readMap() gets here on its own thread, so the hook must bear calls from there.
    if (m_hooks.cancelled && m_hooks.cancelled())
        throw concurrency::JobCancelled();
}

qint64 CheckRun::interventionOf(qint64 context) const
{
    const auto found = m_fillOf.find(context);
    return found == m_fillOf.end() ? 0 : found->second;
}

} // namespace checks
