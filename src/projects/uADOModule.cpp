/*
 * Runs the shared queries on the session's database and turns record numbers into red copies of
 * map shapes. A number becomes a condition on a layer's field, directly or through numbersOf(),
 * which asks the database for the interventions behind a group or section; HighlightShapes() then
 * copies the matching shapes to the highlight layer. The Locate methods add to what is highlighted
 * and zoom, while the Mark methods clear first and leave the view alone. The session's signals
 * drive the rest: the version is read on opening, the queries are closed before the database goes,
 * and the version is reset afterwards.
 */
#include "projects/uADOModule.h"

#include "data/uConnectionString.h"
#include "data/uMemoPreview.h"
#include "engine/GisLayerVector.h"
#include "engine/GisMap.h"
#include "engine/GisQueryText.h"
#include "engine/GisViewport.h"
#include "projects/DatasetSession.h"
#include "projects/FixedLayerNames.h"

#include <memory>

namespace {

using data::FieldType;

/// The layer named `name` as the display controller finds one: by its name exactly, then by
/// its file name; null when the map holds no such layer.
gis::GisLayer *findLayer(const gis::GisMap &map, const QString &name)
{
    // The whole map is tried by name before any file name is, so a layer whose name matches
    // exactly wins even when another layer with that file name comes earlier. The map keeps
    // ownership of the layer returned.
    for (const auto &layer : map.layers()) {
        if (layer->name() == name)
            return layer.get();
    }
    return map.findByFileName(name);
}

constexpr gis::GisColor kHighlightFill = 0x0000FF;    // red (0x00BBGGRR)
constexpr gis::GisColor kHighlightOutline = 0x6B3CC4; // RGB 196, 60, 107

} // namespace

// The queries are declared before m_session and are therefore built before it, so they must take
// the database from the parameter; m_session is not yet bound at that point. The constructor sets
// texts only and opens no query.
TADOModule::TADOModule(DatasetSession &session, QObject *parent)
    : QObject(parent),
      ADOQuery1(session.database()),
      ADOGetImages(session.database()),
      ADOAllFinds(session.database()),
      ADOAllSamples(session.database()),
      ADOSectionInterventions(session.database()),
      ADOEnableImages(session.database()),
      ADOSearch(session.database()),
      ADOSGInterventions(session.database()),
      m_session(session)
{
    ADOAllFinds.setSqlLines({
        QStringLiteral("SELECT FindsSummaries.*"),
        QStringLiteral("FROM FindsSummaries"),
        QStringLiteral("ORDER BY FindsSummaries.Deposit;"),
    });
    // The left join keeps samples that have no result, with the two result columns null. A sample
    // with three results comes as three rows, so a sample number does not identify a row here.
    ADOAllSamples.setSqlLines({
        QStringLiteral("SELECT RegisteredSamples.[Sample Number], RegisteredSamples.[Parent Sample], RegisteredSamples.[Context Number], "
                       "RegisteredSamples.[Sample Type], RegisteredSamples.[Sample Collected for], RegisteredSamples.[Reason Collected], "
                       "SampleResults.EcofactResult, SampleResults.ResultQuantity"),
        QStringLiteral("FROM RegisteredSamples "),
        QStringLiteral("LEFT JOIN SampleResults "),
        QStringLiteral("ON RegisteredSamples.[Sample Number] = SampleResults.[Sample Number];"),
    });
    // The parameter names in these texts must match the strings that numbersOf() and
    // SearchNumber() are given; aSection here is set by MarkSectionInterventions().
    ADOSectionInterventions.setSqlLines({
        QStringLiteral("SELECT ContextSections.[Section Number], ContextSections.Intervention"),
        QStringLiteral("FROM ContextSections"),
        QStringLiteral("WHERE (((ContextSections.[Section Number])=:aSection));"),
    });
    ADOEnableImages.setSqlLines({
        QStringLiteral("SELECT Features.Feature, Features.HasPhotos, Features.HasSections, Features.HasPlans"),
        QStringLiteral("FROM Features"),
        QStringLiteral("WHERE (((Features.Feature)=:Feature));"),
    });
    ADOSGInterventions.setSqlLines({
        QStringLiteral("SELECT ContextData.[Fill of], ContextData.[SG Number]"),
        QStringLiteral("FROM ContextData"),
        QStringLiteral("WHERE (((ContextData.[SG Number])= :aSGDeposit));"),
    });
    // One SELECT for each kind of record, each with its own parameter, all set to the same number.
    // A UNION takes its column names from the first SELECT, so the column is LocateNo for all rows
    // whatever alias a later part uses, and it drops identical rows. A context whose number equals
    // its own [Fill of] is left out of the deposits and appears as an intervention only.
    ADOSearch.setSqlLines({
        QStringLiteral("SELECT Features.Feature AS SearchTerm, Features.Feature AS LocateNo, \"Feature\" AS Status"),
        QStringLiteral("FROM Features"),
        QStringLiteral("WHERE (((Features.Feature)=:aSearchTerm1));"),
        QString(),
        QStringLiteral("UNION SELECT ContextData.[Context Number] AS SearchTerm, ContextData.[Fill of] AS LocateNo, \"Deposit\" AS Status"),
        QStringLiteral("FROM ContextData"),
        QStringLiteral("WHERE (((ContextData.[Context Number])=:aSearchTerm2 And (ContextData.[Context Number])<>[Fill of]));"),
        QString(),
        QStringLiteral("UNION SELECT DISTINCT ContextData.[Fill of] AS SearchTerm, ContextData.[Fill of] AS LocateNo, \"Intervention\" AS Status"),
        QStringLiteral("FROM ContextData"),
        QStringLiteral("WHERE (((ContextData.[Fill of])=:aSearchTerm3));"),
        QString(),
        QStringLiteral("UNION SELECT StratigraphicGroups.[SG Number] AS SearchTerm, StratigraphicGroups.[SG Number] AS LocateOn, "
                       "\"Stratigraphic Group Deposit\" AS Status"),
        QStringLiteral("FROM StratigraphicGroups"),
        QStringLiteral("WHERE (((StratigraphicGroups.[SG Number])=:aSearchTerm4 And (StratigraphicGroups.[SG Number])<>[Feature]));"),
        QString(),
        QStringLiteral("UNION SELECT FindsSummaries.[Object Number] AS SearchTerm, ContextData.[Fill of] AS LocateNO, \"Object\" AS Status"),
        QStringLiteral("FROM FindsSummaries INNER JOIN ContextData ON FindsSummaries.Deposit = ContextData.[Context Number]"),
        QStringLiteral("WHERE (((FindsSummaries.[Object Number])=:aSearchTerm5));"),
        QString(),
        QStringLiteral("UNION SELECT RegisteredSamples.[Sample Number] AS SearchTerm, ContextData.[Fill of] AS LocateNo, \"Sample\" AS Status"),
        QStringLiteral("FROM RegisteredSamples INNER JOIN ContextData ON RegisteredSamples.[Context Number] = ContextData.[Context Number]"),
        QStringLiteral("WHERE (((RegisteredSamples.[Sample Number])=:aSearchTerm6));"),
    });

    // With this module as context object, the connections end when the module is destroyed, so no
    // handler runs on a dead module.
    connect(&session, &DatasetSession::opened, this, [this]() { ReadDatabaseVersion(); });
    // This must happen at closing, while the database is still there, not at closed. A query added
    // to the class has to be added to this list too.
    connect(&session, &DatasetSession::closing, this, [this]() {
        // The queries' rows belong to the database that is going.
        for (data::DataQuery *q : {&ADOQuery1, &ADOGetImages, &ADOAllFinds, &ADOAllSamples, &ADOSectionInterventions,
                                   &ADOEnableImages, &ADOSearch, &ADOSGInterventions})
            q->close();
    });
    // Without this reset, a next dataset with an empty version table would keep the number of the
    // one before, as ReadDatabaseVersion() changes nothing when there are no rows.
    connect(&session, &DatasetSession::closed, this, [this]() { m_version = 0; });
}

TADOModule::~TADOModule() = default;

data::AttributeDatabase &TADOModule::connection()
{
    return m_session.database();
}

const data::AttributeDatabase &TADOModule::connection() const
{
    return m_session.database();
}

gis::GisMap &TADOModule::map()
{
    return m_session.map();
}

const QString &TADOModule::versionSql()
{
    static const QString sql = QStringLiteral("SELECT tblDLV_Version.DatabaseVersion From tblDLV_Version;");
    return sql;
}

// The old connection is closed before the new one is tried, so when opening throws, the former
// database is not restored. The version is not read here; that follows the session's opened()
// signal.
void TADOModule::ConnectDatabase(const QString &datasetRoot, const QString &projectName, const data::ImportProgress &progress)
{
    connection().close();
    connection().open(data::ConnectionString::forDataset(datasetRoot, projectName), progress);
}

int TADOModule::ReadDatabaseVersion()
{
    // A DataError from opening or reading the rows ends in this function, so the handler of
    // opened() does not throw one into the signal's sender. The stored version and the returned
    // value agree except in the default case.
    try {
        const auto rows = connection().openRecordset(versionSql());
        for (rows->first(); !rows->isEof(); rows->next())
            m_version = int(rows->fieldValue(QStringLiteral("DatabaseVersion")).toLongLong());
        return m_version;
    } catch (const data::DataError &error) {
        switch (error.kind()) {
        case data::DataErrorKind::PasswordProtected:
            m_version = 0;
            return 0;
        case data::DataErrorKind::MissingTable:
            m_version = 1;
            return 1;
        default:
            m_version = -1;
            return data::oleErrorCode(error.kind());
        }
    }
}

// -- field lists --------------------------------------------------------------------------------

const std::vector<TPersistentField> &TADOModule::allFindsFields()
{
    // Each entry gives name, type, size, title and width. FabricGroup, for instance, holds 10
    // characters and is shown under "Fabric Group" in a column 12 characters wide. The list is
    // built at the first call and shared from then on.
    static const std::vector<TPersistentField> fields = {
        {"SourceRecID", FieldType::Integer, 0, {}, 0},
        {"Sourcetable", FieldType::Text, 20, {}, 15},
        {"Object Number", FieldType::Integer, 0, {}, 13},
        {"Deposit", FieldType::Integer, 0, {}, 0},
        {"Material", FieldType::Text, 25, {}, 0},
        {"Specialism", FieldType::Text, 25, {}, 0},
        {"FabricGroup", FieldType::Text, 10, "Fabric Group", 12},
        {"FabricType", FieldType::Text, 5, "Fabric Type", 12},
        {"Object", FieldType::Text, 100, {}, 80},
        {"Object Subgroup", FieldType::Text, 200, {}, 60},
        {"Type", FieldType::Text, 254, {}, 60},
        {"Type Sub Type", FieldType::Text, 254, {}, 60},
        {"Pottery_Part", FieldType::Text, 50, "Pottery Part", 20},
        {"AB_Species", FieldType::Text, 30, "Animal Bone Species", 20},
        {"W_Species", FieldType::Text, 30, "Wood Species", 20},
        {"FlintClassification", FieldType::Text, 140, "Flint Classification", 65},
        {"Completeness", FieldType::Text, 20, {}, 0},
        {"Object Length", FieldType::Integer, 0, {}, 13},
        {"Object Width", FieldType::Integer, 0, {}, 13},
        {"Object Thickness", FieldType::Integer, 0, "Obj Thickness", 13},
        {"ObjectCount", FieldType::Integer, 0, "Object Count", 12},
        {"Weight", FieldType::Integer, 0, {}, 12},
        {"Condition", FieldType::Text, 20, {}, 0},
        {"PotteryDecoration", FieldType::Text, 254, {}, 60},
        {"TypeDate", FieldType::Text, 50, "Typological Date", 0},
        {"MaterialDate", FieldType::Text, 80, "Material Date", 50},
        {"FlintDate", FieldType::Text, 50, "Flint Date", 0},
        {"PotteryDate", FieldType::Text, 50, "Pottery Date", 0},
        {"FindDescription", FieldType::Memo, 0, "Description", 50},
        {"XCoord", FieldType::Double, 0, "X Coord", 0},
        {"YCoord", FieldType::Double, 0, "Y Coord", 0},
        {"ZCoord", FieldType::Double, 0, "Z Coord", 0},
    };
    return fields;
}

const std::vector<TPersistentField> &TADOModule::allSamplesFields()
{
    static const std::vector<TPersistentField> fields = {
        {"Sample Number", FieldType::Integer, 0, {}, 0},
        {"Parent Sample", FieldType::Integer, 0, {}, 0},
        {"Context Number", FieldType::Integer, 0, {}, 0},
        {"Sample Type", FieldType::Text, 50, {}, 0},
        {"Sample Collected for", FieldType::Text, 50, {}, 0},
        {"Reason Collected", FieldType::Text, 255, {}, 0},
        {"EcofactResult", FieldType::Text, 20, {}, 0},
        {"ResultQuantity", FieldType::Integer, 0, {}, 0},
    };
    return fields;
}

void TADOModule::applyFields(data::Recordset &rows, const std::vector<TPersistentField> &fields)
{
    for (const TPersistentField &f : fields) {
        // A listed field that the rows lack is passed over, so a query with fewer columns can use
        // the same list.
        const int index = rows.fieldIndex(f.name);
        if (index < 0)
            continue;
        data::Field &field = rows.field(index);
        field.setDisplayLabel(f.label);
        field.setDisplayWidth(f.width);
        // The type serves only to pick out memos, and the size is not applied. The hook captures
        // nothing, so it does not depend on the list of fields staying alive; it alters the
        // displayed text, not the value.
        if (f.type == FieldType::Memo)
            field.setDisplayTextHook([](const QVariant &value) { return MemoPreview(value.toString()); });
    }
}

data::Recordset &TADOModule::openAllFinds(bool inBlocks)
{
    // This has to be asked before the query is opened, because afterwards the answer would be yes
    // in either case. Rows that were open already keep their present titles and widths, so a
    // second caller does not reset them.
    const bool wasOpen = ADOAllFinds.isOpen();
    data::Recordset &rows = inBlocks ? ADOAllFinds.openInBlocks() : ADOAllFinds.open();
    if (!wasOpen)
        applyFields(rows, allFindsFields());
    return rows;
}

data::Recordset &TADOModule::openAllSamples(bool inBlocks)
{
    // Read before opening, for the same reason as in openAllFinds().
    const bool wasOpen = ADOAllSamples.isOpen();
    data::Recordset &rows = inBlocks ? ADOAllSamples.openInBlocks() : ADOAllSamples.open();
    if (!wasOpen)
        applyFields(rows, allSamplesFields());
    return rows;
}

QString TADOModule::MemoPreview(const QString &memo)
{
    // The namespace is required: without it the name would find this member first and the function
    // would call itself without end.
    return data::MemoPreview(memo);
}

// -- number search ------------------------------------------------------------------------------

std::vector<TSearchResult> TADOModule::SearchNumber(int number)
{
    std::vector<TSearchResult> results;
    // The parameters are set only while the query is closed, as they take part in the opening that
    // follows.
    if (!ADOSearch.isOpen()) {
        for (int i = 1; i <= 6; ++i)
            ADOSearch.parameters().set(QStringLiteral("aSearchTerm%1").arg(i), number);
    }
    // Made before the query is opened, so that it also covers an exception thrown while opening or
    // reading. Closing at the end lets the next search set its own number.
    const data::QueryCloser closer(ADOSearch);
    data::Recordset &rows = ADOSearch.open();
    const int status = rows.fieldIndex(QStringLiteral("Status"));
    const int locate = rows.fieldIndex(QStringLiteral("LocateNo"));
    for (rows.first(); !rows.isEof(); rows.next()) {
        // A null must be told apart here, as toLongLong() would turn it into 0, the number that
        // the "No match found" line carries. If 57 is both a feature and a context filling
        // intervention 40, the lines are ("Feature", 57) and ("Deposit", 40).
        const QVariant value = rows.fieldValue(locate);
        TSearchResult line{rows.fieldValue(status).toString(), std::nullopt};
        if (value.isValid())
            line.locateNo = int(value.toLongLong());
        results.push_back(std::move(line));
    }
    // The result is thus never empty, and a caller can read the first line without a test.
    if (results.empty())
        results.push_back({QStringLiteral("No match found"), 0});
    return results;
}

// -- map highlight ------------------------------------------------------------------------------

const QString &TADOModule::highlightLayerName()
{
    static const QString &name = layernames::Highlighted;
    return name;
}

// Gives the layer to draw on, making it when the map has none. The result is null when a layer of
// that name exists but is not a vector layer; HighlightShapes() then gives up. The map owns the
// layer, so the pointer is good only until the layer is removed, as ClearHighlight() does.
gis::GisLayerVector *TADOModule::highlightLayer()
{
    if (gis::GisLayer *existing = findLayer(map(), highlightLayerName()))
        return dynamic_cast<gis::GisLayerVector *>(existing);
    auto layer = std::make_unique<gis::GisLayerVector>(QString(), highlightLayerName());
    layer->setEpsg(kBritishNationalGrid);
    // The look is set on the default section before the layer is handed to the map, as the
    // unique_ptr is empty after the move. HighlightShapes() reads its colours back from this same
    // section.
    gis::GisParamsArea &area = layer->sections().defaultSection().area;
    area.pattern = gis::GisPattern::Solid;
    area.color = kHighlightFill;
    area.outlineColor = kHighlightOutline;
    area.showLegend = true;
    // Drawn apart over the map while it stays on top: a highlight draws no other layer again.
    layer->setOverlay(true);
    // On top of every layer the map holds now.
    return static_cast<gis::GisLayerVector *>(map().add(std::move(layer)));
}

// Adds to the highlight and removes nothing; callers that want to replace it call ClearHighlight()
// first. The highlight layer is made before the search, so it may remain on the map empty when no
// shape matches.
bool TADOModule::HighlightShapes(const QString &where, const QString &layerName, bool zoom)
{
    if (where.isEmpty())
        return false;
    // The cast gives null both for an unknown layer and for one that is not a vector layer, so the
    // two cases end alike.
    auto *source = dynamic_cast<gis::GisLayerVector *>(map().find(layerName));
    if (!source)
        return false;
    gis::GisExtent joint;
    bool found = false;
    {
        // The lock covers the copying and the notification and ends with this block, before the
        // view is moved.
        const gis::GisMapLock locked(map());
        gis::GisLayerVector *target = highlightLayer();
        if (!target)
            return false;
        // The colours come from the layer as it is now, not from the constants, so changed layer
        // parameters apply to shapes copied from here on.
        const gis::GisParamsArea &area = target->sections().defaultSection().area;
        for (const std::uint32_t shape : source->findShapes(source->extent(), where)) {
            // The copy has a number of its own in the target layer: colours are set by that
            // number, while the extent below is asked of the source by the original one.
            const std::uint32_t copy = target->addShapeCopy(*source, shape);
            // The copies keep the red fill whatever later becomes of the layer's parameters.
            target->setShapeAreaColor(copy, area.color);
            target->setShapePattern(copy, area.pattern);
            target->setShapeOutlineColor(copy, area.outlineColor);
            found = true;
            if (zoom)
                joint = joint.united(source->shapeExtent(shape));
        }
        // One notice serves all the copies. A mark that matches nothing has already had the former
        // highlight taken away, so the overlays are still brought up to date.
        if (found)
            map().notifyLayerChanged(target);
        else if (!zoom)
            map().updateOverlays();
    }
    if (zoom && found && m_viewport) {
        // Half the width and height is added on each side: shapes from X 100 to 300 give a dx of
        // 100 and a view from 0 to 400.
        const double dx = joint.width() / 2;
        const double dy = joint.height() / 2;
        // A point or a straight line has no area to show: the view then stays.
        m_viewport->setVisibleExtent({joint.XMin - dx, joint.YMin - dy, joint.XMax + dx, joint.YMax + dy});
    }
    return found;
}

bool TADOModule::LocateFeature(int feature)
{
    if (feature < 1)
        return false;
    return HighlightShapes(gis::queryIn(QStringLiteral("Feature"), std::vector<std::int64_t>{feature}), layernames::Features, true);
}

bool TADOModule::LocateIntervention(int intervention)
{
    if (intervention < 1)
        return false;
    return HighlightShapes(gis::queryIn(QStringLiteral("Context_ID"), std::vector<std::int64_t>{intervention}), layernames::BaseMapping, true);
}

// Gives the numbers as text, ready for queryInOperands(). A number found in several rows is
// repeated, which does not change what an In list matches.
QStringList TADOModule::numbersOf(data::DataQuery &query, const QString &parameter, int value, const QString &field)
{
    if (!query.isOpen())
        query.parameters().set(parameter, value);
    const data::QueryCloser closer(query);
    data::Recordset &rows = query.open();
    const int index = rows.fieldIndex(field);
    QStringList numbers;
    for (rows.first(); !rows.isEof(); rows.next()) {
        const QVariant v = rows.fieldValue(index);
        // A null is skipped, since it would otherwise enter the list as 0.
        if (v.isValid())
            numbers << QString::number(v.toLongLong());
    }
    return numbers;
}

bool TADOModule::LocateSGDeposit(int group)
{
    if (group < 1)
        return false;
    // Two steps: the group's contexts give the interventions they fill, and those are looked up on
    // the map. Contexts filling 41 and 42 lead to a condition on Context_ID with both numbers.
    const QStringList interventions = numbersOf(ADOSGInterventions, QStringLiteral("aSGDeposit"), group, QStringLiteral("Fill of"));
    if (interventions.isEmpty())
        return false;
    return HighlightShapes(gis::queryInOperands(QStringLiteral("Context_ID"), interventions, QStringLiteral(" In(")),
                           layernames::BaseMapping, true);
}

void TADOModule::MarkIntervention(int intervention)
{
    if (intervention <= 0)
        return;
    // One lock spans the removal and the new highlight. HighlightShapes() takes another on the
    // same map inside it, so the locks have to nest.
    const gis::GisMapLock locked(map());
    ClearHighlight();
    HighlightShapes(gis::queryIn(QStringLiteral("Context_ID"), std::vector<std::int64_t>{intervention}, QStringLiteral(" IN(")), layernames::BaseMapping, false);
}

void TADOModule::MarkSectionInterventions(int section)
{
    if (section <= 0)
        return;
    // The database is asked before the map is locked and cleared, so an error in the query leaves
    // the present highlight as it was. A section without interventions still clears it.
    const QStringList interventions = numbersOf(ADOSectionInterventions, QStringLiteral("aSection"), section, QStringLiteral("Intervention"));
    const gis::GisMapLock locked(map());
    ClearHighlight();
    if (!interventions.isEmpty())
        HighlightShapes(gis::queryInOperands(QStringLiteral("Context_ID"), interventions),
                        layernames::BaseMapping, false);
}

// Looks the layer up as highlightLayer() does, then removes it by its own name, because the match
// may have been by file name. The next highlight builds a new layer with the default colours. Does
// nothing when there is none.
void TADOModule::ClearHighlight()
{
    // Taking the highlight layer away asks for the redraw it needs.
    if (gis::GisLayer *layer = findLayer(map(), highlightLayerName()))
        map().remove(layer->name());
}
