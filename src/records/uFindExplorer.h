#pragma once

// The explore panel's model on the open dataset: the finds index (built by a job when the
// panel first asks for it, dropped when the dataset closes), the current query, and its result
// and date profile, recounted by a job after every change. A change while a recount runs
// cancels it and starts the newest query when it has stopped, so only the latest query's result
// ever arrives. The result becomes the session's selection: its finds the Find selection, their
// interventions the Intervention selection.

#include "common/Job.h"
#include "engine/GisLayerVector.h"
#include "explore/DateProfile.h"
#include "explore/FindSearch.h"

#include <QObject>
#include <QSet>

#include <memory>
#include <optional>

class DatasetSession;

class TFindExplorer : public QObject {
    Q_OBJECT
public:
    explicit TFindExplorer(DatasetSession &session, QObject *parent = nullptr);
    ~TFindExplorer() override;

    /// Builds the index of the open dataset unless it is built or being built; again after
    /// every opening while active. Nothing happens without an open dataset.
    void activate();
    bool isActive() const { return m_active; }
    /// The index; null until it is built and after the dataset closed.
    const explore::FindIndex *index() const { return m_index.get(); }
    std::shared_ptr<const explore::FindIndex> sharedIndex() const { return m_index; }

    const explore::FindQuery &query() const { return m_query; }
    /// Replaces the query and recounts (at once when the index is there, else when it is).
    void setQuery(const explore::FindQuery &query);
    /// Reads a query text; an empty or malformed text leaves the query and tells why.
    /// Returns the message, empty when the text was taken.
    QString setQueryText(const QString &text);

    /// The latest result (of query() once isCounting() is false) and its date profile.
    const explore::SearchResult &result() const { return m_result; }
    const std::vector<explore::ProfileBin> &profile() const { return m_profile; }
    /// The map overlay of the latest result (made with it on the recount's thread from a copy of
    /// the base mapping taken when the index was built); null once taken, for a query that
    /// narrows nothing, or without base mapping.
    std::unique_ptr<gis::GisLayerVector> takeOverlayLayer() { return std::move(m_overlayLayer); }
    /// Whether the recount also makes the points of the finds with coordinates (takePointLayer());
    /// a change recounts.
    void setShowPoints(bool show);
    bool showsPoints() const { return m_showPoints; }
    std::unique_ptr<gis::GisLayerVector> takePointLayer() { return std::move(m_pointLayer); }
    /// The finds of the latest result as a set of object numbers (made on the recount's thread).
    const QSet<qint64> &resultNumbers() const { return m_numbers; }
    /// The object numbers of a grid's rows in the order they arrived: from the next recount on,
    /// gridMask() flags the rows of the result among them.
    void setGridNumbers(std::shared_ptr<const std::vector<qint64>> numbers) { m_gridNumbers = std::move(numbers); }
    bool hasGridNumbers() const { return m_gridNumbers != nullptr; }
    /// Per grid row (in setGridNumbers()'s order), whether it is one of the latest result's
    /// finds; null before setGridNumbers() or for a query that narrows nothing.
    std::shared_ptr<const std::vector<char>> gridMask() const { return m_gridMask; }
    /// Counts the results that arrived (and the drops), so that work put off to the next turn
    /// of the event loop can tell whether it still shows the latest.
    std::uint64_t resultGeneration() const { return m_generation; }
    bool isLoading() const { return m_loadJob.isRunning(); }
    bool isCounting() const { return m_countJob.isRunning() || m_pending; }
    /// Waits for the work under way and delivers its end (tests; the dataset closing).
    void wait();

Q_SIGNALS:
    /// The index was built, or dropped with the dataset.
    void indexChanged();
    /// query() changed (the result follows with resultChanged()).
    void queryChanged();
    /// A recount arrived: result() and profile() are those of query().
    void resultChanged();
    /// Busy or not (loading or counting).
    void busyChanged(bool busy);
    /// Something could not be done, in the user's words.
    void message(const QString &text);

private:
    void load();
    void recount();
    void countFinished(const concurrency::Job::Outcome &outcome);
    void drop();

    DatasetSession &m_session;
    bool m_active = false;
    std::shared_ptr<const explore::FindIndex> m_index;
    explore::FindQuery m_query;
    explore::SearchResult m_result;
    std::vector<explore::ProfileBin> m_profile;
    std::unique_ptr<gis::GisLayerVector> m_overlayLayer;
    std::unique_ptr<gis::GisLayerVector> m_pointLayer;
    bool m_showPoints = false;
    std::uint64_t m_generation = 0;
    QSet<qint64> m_numbers;
    std::shared_ptr<const std::vector<qint64>> m_gridNumbers;
    std::shared_ptr<const std::vector<char>> m_gridMask;
    std::shared_ptr<const gis::GisLayerVector> m_base;
    /// The query of the running recount, and whether a newer one waits for it to stop.
    explore::FindQuery m_counting;
    bool m_pending = false;
    struct Counted;
    std::shared_ptr<Counted> m_counted;
    std::shared_ptr<std::shared_ptr<const explore::FindIndex>> m_loaded;
    concurrency::Job m_loadJob;
    concurrency::Job m_countJob;
};
