/*
 * Builds the three SQL queries behind one feature's window and prepares their rows for display.
 * The constructor only sets the query texts; setFeature must then supply the feature number before
 * a query is opened. openFinds and openSamples open their query and, on the call that really opens
 * it, apply the matching field list and a replacement text for empty cells. The dates query has no
 * such method here and is opened directly through its public member.
 */
#include "records/uADOFeature.h"

namespace {

using data::FieldType;

/// A display text for a field that is empty when its context has no record of the kind.
void setEmptyText(data::Recordset &rows, const QString &field, const QString &text)
{
    // A result without this column is left unchanged, so the call is harmless if the SELECT list
    // loses the field.
    const int index = rows.fieldIndex(field);
    if (index < 0)
        return;
    // The text is captured by value because the hook runs later, whenever a cell is shown. Null
    // and the empty string both give the replacement, while "Pottery" stays "Pottery". Only the
    // shown text changes, so code that reads the field's value still sees it empty.
    rows.field(index).setDisplayTextHook([text](const QVariant &value) {
        const QString shown = value.isValid() ? value.toString() : QString();
        return shown.isEmpty() ? text : shown;
    });
}

} // namespace

TADOFeature::TADOFeature(TADOModule &module, QObject *parent)
    : QObject(parent),
      ADOFeatureDates(module.connection()),
      ADOFeatureFinds(module.connection()),
      ADOFeatureSamples(module.connection())
{
    // The outer joins alone would keep a feature without groups, but the SGRank test removes it:
    // comparing a null rank with -1 is not true in SQL. Groups ranked -1 are dropped in the same
    // way. A find whose TypeDate has no match in PermittedDating stays, with both date bounds
    // null. Rows come highest rank first.
    ADOFeatureDates.setSqlLines({
        QStringLiteral("SELECT Features.Feature, StratigraphicGroups.SGRankLabel, StratigraphicGroups.[SG Number], "
                       "StratigraphicGroups.SGRank, FindsSummaries.TypeDate, PermittedDating.[Lower Date Value], "
                       "PermittedDating.[Upper Date Value], FindsSummaries.Object, FindsSummaries.ObjectCount"),
        QStringLiteral("FROM (Features LEFT JOIN ((StratigraphicGroups LEFT JOIN ContextData ON StratigraphicGroups.[SG Number] = "
                       "ContextData.[SG Number]) LEFT JOIN FindsSummaries ON ContextData.[Context Number] = FindsSummaries.Deposit) "
                       "ON Features.Feature = StratigraphicGroups.Feature) LEFT JOIN PermittedDating ON FindsSummaries.TypeDate = "
                       "PermittedDating.[Specific Date]"),
        QStringLiteral("WHERE (((Features.Feature)=:aFeature) AND ((StratigraphicGroups.SGRank)<>-1))"),
        QStringLiteral("ORDER BY Features.Feature, StratigraphicGroups.SGRank DESC;"),
    });
    // The RIGHT JOIN keeps every stratigraphic group of the feature, and the LEFT JOINs keep
    // contexts without finds. A context with three finds gives three rows; one with none gives a
    // single row whose find columns are null, which is what the text set in openFinds is for.
    // Unlike the dates query there is no rank filter, so groups ranked -1 are listed too. Contexts
    // are reached through SGData, so a group without a row there shows no contexts.
    ADOFeatureFinds.setSqlLines({
        QStringLiteral("SELECT StratigraphicGroups.[SG Number], ContextData.[Fill of] AS Intervention, "),
        QStringLiteral("ContextData.[Context Number], StratigraphicGroups.SGRank, "),
        QStringLiteral("ContextData.Interpretation, SGData.[Formation Category], "),
        QStringLiteral("FindsSummaries.Material, FindsSummaries.[Object Number], "),
        QStringLiteral("FindsSummaries.FabricType, FindsSummaries.Object, "),
        QStringLiteral("FindsSummaries.[Object Subgroup], FindsSummaries.Type, "),
        QStringLiteral("FindsSummaries.[Type Sub Type], FindsSummaries.AB_Species, "),
        QStringLiteral("FindsSummaries.W_Species, FindsSummaries.FlintClassification, "),
        QStringLiteral("FindsSummaries.ObjectCount, FindsSummaries.Weight, "),
        QStringLiteral("FindsSummaries.FindDescription,"),
        QStringLiteral("FindsSummaries.TypeDate, PermittedDating.[Lower Date Value], "),
        QStringLiteral("PermittedDating.[Upper Date Value]"),
        QStringLiteral("FROM (SGData LEFT JOIN ((ContextData LEFT JOIN FindsSummaries ON ContextData.[Context Number] = "
                       "FindsSummaries.Deposit) LEFT JOIN PermittedDating ON FindsSummaries.TypeDate = PermittedDating.[Specific "
                       "Date]) ON SGData.[SG Number] = ContextData.[SG Number]) RIGHT JOIN (Features LEFT JOIN StratigraphicGroups "
                       "ON Features.Feature = StratigraphicGroups.Feature) ON SGData.[SG Number] = StratigraphicGroups.[SG Number]"),
        QStringLiteral("WHERE (((Features.Feature)=:aFeature))"),
        QStringLiteral("ORDER BY Features.Feature, StratigraphicGroups.SGRank DESC;"),
    });
    // Same pattern as the finds query: one row for each sample of a context, and one row with null
    // sample columns for a context that has none. That null Sample Type is what openSamples
    // replaces with its text. [Fill of] is renamed to Intervention, the name samplesFields looks
    // up.
    ADOFeatureSamples.setSqlLines({
        QStringLiteral("SELECT StratigraphicGroups.[SG Number], ContextData.[Fill of] AS Intervention, ContextData.[Context Number], "
                       "StratigraphicGroups.SGRank, ContextData.Interpretation, SGData.[Formation Category], "
                       "RegisteredSamples.[Sample Number], RegisteredSamples.[Parent Sample], RegisteredSamples.[Sample Type], "
                       "RegisteredSamples.[Sample Collected for], RegisteredSamples.[Whole of Deposit], "
                       "RegisteredSamples.[Reason Collected], RegisteredSamples.[Type of Process], "
                       "RegisteredSamples.[Processing Comments], RegisteredSamples.FinalStatus"),
        QStringLiteral("FROM (Features LEFT JOIN ((SGData LEFT JOIN ContextData ON SGData.[SG Number] = ContextData.[SG Number]) "
                       "RIGHT JOIN StratigraphicGroups ON SGData.[SG Number] = StratigraphicGroups.[SG Number]) ON Features.Feature = "
                       "StratigraphicGroups.Feature) LEFT JOIN RegisteredSamples ON ContextData.[Context Number] = "
                       "RegisteredSamples.[Context Number]"),
        QStringLiteral("WHERE (((Features.Feature)=:aFeature))"),
        QStringLiteral("ORDER BY Features.Feature, StratigraphicGroups.SGRank DESC;"),
    });
}

TADOFeature::~TADOFeature() = default;

void TADOFeature::setFeature(int feature)
{
    // The dates query's parameter goes by position: its name is not read from the text.
    ADOFeatureDates.parameters().clear();
    // Position 0 is the query's single parameter. A second parameter placed before it in the SQL
    // text would take this value instead.
    ADOFeatureDates.parameters().set(0, feature);
    for (data::DataQuery *q : {&ADOFeatureFinds, &ADOFeatureSamples}) {
        // The old values are cleared first, so nothing of the previously shown feature remains.
        // These two queries take the number by name, which must match :aFeature in their texts.
        q->parameters().clear();
        q->parameters().set(QStringLiteral("aFeature"), feature);
    }
}

const std::vector<TPersistentField> &TADOFeature::findsFields()
{
    // applyFields finds each entry by name, so this order may differ from the SELECT: TypeDate
    // stands before FindDescription here and after it there. A name must equal the column or its
    // alias, as with Intervention, because an unmatched entry is skipped without an error. The
    // list is built at the first call and shared by all instances.
    static const std::vector<TPersistentField> fields = {
        {"SG Number", FieldType::Integer, 0, {}, 10},
        {"Intervention", FieldType::Integer, 0, {}, 12},
        {"Context Number", FieldType::Integer, 0, {}, 14},
        {"SGRank", FieldType::Integer, 0, "SG Rank", 7},
        {"Interpretation", FieldType::Text, 50, {}, 30},
        {"Formation Category", FieldType::Text, 50, {}, 18},
        {"Material", FieldType::Text, 25, {}, 0},
        {"Object Number", FieldType::Integer, 0, {}, 13},
        {"FabricType", FieldType::Text, 5, "Fabric Type", 12},
        {"Object", FieldType::Text, 100, {}, 80},
        {"Object Subgroup", FieldType::Text, 200, {}, 60},
        {"Type", FieldType::Text, 254, {}, 50},
        {"Type Sub Type", FieldType::Text, 254, {}, 50},
        {"AB_Species", FieldType::Text, 30, "Animal Bone Species", 20},
        {"W_Species", FieldType::Text, 30, "Wood Species", 20},
        {"FlintClassification", FieldType::Text, 140, "Flint Classification", 65},
        {"ObjectCount", FieldType::Integer, 0, "Object Count", 12},
        {"Weight", FieldType::Integer, 0, {}, 6},
        {"TypeDate", FieldType::Text, 50, "Typological Date", 0},
        {"FindDescription", FieldType::Memo, 0, "Description", 50},
        {"Lower Date Value", FieldType::Integer, 0, {}, 16},
        {"Upper Date Value", FieldType::Integer, 0, {}, 16},
    };
    return fields;
}

const std::vector<TPersistentField> &TADOFeature::samplesFields()
{
    // The entries follow the SELECT's order. Processing Comments is the one Memo, so applyFields
    // gives it the shortened preview text; the type of the other entries has no effect there.
    static const std::vector<TPersistentField> fields = {
        {"SG Number", FieldType::Integer, 0, {}, 0},
        {"Intervention", FieldType::Integer, 0, {}, 0},
        {"Context Number", FieldType::Integer, 0, {}, 0},
        {"SGRank", FieldType::Integer, 0, {}, 0},
        {"Interpretation", FieldType::Text, 50, {}, 30},
        {"Formation Category", FieldType::Text, 50, {}, 18},
        {"Sample Number", FieldType::Integer, 0, {}, 0},
        {"Parent Sample", FieldType::Integer, 0, {}, 0},
        {"Sample Type", FieldType::Text, 50, {}, 25},
        {"Sample Collected for", FieldType::Text, 50, {}, 25},
        {"Whole of Deposit", FieldType::Boolean, 0, {}, 0},
        {"Reason Collected", FieldType::Text, 255, {}, 80},
        {"Type of Process", FieldType::Text, 50, {}, 25},
        {"Processing Comments", FieldType::Memo, 0, {}, 50},
        {"FinalStatus", FieldType::Text, 20, {}, 0},
    };
    return fields;
}

data::Recordset &TADOFeature::openFinds()
{
    // This must be read before open(), after which the query would count as open and the set-up
    // below would be skipped every time.
    const bool wasOpen = ADOFeatureFinds.isOpen();
    data::Recordset &rows = ADOFeatureFinds.open();
    if (!wasOpen) {
        // Done once per opening, so asking for rows that are already open does not reset labels or
        // widths changed since.
        TADOModule::applyFields(rows, findsFields());
        setEmptyText(rows, QStringLiteral("Material"), QStringLiteral("No finds from this context"));
    }
    return rows;
}

data::Recordset &TADOFeature::openSamples()
{
    // Read before open() for the same reason as in openFinds: it tells a fresh opening, which
    // needs its fields set up, from a repeated call.
    const bool wasOpen = ADOFeatureSamples.isOpen();
    data::Recordset &rows = ADOFeatureSamples.open();
    if (!wasOpen) {
        TADOModule::applyFields(rows, samplesFields());
        // Sample Type carries the message because it is null on the row of a context without
        // samples. A registered sample whose type was left blank reads the same.
        setEmptyText(rows, QStringLiteral("Sample Type"), QStringLiteral("No samples from this context"));
    }
    return rows;
}
