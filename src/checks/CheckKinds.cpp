/*
 * Keeps the table of problem kinds and looks rows up by identifier. The row order in allKinds() is
 * the data that kindOrder() turns into numbers, so moving a row changes the positions the other
 * rows report. kindOf() and kindOrder() both scan that table from the front and compare
 * identifiers exactly, case included, so a second row with the same identifier would never be
 * found.
 */
#include "checks/CheckKinds.h"

namespace checks {

// Builds the table on the first call and hands out the same one afterwards. The language runs this
// initialisation once even when several threads call together, and the const result keeps callers
// from changing the shared rows.
const std::vector<CheckKind> &allKinds()
{
    // Each row fills CheckKind by position: id, title, explanation. All three are QString, so
    // swapped texts would still compile. An identifier added to kinds needs a row here too, or
    // kindOf() returns null for it and kindOrder() places it last.
    static const std::vector<CheckKind> list = {
        {kinds::FindWithoutContext, QStringLiteral("Finds from unknown contexts"),
         QStringLiteral("The find's deposit is not in the context table.")},
        {kinds::SampleWithoutContext, QStringLiteral("Samples from unknown contexts"),
         QStringLiteral("The sample's context is not in the context table.")},
        {kinds::ContextWithoutGroup, QStringLiteral("Contexts in unknown groups"),
         QStringLiteral("The context's stratigraphic group is not in the group table.")},
        {kinds::GroupWithoutFeature, QStringLiteral("Groups of unknown features"),
         QStringLiteral("The group's feature is not in the feature table.")},
        {kinds::InterventionWithoutShape, QStringLiteral("Interventions not on the plan"),
         QStringLiteral("The intervention has no shape on \"Archaeological base mapping\".")},
        {kinds::ShapeWithoutIntervention, QStringLiteral("Plan shapes of unknown interventions"),
         QStringLiteral("The shape's Context_ID on \"Archaeological base mapping\" is no intervention of the database.")},
        {kinds::FeatureWithoutShape, QStringLiteral("Features not on the plan"),
         QStringLiteral("The feature has no shape on \"Features\".")},
        {kinds::ShapeWithoutFeature, QStringLiteral("Feature shapes of unknown features"),
         QStringLiteral("The shape's Feature on \"Features\" is not in the feature table.")},
        {kinds::PhotographFileMissing, QStringLiteral("Photographs without a file"),
         QStringLiteral("The photograph is listed but its picture file is missing.")},
        {kinds::SectionFileMissing, QStringLiteral("Section drawings without a file"),
         QStringLiteral("The section drawing is listed but its picture file is missing.")},
        {kinds::ImageFileUnlisted, QStringLiteral("Image files no record lists"),
         QStringLiteral("The file lies in the dataset's image folders but no photograph or section drawing names it.")},
        {kinds::ImageFileUndecodable, QStringLiteral("Image files that cannot be read"),
         QStringLiteral("The picture file is damaged or in a format that cannot be read.")},
        {kinds::DateNotInVocabulary, QStringLiteral("Dates outside the vocabulary"),
         QStringLiteral("The find's typological date is not a term of the date vocabulary.")},
        {kinds::DateRangeReversed, QStringLiteral("Date terms with reversed years"),
         QStringLiteral("The vocabulary term's lower year is above its upper year.")},
        {kinds::GroupRankRepeated, QStringLiteral("Repeated group ranks"),
         QStringLiteral("Two or more groups of the feature have the same rank.")},
        {kinds::FeatureNumberRepeated, QStringLiteral("Repeated feature numbers"),
         QStringLiteral("The feature number is in the feature table more than once.")},
        {kinds::GroupNumberRepeated, QStringLiteral("Repeated group numbers"),
         QStringLiteral("The group number is in the group table more than once.")},
        {kinds::ContextNumberRepeated, QStringLiteral("Repeated context numbers"),
         QStringLiteral("The context number is in the context table more than once.")},
        {kinds::FindNumberRepeated, QStringLiteral("Repeated find numbers"),
         QStringLiteral("The find number is in the finds table more than once.")},
        {kinds::SampleNumberRepeated, QStringLiteral("Repeated sample numbers"),
         QStringLiteral("The sample number is in the sample register more than once.")},
        {kinds::LayerFileMissing, QStringLiteral("Layers without a file"),
         QStringLiteral("The layer is named by the project or the category tree but its file is missing.")},
        {kinds::LayerFileUnreadable, QStringLiteral("Layers that cannot be read"),
         QStringLiteral("The layer's file is there but cannot be read.")},
        {kinds::CategoryValueUnused, QStringLiteral("Category values no shape carries"),
         QStringLiteral("The category tree names a value that no shape of its layer carries.")},
        {kinds::TableUnreadable, QStringLiteral("Tables that cannot be read"),
         QStringLiteral("A table of the attribute database is missing or damaged; the checks that need it were left out.")},
        {kinds::CategoryTreeUnreadable, QStringLiteral("Category tree that cannot be read"),
         QStringLiteral("The category tree file is missing or damaged; the checks of its layers and values were left out.")},
    };
    return list;
}

// The result points into the static table: the caller does not own it, and it stays valid until
// the program's statics are destroyed.
const CheckKind *kindOf(const QString &id)
{
    // The loop variable has to be a reference, because its address is returned; a copy would be
    // gone once the loop ends.
    for (const CheckKind &kind : allKinds()) {
        if (kind.id == id)
            return &kind;
    }
    // An empty id ends here as well, since no row has one.
    return nullptr;
}

// Gives a number to sort by: "find-without-context" is 0, "sample-without-context" is 1 and
// "category-tree-unreadable", the last of the 25 rows, is 24.
int kindOrder(const QString &id)
{
    const auto &list = allKinds();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].id == id)
            return int(i);
    }
    // One past the last index (25 now), so unknown identifiers sort after the known ones and tie
    // with each other. Check for this value before using the result as an index into allKinds().
    return int(list.size());
}

} // namespace checks
