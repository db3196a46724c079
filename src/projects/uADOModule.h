#pragma once

// The program's one gateway to the attribute database of the open dataset: the connection
// (the dataset session's), the queries more than one window shares, the stored database
// version, and the map highlight that turns a record number into highlighted shapes on the
// map's "Highlighted" layer (and, for locating, zooms the viewer to them).

#include "data/uAttributeDatabase.h"
#include "engine/GisTypes.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class DatasetSession;

namespace gis {
class GisLayerVector;
class GisMap;
class GisViewport;
} // namespace gis

/// A field of a query as the grids show it: its name, kind and size, its column title and width.
struct TPersistentField {
    QString name;
    data::FieldType type;
    int size = 0;      ///< characters of a text field, 0 otherwise
    QString label;     ///< empty: the field name
    int width = 0;     ///< characters; 0: the default width
};

/// One line of a number search: the kind of record and the number to locate it by (none when
/// the record's context fills no intervention: such a line cannot be located).
struct TSearchResult {
    QString kind;
    std::optional<int> locateNo;
    bool operator==(const TSearchResult &) const = default;
};

class TADOModule : public QObject {
    Q_OBJECT
public:
    /// Reads the version of each dataset `session` opens; `session` must outlive the module.
    explicit TADOModule(DatasetSession &session, QObject *parent = nullptr);
    ~TADOModule() override;

    /// Closes an open connection and opens the database of the dataset in `datasetRoot`:
    /// "AttributeData", a separator, `projectName` and ".mdb". Throws data::DataError.
    void ConnectDatabase(const QString &datasetRoot, const QString &projectName, const data::ImportProgress &progress = {});

    /// Reads the version table; the last row wins. A database without the table is version 1;
    /// one that refuses access is 0. Any other failure stores -1 and returns the error's code.
    /// An empty table leaves the stored version as it was.
    int ReadDatabaseVersion();

    /// The session whose database this module reads; its message() is the channel every
    /// record window tells the user through.
    DatasetSession &session() const { return m_session; }

    /// The stored version (0 until one was read).
    int version() const { return m_version; }
    data::AttributeDatabase &connection();
    const data::AttributeDatabase &connection() const;

    // -- shared queries (texts set; the windows that use them open and close them) ----------
    data::DataQuery ADOQuery1;               ///< text given by the feature record window
    data::DataQuery ADOGetImages;            ///< text given by the image viewer
    data::DataQuery ADOAllFinds;             ///< every find, by deposit
    data::DataQuery ADOAllSamples;           ///< every sample with its results
    data::DataQuery ADOSectionInterventions; ///< parameter aSection
    data::DataQuery ADOEnableImages;         ///< parameter Feature
    data::DataQuery ADOSearch;               ///< parameters aSearchTerm1 to aSearchTerm6
    data::DataQuery ADOSGInterventions;      ///< parameter aSGDeposit
    static const QString &versionSql();

    /// The fields of ADOAllFinds and ADOAllSamples in grid column order, with titles and widths.
    static const std::vector<TPersistentField> &allFindsFields();
    static const std::vector<TPersistentField> &allSamplesFields();
    /// Opens ADOAllFinds / ADOAllSamples (unless open) and gives its fields their titles and widths.
    /// With `inBlocks` the rows arrive in blocks while the program runs (the browsers).
    data::Recordset &openAllFinds(bool inBlocks = false);
    data::Recordset &openAllSamples(bool inBlocks = false);
    /// Gives the fields of `rows` named in `fields` their titles and widths.
    static void applyFields(data::Recordset &rows, const std::vector<TPersistentField> &fields);

    /// What a grid shows of a memo: its first 30 characters and ".... Double-click to read
    /// more" when it has 30 or more, the text itself when shorter.
    static QString MemoPreview(const QString &memo);

    /// The records that carry `number`, one line per kind and number to locate, in the
    /// database's order; the single line ("No match found", 0) when none does.
    std::vector<TSearchResult> SearchNumber(int number);

    // -- map highlight ----------------------------------------------------------------------
    /// The view that locating zooms (the viewer's); null: locating highlights without zooming.
    void setViewport(gis::GisViewport *viewport) { m_viewport = viewport; }
    static const QString &highlightLayerName();

    /// Copies the shapes of layer `layerName` that satisfy `where` to the highlight layer
    /// (made when missing), drawn red. With `zoom`, the view shows twice their joint extent,
    /// centred on it. True when at least one shape was highlighted.
    bool HighlightShapes(const QString &where, const QString &layerName, bool zoom);
    /// Highlight and zoom to a feature, an intervention, or the interventions a stratigraphic
    /// group's contexts fill. False for a number below 1 or when no shape matches.
    bool LocateFeature(int feature);
    bool LocateIntervention(int intervention);
    bool LocateSGDeposit(int group);
    /// Replace the highlight by an intervention, or by the interventions a section drawing
    /// shows, without zooming. Nothing for a number below 1.
    void MarkIntervention(int intervention);
    void MarkSectionInterventions(int section);
    /// Takes the highlight layer off the map.
    void ClearHighlight();

private:
    gis::GisMap &map();
    gis::GisLayerVector *highlightLayer();
    /// The numbers of field `field` of the rows `query` gives with `parameter` := `value`.
    QStringList numbersOf(data::DataQuery &query, const QString &parameter, int value, const QString &field);

    DatasetSession &m_session;
    gis::GisViewport *m_viewport = nullptr;
    int m_version = 0;
};
