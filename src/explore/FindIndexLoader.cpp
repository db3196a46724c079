/*
 * Builds the index in two steps: readMapFacts() copies what is needed from the map under its read
 * lock, then loadFindIndex() joins those facts with the database without touching the map. The
 * second step fills hashes from the lookup tables, then runs through the finds once and looks up
 * each one's context, group, feature and date. Every find adds one entry to each row vector, empty
 * or not, because the vectors share the row number. A lookup table that cannot be prepared leaves
 * its hash empty; the finds table must be readable.
 */
#include "explore/FindIndexLoader.h"

#include "common/ErrorMessage.h"
#include "data/SqliteHandles.h"
#include "data/uJetFunctions.h"
#include "engine/GisLayerVector.h"
#include "engine/GisMap.h"

#include <QCoreApplication>
#include <QFile>
#include <QReadLocker>

#include <algorithm>
#include <cmath>

namespace explore {
namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("explore::FindIndexLoader", text);
}

// Gives null both when no layer has the name and when the first one that has it is no vector
// layer, so callers need a single test.
const gis::GisLayerVector *vectorLayer(const gis::GisMap &map, const QString &name)
{
    for (const auto &layer : map.layers()) {
        if (layer->name() == name)
            return dynamic_cast<const gis::GisLayerVector *>(layer.get());
    }
    return nullptr;
}

QString columnText(sqlite3_stmt *s, int column)
{
    if (sqlite3_column_type(s, column) == SQLITE_NULL)
        return {};
    // The text is fetched before its length, since SQLite may convert the value in the first call
    // and the length must be that of the UTF-8 result.
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(s, column));
    return QString::fromUtf8(bytes, sqlite3_column_bytes(s, column));
}

std::int32_t columnNumber(sqlite3_stmt *s, int column)
{
    // The type is that of the stored value, which in SQLite can differ from row to row: 12, 12.0
    // and "12" all give 12, and 12.5 rounds to 13. Null, blobs and text that is no whole number
    // give kNoNumber.
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_INTEGER:
        return std::int32_t(sqlite3_column_int64(s, column));
    case SQLITE_FLOAT:
        return std::int32_t(std::lround(sqlite3_column_double(s, column)));
    case SQLITE_TEXT: {
        bool ok = false;
        const int v = columnText(s, column).toInt(&ok);
        return ok ? v : FindIndex::kNoNumber;
    }
    default:
        return FindIndex::kNoNumber;
    }
}

// Text gives NaN even when it holds digits; the loader takes NaN in either coordinate as a find
// without coordinates.
double columnReal(sqlite3_stmt *s, int column)
{
    const int type = sqlite3_column_type(s, column);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        return sqlite3_column_double(s, column);
    return std::nan("");
}

// Owns the loader's connection, so it must outlive the statements prepared from it. The connection
// is opened without SQLite's own locking and may be used by one thread at a time.
class Reader {
public:
    explicit Reader(const QString &path)
    {
        sqlite3 *raw = nullptr;
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        // SQLite can hand back a handle even when opening fails. It is taken over before the
        // result is tested, so that it is released on the throw and can still supply the message.
        m_db.reset(raw);
        if (rc != SQLITE_OK)
            throw ProgramError(tr("The copy of the attribute database cannot be opened: %1")
                                   .arg(QString::fromUtf8(m_db ? sqlite3_errmsg(m_db.get()) : "out of memory")));
        data::registerJetFunctions(m_db.get());
    }

    /// The statement, or null when the text names what the database lacks.
    data::SqliteStatement prepare(const char *sql) const { return data::prepareStatement(m_db.get(), sql); }
    QString lastError() const { return QString::fromUtf8(sqlite3_errmsg(m_db.get())); }

private:
    data::SqliteDatabase m_db;
};

// What a context passes on to its finds; `group` is the key into the two group hashes.
struct ContextRow {
    std::int32_t fillOf = FindIndex::kNoNumber;
    std::int32_t group = FindIndex::kNoNumber;
    QString interpretation;
};

} // namespace

MapFacts readMapFacts(const gis::GisMap &map)
{
    MapFacts facts;
    QReadLocker lock(&map.readLock());
    if (const auto *features = vectorLayer(map, QStringLiteral("Features"))) {
        const auto &table = features->attributes();
        const int number = table.fieldIndex(QStringLiteral("Feature"));
        const int landscape = table.fieldIndex(QStringLiteral("LANDSCAPE"));
        if (number >= 0 && landscape >= 0) {
            facts.hasFeatures = true;
            for (std::uint32_t s = 0; s < features->shapeCount(); ++s) {
                if (features->isDeleted(s))
                    continue;
                const std::int32_t n = table.isNumeric(number) ? std::int32_t(std::lround(table.number(s, number)))
                                                               : table.text(s, number).toInt();
                // A feature drawn as several shapes keeps the landscape of its first shape that is
                // not deleted.
                if (!facts.featureLandscape.contains(n))
                    facts.featureLandscape.insert(n, table.text(s, landscape).trimmed());
            }
        }
    }
    if (const auto *base = vectorLayer(map, QStringLiteral("Archaeological base mapping"))) {
        const auto &table = base->attributes();
        const int id = table.fieldIndex(QStringLiteral("Context_ID"));
        if (id >= 0) {
            facts.hasBaseMapping = true;
            for (std::uint32_t s = 0; s < base->shapeCount(); ++s) {
                if (base->isDeleted(s))
                    continue;
                const std::int32_t n = table.isNumeric(id) ? std::int32_t(std::lround(table.number(s, id))) : table.text(s, id).toInt();
                // toInt() gives 0 for empty or unreadable text, so 0 is taken as no number.
                if (n != 0)
                    facts.mappedInterventions.insert(n);
            }
        }
    }
    return facts;
}

std::shared_ptr<const FindIndex> loadFindIndex(const QString &sqlitePath, const MapFacts &facts, const StopCheck &stop)
{
    // An empty std::function throws when called, so the default `stop` must be tested first.
    const auto check = [&]() {
        if (stop)
            stop();
    };
    Reader db(sqlitePath);
    auto index = std::make_shared<FindIndex>();

    // Contexts, groups and their interpretations, the features that hold the groups.
    QHash<std::int32_t, ContextRow> contexts;
    if (auto s = db.prepare("SELECT [Context Number], [Fill of], [SG Number], Interpretation FROM ContextData")) {
        // insert() replaces, so a context number that occurs twice keeps the row read last.
        while (sqlite3_step(s.get()) == SQLITE_ROW)
            contexts.insert(columnNumber(s.get(), 0), {columnNumber(s.get(), 1), columnNumber(s.get(), 2), columnText(s.get(), 3)});
    }
    check();
    QHash<std::int32_t, QString> groupInterpretation;
    if (auto s = db.prepare("SELECT [SG Number], Interpretation FROM SGData")) {
        while (sqlite3_step(s.get()) == SQLITE_ROW)
            groupInterpretation.insert(columnNumber(s.get(), 0), columnText(s.get(), 1));
    }
    QHash<std::int32_t, std::int32_t> groupFeature;
    if (auto s = db.prepare("SELECT [SG Number], Feature FROM StratigraphicGroups")) {
        while (sqlite3_step(s.get()) == SQLITE_ROW)
            groupFeature.insert(columnNumber(s.get(), 0), columnNumber(s.get(), 1));
    }
    // The date vocabulary: terms compared without regard to case, as the database does.
    QHash<QString, DateSpan> vocabulary;
    if (auto s = db.prepare("SELECT [Specific Date], [Lower Date Value], [Upper Date Value] FROM PermittedDating")) {
        // Set as soon as the table can be queried: with an empty table the date facet is still
        // offered, and every find is undated.
        index->hasDateVocabulary = true;
        while (sqlite3_step(s.get()) == SQLITE_ROW) {
            const QString term = columnText(s.get(), 0).trimmed().toLower();
            const std::int32_t lower = columnNumber(s.get(), 1);
            const std::int32_t upper = columnNumber(s.get(), 2);
            // Unlike the contexts, a repeated term keeps its first usable row. The years are
            // stored in order, so 300 and 250 become 250 to 300.
            if (term.isEmpty() || lower == FindIndex::kNoNumber || upper == FindIndex::kNoNumber || vocabulary.contains(term))
                continue;
            vocabulary.insert(term, {true, std::min(lower, upper), std::max(lower, upper)});
        }
    }
    check();
    index->hasLandscapes = facts.hasFeatures;
    index->hasBaseMapping = facts.hasBaseMapping;
    // The empty term has code 0 and no known years. This entry makes termSpans as long as
    // dateTerms from the start, which the test for a new term in the loop relies on.
    index->termSpans.push_back({});

    auto s = db.prepare("SELECT [Object Number], Deposit, Material, Specialism, Object, Condition, Completeness, "
                        "[Object Subgroup], Type, FindDescription, TypeDate, Weight, ObjectCount, XCoord, YCoord "
                        "FROM FindsSummaries ORDER BY Deposit");
    if (!s)
        throw ProgramError(tr("The finds cannot be read: %1").arg(db.lastError()));
    std::uint32_t row = 0;
    int rc = SQLITE_ROW;
    std::vector<std::uint32_t> wordIds;
    std::vector<std::uint32_t> findWords;
    bool haveOrigin = false;
    // wordStart has one entry more than there are finds, so that the last find has an end too: two
    // finds with 3 and 0 distinct words give 0, 3, 3.
    index->wordStart.push_back(0);
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        // The low 16 bits are zero at row 65 536, 131 072 and so on, which keeps the check rare.
        if ((++row & 0xFFFF) == 0)
            check();
        sqlite3_stmt *r = s.get();
        index->objectNumber.push_back(columnNumber(r, 0));
        const std::int32_t deposit = columnNumber(r, 1);
        const auto context = contexts.constFind(deposit);
        std::int32_t intervention = FindIndex::kNoNumber;
        std::int32_t feature = FindIndex::kNoNumber;
        QString contextInterpretation;
        QString groupText;
        Placement placement = Placement::NoContext;
        if (context != contexts.constEnd()) {
            intervention = context->fillOf;
            contextInterpretation = context->interpretation;
            groupText = groupInterpretation.value(context->group);
            feature = groupFeature.value(context->group, FindIndex::kNoNumber);
            // A known context is not enough: its intervention must be drawn as well. Without the
            // base mapping the set is empty, and finds with a context become NoShape.
            placement = facts.mappedInterventions.contains(intervention) ? Placement::Placed : Placement::NoShape;
        }
        index->intervention.push_back(intervention);
        index->feature.push_back(feature);
        index->placement.push_back(placement);
        const auto put = [&](Facet f, const QString &value) { index->codes[std::size_t(f)].push_back(index->list(f).intern(value)); };
        put(Facet::Material, columnText(r, 2));
        put(Facet::Specialism, columnText(r, 3));
        put(Facet::Object, columnText(r, 4));
        put(Facet::Condition, columnText(r, 5));
        put(Facet::Completeness, columnText(r, 6));
        // A find without a feature, or whose feature is not drawn, gets the empty value and so
        // counts as "(blank)".
        put(Facet::Landscape, feature == FindIndex::kNoNumber ? QString() : facts.featureLandscape.value(feature));
        put(Facet::ContextInterpretation, contextInterpretation);
        put(Facet::GroupInterpretation, groupText);
        index->subgroup.push_back(index->subgroups.intern(columnText(r, 7)));
        index->type.push_back(index->types.intern(columnText(r, 8)));
        findWords.clear();
        for (const QString &word : searchWords(columnText(r, 9)))
            findWords.push_back(index->words.intern(word));
        // unique() drops only equal neighbours, so the codes are sorted first: 7, 3, 7 becomes 3,
        // 7.
        std::sort(findWords.begin(), findWords.end());
        findWords.erase(std::unique(findWords.begin(), findWords.end()), findWords.end());
        wordIds.insert(wordIds.end(), findWords.begin(), findWords.end());
        index->wordStart.push_back(std::uint32_t(wordIds.size()));
        const std::uint32_t term = index->dateTerms.intern(columnText(r, 10));
        // Codes are handed out in order, so the code equals the length only when intern() has just
        // added the term: the first term gets code 1 while termSpans holds one entry. A term
        // missing from the vocabulary gets a span with `known` false.
        if (term == index->termSpans.size())
            index->termSpans.push_back(vocabulary.value(index->dateTerms.value(term).toLower()));
        index->dateTerm.push_back(term);
        index->weight.push_back(columnNumber(r, 11));
        index->objectCount.push_back(columnNumber(r, 12));
        const double x = columnReal(r, 13);
        const double y = columnReal(r, 14);
        if (std::isnan(x) || std::isnan(y)) {
            index->dx.push_back(std::nanf(""));
            index->dy.push_back(std::nanf(""));
        } else {
            if (!haveOrigin) {
                // The first find with coordinates sets the origin, and the floats hold only
                // differences from it. Near 500 000 a float moves in steps of about 0.03, near 1
                // 000 in steps far below 0.001.
                index->originX = std::round(x);
                index->originY = std::round(y);
                haveOrigin = true;
            }
            index->dx.push_back(float(x - index->originX));
            index->dy.push_back(float(y - index->originY));
        }
    }
    // The highest code is size() - 1, so 65 536 entries, the empty value included, still fit in 16
    // bits. The width can be chosen only now, because the list grows until the last find.
    if (index->words.size() <= 65536) {
        index->wordIds16.assign(wordIds.begin(), wordIds.end());
    } else {
        index->wordIds32 = std::move(wordIds);
    }
    // The loop also ends when a step fails. Only SQLITE_DONE means that the rows were read to the
    // end, so a partly filled index is never returned.
    if (rc != SQLITE_DONE)
        throw ProgramError(tr("The finds cannot be read: %1").arg(db.lastError()));
    return index;
}

} // namespace explore
