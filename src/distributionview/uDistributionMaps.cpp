#include "distributionview/uDistributionMaps.h"

#include "distributionview/ufrmDistribution.h"

#include "common/ErrorMessage.h"
#include "engine/GisLayerPixel.h"
#include "engine/GisMap.h"
#include "engine/GisViewport.h"
#include "projects/DatasetSession.h"
#include "projects/FixedLayerNames.h"
#include "uikit/ActionSpec.h"

#include <cpl_vsi.h>

#include <QAction>
#include <QReadLocker>

#include <atomic>
#include <QWidget>

using namespace distribution;

/// What one run reads and makes, shared by the job's work and its end.
struct TDistributionMaps::Run {
    DistributionRequest request;
    QList<qint64> selection;
    QString copyPath;
    QString layerName;
    QString memoryPath;
    const gis::GisMap *map = nullptr;
    std::shared_ptr<const RecordTable> records; ///< given when read before, else read by the work
    std::unique_ptr<gis::GisLayer> layer;
    QString report;
    bool complete = false;               ///< every record counted, every unit drawn, no Null
    std::atomic<bool> interrupted{false}; ///< the map is about to change: the work lets go of it
};

namespace {

/// A layer of the map for the work to read while it holds the map's read lock (not owned).
std::shared_ptr<const gis::GisLayerVector> borrowed(const gis::GisMap &map, const QString &name)
{
    const auto *layer = dynamic_cast<const gis::GisLayerVector *>(map.find(name));
    return layer ? std::shared_ptr<const gis::GisLayerVector>(layer, [](const gis::GisLayerVector *) {}) : nullptr;
}

int kindIndex(RecordKind kind) { return kind == RecordKind::Find ? 0 : 1; }

/// Which layers the units came from and the revision of their shapes and attributes.
struct LayerState {
    const void *features = nullptr;
    std::uint64_t featuresRevision = 0;
    const void *interventions = nullptr;
    std::uint64_t interventionsRevision = 0;
    bool operator==(const LayerState &) const = default;
};

LayerState stateOf(const UnitGeometry &g)
{
    return {g.features.get(), g.features ? g.features->dataRevision() : 0, g.interventions.get(),
            g.interventions ? g.interventions->dataRevision() : 0};
}

/// The units' layers changed while the work had let go of the map: it counts again.
struct UnitsChanged {};

} // namespace

TDistributionMaps::TDistributionMaps(DatasetSession &session, const gis::GisViewport &view, QWidget *owner)
    : QObject(owner), m_session(session), m_view(view), m_owner(owner)
{
    aDistribution = createAction({"aDistribution", "Distribution",
                                  "Map how many finds or samples each feature, intervention or square holds"},
                                 this);
    connect(aDistribution, &QAction::triggered, this, &TDistributionMaps::aDistributionExecute);
    connect(&m_job, &concurrency::Job::finished, this, &TDistributionMaps::finished);
    connect(&m_job, &concurrency::Job::runningChanged, this, &TDistributionMaps::updateActions);
    connect(&m_session, &DatasetSession::opened, this, &TDistributionMaps::updateActions);
    connect(&m_session, &DatasetSession::closing, this, &TDistributionMaps::forgetDataset);
    connect(&m_session, &DatasetSession::closed, this, &TDistributionMaps::updateActions);
    connect(&m_session.modalState(), &ModalState::changed, this, &TDistributionMaps::updateActions);
    gis::GisMap &map = m_session.map();
    connect(&map, &gis::GisMap::layerRemoved, this, [this](gis::GisLayer *layer, int) {
        const auto file = m_memoryFiles.constFind(layer);
        if (file == m_memoryFiles.constEnd())
            return;
        VSIUnlink(file->toUtf8().constData());
        m_memoryFiles.erase(file);
    });
    connect(&map, &gis::GisMap::reset, this, [this]() {
        for (const QString &file : std::as_const(m_memoryFiles))
            VSIUnlink(file.toUtf8().constData());
        m_memoryFiles.clear();
    });
    updateActions();
}

TDistributionMaps::~TDistributionMaps()
{
    m_job.cancel();
    m_job.wait();
}

void TDistributionMaps::updateActions()
{
    aDistribution->setEnabled(m_session.isOpen() && m_session.modalState().allowsCommands() && !m_job.isRunning());
}

void TDistributionMaps::forgetDataset()
{
    // A run that ends now, done or not, made its map for the dataset that is closing.
    m_discard = true;
    m_job.cancel();
    m_job.wait();
    m_discard = false;
    m_records[0].reset();
    m_records[1].reset();
}

void TDistributionMaps::aDistributionExecute()
{
    execute({});
}

void TDistributionMaps::openFor(const QString &queryText)
{
    if (m_job.isRunning()) {
        m_session.tell(QStringLiteral("A distribution map is being made already: try again when it is done."), true);
        return;
    }
    execute(queryText);
}

void TDistributionMaps::execute(const QString &queryText)
{
    if (m_window || !aDistribution->isEnabled())
        return;
    const QList<qint64> &finds = m_session.selection().selected(SelectionModel::Kind::Find);
    const QList<qint64> &samples = m_session.selection().selected(SelectionModel::Kind::Sample);
    QStringList chosen;
    chosen << (finds.isEmpty() ? QStringLiteral("Finds: all of them") : QStringLiteral("Finds: the %1 selected").arg(finds.size()));
    chosen << (samples.isEmpty() ? QStringLiteral("Samples: all of them") : QStringLiteral("Samples: the %1 selected").arg(samples.size()));
    TfrmDistribution window(m_last, chosen.join(QLatin1Char('\n')), m_owner);
    m_window = &window;
    const bool accepted = window.exec() == QDialog::Accepted;
    m_window = nullptr;
    if (!accepted)
        return;
    m_last = window.request();
    // The query chose finds; samples chosen in the window are captioned as selected ones.
    DistributionRequest request = m_last;
    if (request.records == RecordKind::Find)
        request.queryText = queryText;
    start(request);
}

QString TDistributionMaps::uniqueLayerName() const
{
    for (int n = m_made + 1;; ++n) {
        const QString name = QStringLiteral("Distribution %1").arg(n);
        if (!m_session.map().find(name))
            return name;
    }
}

bool TDistributionMaps::start(DistributionRequest request)
{
    if (m_job.isRunning() || !m_session.isOpen())
        return false;
    const SelectionModel::Kind kind = request.records == RecordKind::Find ? SelectionModel::Kind::Find : SelectionModel::Kind::Sample;
    auto run = std::make_shared<Run>();
    run->selection = m_session.selection().selected(kind);
    // The layer is captioned with the query that chose the records when the caller gives it
    // (the Explore panel), else with how many were selected.
    if (request.queryText.trimmed().isEmpty() && !run->selection.isEmpty())
        request.queryText = QStringLiteral("%1 selected %2").arg(run->selection.size()).arg(recordWord(request.records, run->selection.size() != 1));
    request.epsg = m_session.map().epsg() > 0 ? m_session.map().epsg() : kBritishNationalGrid;
    request.densityCell = m_view.zoom() > 0 ? 1.0 / m_view.zoom() : 1.0;
    run->request = request;
    run->copyPath = m_session.database().copyPath();
    run->layerName = uniqueLayerName();
    run->memoryPath = QStringLiteral("/vsimem/delvescope_distribution_%1_%2.tif").arg(quintptr(this)).arg(++m_made);
    run->map = &m_session.map();
    run->records = m_records[kindIndex(request.records)];
    if (run->copyPath.isEmpty() && !run->records) {
        m_session.tell(QStringLiteral("The dataset's attribute database is not open: there are no finds or samples to map."), true);
        return false;
    }
    m_run = run;
    m_interruptWatch = connect(&m_session.map(), &gis::GisMap::drawingInterrupted, this, [run]() { run->interrupted = true; },
                               Qt::DirectConnection);
    m_session.modalState().jobStarted();
    return m_job.start([run](concurrency::Job::Context &context) {
        const auto cancelled = [&context]() { return context.cancelled(); };
        if (!run->records) {
            context.progress(QStringLiteral("Reading the %1").arg(recordWord(run->request.records)));
            data::AttributeDatabase own;
            own.openCopy(run->copyPath);
            run->records = std::make_shared<const RecordTable>(readRecords(own, run->request.records, cancelled));
        }
        context.throwIfCancelled();
        int missing = 0;
        const RecordTable chosen = selectRecords(*run->records, run->selection, &missing);
        context.progress(QStringLiteral("Counting the %1").arg(recordWord(run->request.records)));
        // The units' shapes are read where they are, under the map's read lock. Whoever wants to
        // change the map meanwhile (drawingInterrupted) has it at once: the work lets go, waits,
        // and goes on where it was when the units' layers are still as they were (a layer shown,
        // hidden or recoloured changes nothing counted), else counts again from the start.
        for (;;) {
            QReadLocker reading(&run->map->readLock());
            UnitGeometry geometry;
            geometry.features = borrowed(*run->map, layernames::Features);
            geometry.interventions = borrowed(*run->map, layernames::BaseMapping);
            const LayerState state = stateOf(geometry);
            const auto yieldOrStop = [&]() {
                if (context.cancelled())
                    return true;
                if (!run->interrupted.load())
                    return false;
                run->interrupted = false;
                reading.unlock();
                reading.relock();
                if (context.cancelled())
                    return true;
                if (!(stateOf(UnitGeometry{borrowed(*run->map, layernames::Features),
                                           borrowed(*run->map, layernames::BaseMapping)}) == state))
                    throw UnitsChanged();
                return false;
            };
            try {
                DistributionSummary summary = countUnits(run->request, chosen, geometry, yieldOrStop);
                context.throwIfCancelled();
                // The classes need no layer: the map is free meanwhile.
                run->interrupted = false;
                reading.unlock();
                classifyUnits(run->request, summary);
                reading.relock();
                if (!(stateOf(UnitGeometry{borrowed(*run->map, layernames::Features),
                                           borrowed(*run->map, layernames::BaseMapping)}) == state))
                    throw UnitsChanged();
                summary.missingSelected = missing;
                if (run->request.style == MapStyle::Density) {
                    reading.unlock();
                    run->layer = buildDensityLayer(run->request, summary, run->memoryPath, run->layerName);
                } else {
                    if (summary.units.empty() && !(run->request.showEmpty && summary.emptyUnits > 0))
                        throw ProgramError(QStringLiteral("None of the %1 belongs to a %2 on the map: there is nothing to draw.")
                                               .arg(recordWord(run->request.records), unitWord(run->request, false)));
                    run->layer = buildLayer(run->request, summary, geometry, run->layerName, yieldOrStop);
                    context.throwIfCancelled();
                }
                run->report = summary.report(run->request);
                run->complete = summary.recordsWithoutUnit == 0 && summary.unitsWithoutGeometry == 0 && summary.nullValues == 0 &&
                                summary.missingSelected == 0;
            } catch (const UnitsChanged &) {
                continue;
            }
            break;
        }
    });
}

void TDistributionMaps::finished(const concurrency::Job::Outcome &outcome)
{
    m_session.modalState().jobEnded();
    disconnect(m_interruptWatch);
    const std::shared_ptr<Run> run = std::move(m_run);
    if (!run)
        return;
    if (run->records && m_session.isOpen() && !m_discard)
        m_records[kindIndex(run->request.records)] = run->records;
    if (outcome.cancelled() || m_discard) {
        VSIUnlink(run->memoryPath.toUtf8().constData());
        return;
    }
    if (outcome.failed()) {
        VSIUnlink(run->memoryPath.toUtf8().constData());
        m_session.tell(QStringLiteral("The distribution map could not be made: %1").arg(outcome.error), true);
        return;
    }
    const bool density = run->request.style == MapStyle::Density;
    try {
        // On top of every layer, drawn apart: a new distribution draws no other layer again.
        run->layer->setOverlay(true);
        gis::GisLayer *added = m_session.map().add(std::move(run->layer));
        if (density)
            m_memoryFiles.insert(added, run->memoryPath);
    } catch (const std::exception &error) {
        VSIUnlink(run->memoryPath.toUtf8().constData());
        m_session.tell(QStringLiteral("The distribution map could not be shown: %1").arg(errorMessage(error)), true);
        return;
    }
    // The legend shows what was counted; the user hears of what was not.
    if (!run->complete)
        m_session.tell(run->report, false);
}
