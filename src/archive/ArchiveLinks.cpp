/*
 * Holds two constant lists that say which fields can act as a table's key and which fields point
 * at another table's key. They are only candidates: the archive writer tests each key against the
 * rows and drops a link whose ends it can't find. Table names are matched there in any letter
 * case, but field names must be spelt exactly as in the database.
 */
#include "archive/ArchiveLinks.h"

namespace archive {

// Built on the first call and kept for the program's life, so callers may hold the reference.
const std::vector<TableKey> &recordKeys()
{
    static const std::vector<TableKey> keys = {
        {QStringLiteral("Features"), {QStringLiteral("Feature")}},
        {QStringLiteral("StratigraphicGroups"), {QStringLiteral("SG Number")}},
        {QStringLiteral("SGData"), {QStringLiteral("SG Number")}},
        {QStringLiteral("ContextData"), {QStringLiteral("Context Number")}},
        {QStringLiteral("ContextRegister"), {QStringLiteral("Context Number")}},
        {QStringLiteral("Photographs"), {QStringLiteral("View Number")}},
        {QStringLiteral("PermittedDating"), {QStringLiteral("Specific Date")}},
        {QStringLiteral("RegisteredSamples"), {QStringLiteral("Sample Number")}},
        {QStringLiteral("FindsSummaries"), {QStringLiteral("Object Number")}},
    };
    return keys;
}

const std::vector<TableLink> &recordLinks()
{
    // Makes links of one field to one field. A link over several fields would need its TableLink
    // written out, with both field lists in the same order.
    const auto link = [](const char *table, const char *field, const char *to, const char *toField, const char *meaning) {
        return TableLink{QString::fromLatin1(table), {QString::fromLatin1(field)}, QString::fromLatin1(to),
                         {QString::fromLatin1(toField)}, QString::fromLatin1(meaning)};
    };
    // A link is declared only when its target has passed the key test, so each table named as a
    // target here also needs an entry in recordKeys(). "Fill of" points back into ContextData
    // itself, which the package writes as an empty resource name.
    static const std::vector<TableLink> links = {
        link("FindsSummaries", "Deposit", "ContextData", "Context Number", "a find comes from a context"),
        link("ContextData", "SG Number", "StratigraphicGroups", "SG Number", "a context belongs to a stratigraphic group"),
        link("SGData", "SG Number", "StratigraphicGroups", "SG Number", "a group's description belongs to the group"),
        link("SGText", "SG Number", "StratigraphicGroups", "SG Number", "a group's text belongs to the group"),
        link("StratigraphicGroups", "Feature", "Features", "Feature", "a stratigraphic group belongs to a feature"),
        link("ContextData", "Fill of", "ContextData", "Context Number", "a context is the fill of an intervention"),
        link("ContextRegister", "Context Number", "ContextData", "Context Number", "a register entry names a context"),
        link("ContextsPhotos", "Intervention", "ContextData", "Context Number", "a photograph shows an intervention"),
        link("ContextsPhotos", "View Number", "Photographs", "View Number", "the photograph itself"),
        link("ContextSections", "Intervention", "ContextData", "Context Number", "a section drawing shows an intervention"),
        link("SGData", "SGDeposit Date", "PermittedDating", "Specific Date", "a group's typological date is one of the dates"),
        link("RegisteredSamples", "Context Number", "ContextData", "Context Number", "a sample comes from a context"),
        link("SampleResults", "Sample Number", "RegisteredSamples", "Sample Number", "a result belongs to a sample"),
    };
    return links;
}

} // namespace archive
