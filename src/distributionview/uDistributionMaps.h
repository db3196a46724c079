#pragma once

// The "Distribution" command: its window, then a job that counts the chosen finds or samples
// into their units and makes the layer, which joins the map on top as an overlay (listed in the
// layer legend with its classes, printed and exported as any layer) and stays until removed.
// The records to map are the session's Find (or Sample) selection when it is not empty, else
// all of them. The records and their links are read once per dataset, on the job's own
// connection to the database's copy.

#include "distribution/DistributionMap.h"

#include "common/Job.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <memory>

class DatasetSession;
class QAction;
class QWidget;
#include "distributionview/ufrmDistribution.h"

namespace gis {
class GisLayer;
class GisViewport;
}

class TDistributionMaps : public QObject {
    Q_OBJECT
public:
    /// `view` gives the density surface its resolution (a screen pixel); `owner` owns the window.
    TDistributionMaps(DatasetSession &session, const gis::GisViewport &view, QWidget *owner);
    ~TDistributionMaps() override;

    QAction *aDistribution;

    /// Starts making the map `request` asks for, of the selected records (all when none is
    /// selected). Its query text captions the layer; when empty, the caption says how many were
    /// selected. The resolution of a density surface is the view's pixel. False when a map is
    /// being made already or no dataset is open.
    bool start(distribution::DistributionRequest request);
    /// The command with the records chosen by a query (the Explore panel's): its window, then a
    /// map of the selected finds captioned with `queryText`.
    void openFor(const QString &queryText);
    /// The job making a map (isRunning() tells whether one is).
    concurrency::Job &job() { return m_job; }
    /// The distribution window while it is open (for tests), else null.
    TfrmDistribution *window() const { return m_window; }

private:
    void aDistributionExecute();
    void execute(const QString &queryText);
    void updateActions();
    void finished(const concurrency::Job::Outcome &outcome);
    void forgetDataset();
    QString uniqueLayerName() const;

    DatasetSession &m_session;
    const gis::GisViewport &m_view;
    QWidget *m_owner;
    QPointer<TfrmDistribution> m_window;
    concurrency::Job m_job;
    distribution::DistributionRequest m_last;
    struct Run;
    std::shared_ptr<Run> m_run;
    /// The records read so far, by kind (read again after the dataset changes).
    std::shared_ptr<const distribution::RecordTable> m_records[2];
    /// The density surfaces on the map and their memory files, removed with their layer.
    QHash<const gis::GisLayer *, QString> m_memoryFiles;
    int m_made = 0;
    QMetaObject::Connection m_interruptWatch;
    bool m_discard = false; ///< the dataset is closing: a run's end is dropped
};
