/*
 * Describes the attribute database of a site as tables plus one stored query, without copying most
 * of the data. A table carries its columns, a row count and a function that fills the row of a
 * given index, so rows are read from the SiteModel when asked for. The site must therefore outlive
 * the returned Database, and its vectors must not change meanwhile. Lists nested inside items are
 * first flattened into shared vectors, one entry per row. Values go by position: the order in each
 * row function must match the order of the columns.
 */
#include "DatasetParts.h"

#include <memory>

namespace sample {
namespace {

using mdbwriter::Column;
using mdbwriter::ColumnType;
using mdbwriter::Table;
using mdbwriter::Value;

Value text(const QString &s) { return s; }
// A missing text becomes a default Value, which differs from a Value that holds an empty string.
Value optionalText(const std::optional<QString> &s) { return s ? Value(*s) : Value(); }
// Qt's qint64 is long long, while std::int64_t is long on some platforms; the conversion hands
// Value the exact integer type.
Value number(qint64 n) { return std::int64_t(n); }

Column longColumn(const char *name) { return {QString::fromUtf8(name), ColumnType::Long, 0}; }
// Text columns carry a size here; the helpers for the other column types pass 0.
Column textColumn(const char *name, int size) { return {QString::fromUtf8(name), ColumnType::Text, size}; }
Column memoColumn(const char *name) { return {QString::fromUtf8(name), ColumnType::Memo, 0}; }
Column doubleColumn(const char *name) { return {QString::fromUtf8(name), ColumnType::Double, 0}; }
Column boolColumn(const char *name) { return {QString::fromUtf8(name), ColumnType::Boolean, 0}; }

/// The table of finds, in the column order the finds grid shows. Rows are made on demand.
Table findsTable(const SiteModel &site)
{
    Table t;
    t.name = QStringLiteral("FindsSummaries");
    // The position of a column in this list is the index used in the row function below, from v[0]
    // for SourceRecID to v[31] for ZCoord. Inserting a column means renumbering all that follow.
    t.columns = {longColumn("SourceRecID"), textColumn("Sourcetable", 20), longColumn("Object Number"), longColumn("Deposit"),
                 textColumn("Material", 25), textColumn("Specialism", 25), textColumn("FabricGroup", 10), textColumn("FabricType", 5),
                 textColumn("Object", 100), textColumn("Object Subgroup", 200), textColumn("Type", 254), textColumn("Type Sub Type", 254),
                 textColumn("Pottery_Part", 50), textColumn("AB_Species", 30), textColumn("W_Species", 30),
                 textColumn("FlintClassification", 140), textColumn("Completeness", 20), longColumn("Object Length"),
                 longColumn("Object Width"), longColumn("Object Thickness"), longColumn("ObjectCount"), longColumn("Weight"),
                 textColumn("Condition", 20), textColumn("PotteryDecoration", 254), textColumn("TypeDate", 50),
                 textColumn("MaterialDate", 80), textColumn("FlintDate", 50), textColumn("PotteryDate", 50),
                 memoColumn("FindDescription"), doubleColumn("XCoord"), doubleColumn("YCoord"), doubleColumn("ZCoord")};
    t.rowCount = std::int64_t(site.finds.size());
    // The row function keeps this pointer after findsTable has returned, so it must point at the
    // caller's site and not at a local copy.
    const SiteModel *s = &site;
    // Writes into v by index instead of replacing it, so v must already hold 32 values when this
    // is called. The index must lie between 0 and rowCount - 1.
    t.row = [s](std::int64_t index, std::vector<Value> &v) {
        const Find &f = s->finds[std::size_t(index)];
        // The comparisons are exact and case-sensitive, and at most one of the four flags is true.
        // They decide which of the material-specific columns get a value; the others are set to an
        // empty Value, which also clears what an earlier row left in v.
        const bool pottery = f.material == QLatin1String("Pottery");
        const bool bone = f.material == QLatin1String("Animal bone");
        const bool flint = f.material == QLatin1String("Flint");
        const bool wood = f.material == QLatin1String("Wood");
        v[0] = number(f.recordId);
        // Flint, wood and all other materials besides pottery and animal bone count as SmallFinds.
        v[1] = text(pottery ? QStringLiteral("Pottery") : bone ? QStringLiteral("AnimalBone") : QStringLiteral("SmallFinds"));
        v[2] = number(f.objectNumber);
        v[3] = number(f.deposit);
        v[4] = text(f.material);
        v[5] = text(f.specialism);
        v[6] = pottery ? Value(QStringLiteral("SHELL")) : Value();
        // Derived from the record number, so a find gets the same fabric each time its row is
        // made: record 23 gives 23 % 7 = 2, hence "S2".
        v[7] = pottery ? Value(QStringLiteral("S%1").arg(f.recordId % 7)) : Value();
        v[8] = text(f.object);
        v[9] = Value();
        v[10] = text(f.object);
        v[11] = Value();
        // Pottery whose object name contains "Rim" with a capital R is a rim; all other pottery is
        // a body sherd.
        v[12] = pottery ? Value(f.object.contains(QLatin1String("Rim")) ? QStringLiteral("Rim") : QStringLiteral("Body")) : Value();
        v[13] = bone ? Value(QStringLiteral("Cattle")) : Value();
        v[14] = wood ? Value(QStringLiteral("Alder")) : Value();
        v[15] = flint ? Value(f.object) : Value();
        v[16] = text(f.completeness);
        // The three sizes are computed from the record number and so repeat on each read. Record
        // 137 gives length 10 + 47 = 57, width 5 + 17 = 22 and thickness 1 + 5 = 6.
        v[17] = number(10 + f.recordId % 90);
        v[18] = number(5 + f.recordId % 40);
        v[19] = number(1 + f.recordId % 12);
        v[20] = number(f.objectCount);
        v[21] = number(f.weight);
        v[22] = text(f.condition);
        v[23] = Value();
        // The type date can appear twice in a row: here for all materials, and again in FlintDate
        // or PotteryDate below. A flint find fills TypeDate and FlintDate and leaves PotteryDate
        // empty.
        v[24] = optionalText(f.typeDate);
        // MaterialDate takes the period, which is always present, unlike the optional type date.
        v[25] = text(f.period);
        v[26] = flint ? optionalText(f.typeDate) : Value();
        v[27] = pottery ? optionalText(f.typeDate) : Value();
        v[28] = optionalText(f.description);
        v[29] = f.position.x();
        v[30] = f.position.y();
        v[31] = f.z;
    };
    return t;
}

// Makes a table with one row per element of `items`, where `fill` turns one element into the
// values of its row. Only the address of `items` is kept, so a temporary vector must not be
// passed; `fill` itself is copied into the row function.
template <typename Item, typename Fill>
Table tableOf(const char *name, std::vector<Column> columns, const std::vector<Item> &items, Fill fill)
{
    Table t;
    t.name = QString::fromUtf8(name);
    t.columns = std::move(columns);
    t.rowCount = std::int64_t(items.size());
    const std::vector<Item> *source = &items;
    t.row = [source, fill](std::int64_t index, std::vector<Value> &v) { fill((*source)[std::size_t(index)], v); };
    return t;
}

} // namespace

// Tables are added in a fixed order. A layout other than 2 gives the common tables alone, without
// an error.
mdbwriter::Database attributeDatabase(const SiteModel &site, int layout)
{
    mdbwriter::Database db;

    db.tables.push_back(tableOf("Features", {longColumn("Feature"), boolColumn("HasPhotos"), boolColumn("HasSections"), boolColumn("HasPlans")},
                                site.features, [](const Feature &f, std::vector<Value> &v) {
                                    v = {number(f.number), f.hasPhotos, f.hasSections, f.hasPlans};
                                }));
    db.tables.push_back(tableOf("StratigraphicGroups", {longColumn("SG Number"), longColumn("Feature"), longColumn("SGRank"), doubleColumn("SGRankLabel")},
                                site.groups, [](const StratGroup &g, std::vector<Value> &v) {
                                    // A group without a rank gets an empty SGRank, while
                                    // SGRankLabel is filled regardless.
                                    v = {number(g.number), number(g.feature), g.rank ? number(*g.rank) : Value(), g.rankLabel};
                                }));
    // A second table over the same groups: row i here and row i of StratigraphicGroups describe
    // the same group and share its SG Number.
    db.tables.push_back(tableOf("SGData", {longColumn("SG Number"), textColumn("Interpretation", 50), textColumn("SGDeposit Date", 50),
                                           textColumn("Where date from", 50), textColumn("Dating Probability", 50), textColumn("Formation Category", 50)},
                                site.groups, [](const StratGroup &g, std::vector<Value> &v) {
                                    v = {number(g.number), optionalText(g.interpretation), optionalText(g.depositDate),
                                         text(g.whereDateFrom), text(g.datingProbability), text(g.formationCategory)};
                                }));

    // One narrative row per paragraph.
    struct Paragraph { int group; const NarrativeText *text; };
    // Flattens the paragraphs so that a row index finds its paragraph directly. Groups with 2, 0
    // and 3 paragraphs give 5 rows, and the second group has none. The list is shared because the
    // row function needs it after this function returns; its entries point at texts inside the
    // site.
    auto keep = std::make_shared<std::vector<Paragraph>>();
    for (const StratGroup &g : site.groups)
        for (const NarrativeText &t : g.narrative)
            keep->push_back({g.number, &t});
    Table sgText;
    sgText.name = QStringLiteral("SGText");
    sgText.columns = {longColumn("SG Number"), textColumn("Comment Theme", 50), memoColumn("SG Comment")};
    sgText.rowCount = std::int64_t(keep->size());
    sgText.row = [keep](std::int64_t i, std::vector<Value> &v) {
        const Paragraph &p = (*keep)[std::size_t(i)];
        v = {number(p.group), text(p.text->theme), text(p.text->comment)};
    };
    db.tables.push_back(std::move(sgText));

    db.tables.push_back(tableOf("ContextData", {longColumn("Context Number"), longColumn("SG Number"), longColumn("Fill of"), textColumn("Interpretation", 50)},
                                site.contexts, [](const Context &c, std::vector<Value> &v) {
                                    v = {number(c.number), number(c.sgNumber), number(c.fillOf), text(c.interpretation)};
                                }));

    struct Link { int image; int intervention; };
    // Makes one link per pair of image and intervention, for photographs and sections alike. An
    // image showing three interventions gives three links; one showing none gives no link, though
    // a photograph still has its row in Photographs. The numbers are copied, so these lists do not
    // point into the site.
    auto links = [](const std::vector<Image> &images) {
        auto out = std::make_shared<std::vector<Link>>();
        for (const Image &image : images)
            for (int i : image.interventions)
                out->push_back({image.number, i});
        return out;
    };
    const auto photoLinks = links(site.photographs);
    Table contextsPhotos;
    contextsPhotos.name = QStringLiteral("ContextsPhotos");
    contextsPhotos.columns = {longColumn("Intervention"), doubleColumn("View Number")};
    contextsPhotos.rowCount = std::int64_t(photoLinks->size());
    contextsPhotos.row = [photoLinks](std::int64_t i, std::vector<Value> &v) {
        const Link &l = (*photoLinks)[std::size_t(i)];
        // The view number is written as a double to match the "View Number" column of Photographs,
        // which these rows refer to.
        v = {number(l.intervention), double(l.image)};
    };
    db.tables.push_back(std::move(contextsPhotos));
    db.tables.push_back(tableOf("Photographs", {doubleColumn("View Number"), textColumn("Description", 255), textColumn("Scale", 20), textColumn("ViewFrom", 20)},
                                site.photographs, [](const Image &p, std::vector<Value> &v) {
                                    v = {double(p.number), text(p.description), text(p.scale), text(p.viewFrom)};
                                }));
    const auto sectionLinks = links(site.sections);
    Table contextSections;
    contextSections.name = QStringLiteral("ContextSections");
    contextSections.columns = {doubleColumn("Section Number"), longColumn("Intervention")};
    contextSections.rowCount = std::int64_t(sectionLinks->size());
    // The column order is the reverse of ContextsPhotos: the image number comes first, then the
    // intervention.
    contextSections.row = [sectionLinks](std::int64_t i, std::vector<Value> &v) {
        const Link &l = (*sectionLinks)[std::size_t(i)];
        v = {double(l.image), number(l.intervention)};
    };
    db.tables.push_back(std::move(contextSections));

    db.tables.push_back(findsTable(site));
    db.tables.push_back(tableOf("PermittedDating", {textColumn("Specific Date", 50), longColumn("Lower Date Value"), longColumn("Upper Date Value")},
                                site.dates, [](const DateTerm &d, std::vector<Value> &v) {
                                    v = {text(d.term), number(d.lower), number(d.upper)};
                                }));
    db.tables.push_back(tableOf("RegisteredSamples",
                                {longColumn("Sample Number"), longColumn("Parent Sample"), longColumn("Context Number"), textColumn("Sample Type", 50),
                                 textColumn("Sample Collected for", 50), boolColumn("Whole of Deposit"), textColumn("Reason Collected", 255),
                                 textColumn("Type of Process", 50), memoColumn("Processing Comments"), textColumn("FinalStatus", 20)},
                                site.samples, [](const Sample &s, std::vector<Value> &v) {
                                    // A sample that was not taken from another one has an empty
                                    // Parent Sample, not 0.
                                    v = {number(s.number), s.parent ? number(*s.parent) : Value(), number(s.context), optionalText(s.type),
                                         text(s.collectedFor), s.wholeOfDeposit, text(s.reason), text(s.process), text(s.comments), text(s.finalStatus)};
                                }));
    // Points at a name and quantity pair inside a sample's results, so those vectors must stay in
    // place as long as the table is read.
    struct Result { int sample; const std::pair<QString, int> *result; };
    auto results = std::make_shared<std::vector<Result>>();
    for (const Sample &s : site.samples)
        for (const auto &r : s.results)
            results->push_back({s.number, &r});
    Table sampleResults;
    sampleResults.name = QStringLiteral("SampleResults");
    sampleResults.columns = {longColumn("Sample Number"), textColumn("EcofactResult", 20), longColumn("ResultQuantity")};
    sampleResults.rowCount = std::int64_t(results->size());
    sampleResults.row = [results](std::int64_t i, std::vector<Value> &v) {
        const Result &r = (*results)[std::size_t(i)];
        v = {number(r.sample), text(r.result->first), number(r.result->second)};
    };
    db.tables.push_back(std::move(sampleResults));

    // The query depends on findsTable: it needs the table name, these column names and the exact
    // material text "Flint". The brackets are needed because "Object Number" contains a space.
    db.queries.push_back({QStringLiteral("qryFlints"),
                          QStringLiteral("SELECT FindsSummaries.[Object Number], FindsSummaries.Deposit, FindsSummaries.Object "
                                         "FROM FindsSummaries WHERE FindsSummaries.Material='Flint';")});

    if (layout == 2) {
        // This table is given its single row directly, so it needs neither a row function here nor
        // the site.
        db.tables.push_back(Table::fromRows(QStringLiteral("tblDLV_Version"), {longColumn("DatabaseVersion")}, {{number(2)}}));
        db.tables.push_back(tableOf("ContextRegister", {longColumn("Context Number"), textColumn("Site Code", 10)},
                                    site.contexts, [](const Context &c, std::vector<Value> &v) {
                                        v = {number(c.number), text(c.siteCode)};
                                    }));
    }
    // The row functions refer to the site and to the shared lists, not to `db` or to locals of
    // this function, so they stay valid after the return.
    return db;
}

} // namespace sample
