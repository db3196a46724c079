// The module's shared queries on the sample dataset: the number search, the field lists of the
// browsers, the memo preview.
#include "RecordsFixture.h"

#include <map>
#include <set>

using recordstest::SampleSession;

namespace {

using Line = std::pair<QString, int>;

/// What the number search should find for `n`, worked out from the site the dataset was made from.
std::set<Line> expectedLines(const sample::SiteModel &site, int n)
{
    // Maps the number of a context to the intervention it fills, so that a find or a sample, which
    // names its context, can be reported under that intervention.
    std::map<int, int> fillOf;
    for (const auto &c : site.contexts)
        fillOf[c.number] = c.fillOf;
    // A set, because several contexts can give the same line: an intervention with three fills
    // adds {"Intervention", n} more than once and is still expected once.
    std::set<Line> lines;
    // Relies on features being numbered from 1 without gaps, so a range check stands in for a
    // lookup and a negative number simply matches nothing.
    if (n >= 1 && n <= int(site.features.size()))
        lines.insert({"Feature", n});
    // A deposit is located by the intervention it fills, not by its own number: for deposit 12 in
    // intervention 10 the line is {"Deposit", 10}, while a search for 10 gives {"Intervention",
    // 10}.
    for (const auto &c : site.contexts) {
        if (c.number == n && c.fillOf != n)
            lines.insert({"Deposit", c.fillOf});
        if (c.fillOf == n)
            lines.insert({"Intervention", n});
    }
    // A group that carries the number of its feature gets no line of its own; the number then
    // shows up as a feature.
    for (const auto &g : site.groups)
        if (g.number == n && g.feature != n)
            lines.insert({"Stratigraphic Group Deposit", n});
    // at() throws if the find names a context the model doesn't hold, so broken sample data can't
    // pass unnoticed.
    for (const auto &f : site.finds)
        if (f.objectNumber == n)
            lines.insert({"Object", fillOf.at(f.deposit)});
    for (const auto &s : site.samples)
        if (s.number == n)
            lines.insert({"Sample", fillOf.at(s.context)});
    // A search without a match is still one line, with 0 as its number, which is why the test can
    // demand a locateNo even for 99999999 and -3.
    if (lines.empty())
        lines.insert({"No match found", 0});
    return lines;
}

} // namespace

// Picks the deposit, group and find numbers from the model, so these cases stay valid when the
// generated site changes, and compares the search with what expectedLines() works out
// independently.
TEST_F(SampleSession, NumberSearchFindsEveryKindOfRecord)
{
    const auto &contexts = site().contexts;
    const auto deposit = std::find_if(contexts.begin(), contexts.end(), [](const auto &c) { return !c.isIntervention(); });
    const auto group = std::find_if(site().groups.begin(), site().groups.end(), [](const auto &g) { return g.number != g.feature; });
    // Both iterators are dereferenced in the table below, so the test has to stop here if the
    // model has no such record.
    ASSERT_NE(deposit, contexts.end());
    ASSERT_NE(group, site().groups.end());
    const struct {
        const char *what;
        int number;
    } cases[] = {
        {"a feature that is also a sample and an object", 1},
        {"a deposit", deposit->number},
        {"an intervention", deposit->fillOf},
        {"a stratigraphic group apart from its feature", group->number},
        {"a find only", site().finds.back().objectNumber},
        {"nothing", 99999999},
        {"below every number", -3},
    };
    for (const auto &c : cases) {
        std::set<Line> found;
        // The set would hide a line returned twice, so the lines are counted as well: two equal
        // lines give a count of 2 against a set of 1.
        std::size_t count = 0;
        for (const TSearchResult &r : module.SearchNumber(c.number)) {
            ASSERT_TRUE(r.locateNo.has_value()) << c.what;
            found.insert({r.kind, *r.locateNo});
            ++count;
        }
        EXPECT_EQ(found, expectedLines(site(), c.number)) << c.what;
        EXPECT_EQ(count, found.size()) << c.what << ": one line per kind and number";
        // The search has to leave its query closed, also when nothing was found, before the next
        // number is tried.
        EXPECT_FALSE(module.ADOSearch.isOpen());
    }
    // Both a feature and a sample number: two lines at least, and the search runs again.
    EXPECT_GE(module.SearchNumber(1).size(), 2u);
}

TEST_F(SampleSession, BrowserQueriesCarryTheirFieldLists)
{
    data::Recordset &finds = module.openAllFinds();
    // Both field lists are walked with one index, so a different count must end the test before
    // allFindsFields() is read out of range.
    ASSERT_EQ(finds.fieldCount(), int(TADOModule::allFindsFields().size()));
    for (int i = 0; i < finds.fieldCount(); ++i) {
        const TPersistentField &designed = TADOModule::allFindsFields()[std::size_t(i)];
        const data::Field &field = finds.field(i);
        EXPECT_EQ(field.name(), designed.name);
        EXPECT_EQ(field.type(), designed.type) << designed.name.toStdString();
        if (designed.type == data::FieldType::Text) {
            EXPECT_EQ(field.size(), designed.size) << designed.name.toStdString();
        }
        // A field designed without a label is expected to show its own name.
        EXPECT_EQ(field.displayLabel(), designed.label.isEmpty() ? designed.name : designed.label);
        EXPECT_EQ(field.displayWidth(), designed.width);
    }
    EXPECT_EQ(finds.recordCount(), int(site().finds.size()));
    // Ordered by deposit.
    const int deposit = finds.fieldIndex("Deposit");
    // Compares neighbouring rows, hence the start at 1; equal values are allowed, since one
    // deposit can hold several finds.
    for (int row = 1; row < finds.recordCount(); ++row)
        ASSERT_LE(finds.value(row - 1, deposit).toLongLong(), finds.value(row, deposit).toLongLong());
    // Long descriptions show through the preview.
    const int description = finds.fieldIndex("FindDescription");
    // Counts the descriptions of 30 characters or more, the length from which MemoPreview
    // shortens. Without one of these the loop would compare short texts alone and prove little
    // about the preview.
    int previewed = 0;
    for (int row = 0; row < finds.recordCount(); ++row) {
        const QString full = finds.text(row, description);
        EXPECT_EQ(finds.displayText(row, description), TADOModule::MemoPreview(full));
        previewed += full.size() >= 30 ? 1 : 0;
    }
    EXPECT_GT(previewed, 0);

    data::Recordset &samples = module.openAllSamples();
    ASSERT_EQ(samples.fieldCount(), int(TADOModule::allSamplesFields().size()));
    for (int i = 0; i < samples.fieldCount(); ++i)
        EXPECT_EQ(samples.field(i).name(), TADOModule::allSamplesFields()[std::size_t(i)].name);
    // One row per result, and one for a sample with none: samples with 3, 1 and 0 results make 3 +
    // 1 + 1 = 5 rows.
    std::size_t rows = 0;
    for (const auto &s : site().samples)
        rows += std::max<std::size_t>(1, s.results.size());
    EXPECT_EQ(samples.recordCount(), int(rows)); // a sample without results still has its row

    // Closing the dataset closes the shared queries.
    session.close();
    EXPECT_FALSE(module.ADOAllFinds.isOpen());
    EXPECT_FALSE(module.ADOAllSamples.isOpen());
}

TEST_F(SampleSession, ParameterisedQueriesOfImagesAndSections)
{
    const sample::Feature &feature = *std::find_if(site().features.begin(), site().features.end(), [](const auto &f) { return f.hasPhotos; });
    // The parameter has to be set before open(), because the rows depend on it.
    module.ADOEnableImages.parameters().set("Feature", feature.number);
    data::Recordset &flags = module.ADOEnableImages.open();
    ASSERT_EQ(flags.recordCount(), 1);
    flags.first();
    EXPECT_EQ(flags.fieldValue("HasPhotos").toBool(), true);
    EXPECT_EQ(flags.fieldValue("HasSections").toBool(), feature.hasSections);
    EXPECT_EQ(flags.fieldValue("HasPlans").toBool(), feature.hasPlans);
    module.ADOEnableImages.close();

    const sample::Image &section = site().sections.front();
    module.ADOSectionInterventions.parameters().set("aSection", section.number);
    data::Recordset &links = module.ADOSectionInterventions.open();
    // Collected into a set, so neither the order of the rows nor a repeated link affects the
    // comparison.
    std::set<int> interventions;
    for (links.first(); !links.isEof(); links.next())
        interventions.insert(links.fieldValue("Intervention").toInt());
    EXPECT_EQ(interventions, std::set<int>(section.interventions.begin(), section.interventions.end()));
    module.ADOSectionInterventions.close();
}

// Pins the limit from both sides: 29 characters are shown whole, while exactly 30 already get the
// suffix although no character was dropped.
TEST(ADOModule, MemoPreview)
{
    const QString suffix = ".... Double-click to read more";
    const QString thirty = QString(30, QLatin1Char('m'));
    const struct {
        QString memo;
        QString shown;
    } cases[] = {
        {"", ""},
        {QString(29, QLatin1Char('m')), QString(29, QLatin1Char('m'))},
        {thirty, thirty + suffix},
        {thirty + "and more", thirty + suffix},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TADOModule::MemoPreview(c.memo), c.shown) << c.memo.size();
}
