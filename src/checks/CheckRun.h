#pragma once

// The state of one check while it runs: the facts read so far, shared between the record,
// map and image checks, and the batch of problems not yet handed over. Private to the checks.

#include "checks/CheckKinds.h"
#include "checks/DatasetCheck.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace data {
class AttributeDatabase;
}

namespace checks {

/// A picture the database lists: its number, the intervention it is linked to and, for
/// databases that file pictures by site, the intervention's site code.
struct ListedImage {
    double number = 0;
    qint64 intervention = 0;
    QString siteCode;
};

/// A layer of the project file: its name and where its file is (empty when no file of the
/// written path exists).
struct ProjectLayer {
    QString name;
    QString written;
    QString file;
};

class CheckRun {
public:
    /// The steps a check reports its progress in.
    static constexpr int kSteps = 6;

    CheckRun(const CheckSource &source, const CheckHooks &hooks) : m_source(source), m_hooks(hooks) {}

    qint64 run();

private:
    // -- steps (RecordChecks.cpp) -------------------------------------------------------
    void readRecords(const data::AttributeDatabase &database);
    void checkRecords();
    // -- steps (MapChecks.cpp) ----------------------------------------------------------
    void readProject();
    /// Reads the layers' files (on a thread of its own, beside readRecords()).
    void readMap();
    void checkPlan();
    void checkCategoryTree();
    // -- steps (ImageChecks.cpp) --------------------------------------------------------
    void checkImages();

    /// Reports one problem.
    void report(const QString &kind, const QString &record, const QString &detail, Target target = Target::None,
                qint64 targetNumber = 0);
    /// Hands over the problems not yet handed over.
    void flush();
    void step(const QString &text);
    void throwIfCancelled() const;
    /// The intervention a context fills, 0 when it is unknown.
    qint64 interventionOf(qint64 context) const;
    /// The values of `fields` of every shape of the vector file `file`, shape by shape (one
    /// text per field; an empty text for a field the file lacks). False, after a problem
    /// about `layer`, when the file cannot be read.
    bool readShapes(const QString &layer, const QString &file, const QStringList &fields,
                    const std::function<void(const QStringList &values)> &shape, QStringList *missingFields = nullptr);

    const CheckSource &m_source;
    const CheckHooks &m_hooks;
    CheckProblems m_batch;
    qint64 m_count = 0;
    int m_step = 0;

    // Facts of the database (a flag says whether its table was read).
    int m_version = 1;
    bool m_featuresRead = false, m_groupsRead = false, m_contextsRead = false;
    std::vector<qint64> m_featureList;
    std::unordered_set<qint64> m_features;
    struct Group { qint64 number; qint64 feature; std::optional<qint64> rank; };
    std::vector<Group> m_groupList;
    std::unordered_set<qint64> m_groups;
    struct Context { qint64 number; std::optional<qint64> group; std::optional<qint64> fillOf; };
    std::vector<Context> m_contextList;
    std::unordered_map<qint64, qint64> m_fillOf;
    std::unordered_map<qint64, qint64> m_groupOf;   ///< context -> its group
    std::unordered_map<qint64, qint64> m_featureOf; ///< group -> its feature
    std::vector<qint64> m_interventionList; ///< in the database's order, each once
    std::unordered_set<qint64> m_interventions;
    struct Numbered { qint64 number; std::optional<qint64> context; QString date; };
    std::vector<Numbered> m_finds;
    std::vector<Numbered> m_samples;
    bool m_findsRead = false, m_samplesRead = false, m_datesRead = false;
    struct DateTerm { QString term; std::optional<qint64> lower, upper; };
    std::vector<DateTerm> m_dates;
    std::vector<ListedImage> m_photos, m_sections;
    bool m_photosRead = false, m_sectionsRead = false;

    // Facts of the map and the category tree.
    std::vector<TMyRec> m_tree;
    bool m_treeRead = false;
    std::vector<ProjectLayer> m_layers;
    QHash<QString, QSet<QString>> m_layerValues; ///< "file\nfield" -> values its shapes carry
    QHash<QString, QString> m_treeLayers;        ///< a tree node's layer reference -> its file (empty: none)
    QSet<QString> m_readFiles;                   ///< files whose shapes were read
    QSet<QString> m_missingFields;               ///< "file\nfield" of fields a file lacks
    std::vector<QString> m_featureShapes;        ///< the Feature of every shape of "Features"
    std::vector<QString> m_interventionShapes;   ///< the Context_ID of every shape of the base mapping
    bool m_featuresReadable = false, m_baseReadable = false;

    // Problems found by readMap() on its own thread, reported when it is joined.
    std::thread::id m_checkingThread = std::this_thread::get_id();
    CheckProblems m_mapProblems;
};

} // namespace checks
