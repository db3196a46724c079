// Fuzz target: the query parser and evaluator never crash, whatever the text.
#include "FuzzSeeds.h"

#include "engine/GisLayerVector.h"
#include "engine/GisQuery.h"

#include <QString>

namespace {

// The table is built on the first call and kept for the life of the process, so later inputs cost
// only the query itself.
gis::GisLayerVector &table()
{
    static gis::GisLayerVector *layer = [] {
        auto *l = new gis::GisLayerVector(QString(), "fuzz");
        l->addField({"LANDSCAPE", gis::GisFieldType::String, 20, 0});
        l->addField({"Feature", gis::GisFieldType::Integer, 9, 0});
        l->addField({"Depth", gis::GisFieldType::Real, 12, 3});
        // An empty text, one with a quote and one made of digits are included to reach the special
        // cases of comparing text.
        const char *values[] = {"Fen", "Island", "", "O'Brien", "12"};
        for (int i = 0; i < 5; ++i) {
            const auto s = l->createShape(gis::GisShapeType::Point);
            l->addPoint(s, QPointF(i, i));
            l->setAttribute(s, "LANDSCAPE", values[i]);
            // Row 2 gets no Feature and row 3 no Depth, so queries also meet values that were
            // never set. Row 4 has Feature 28 and Depth 2.
            if (i != 2)
                l->setAttribute(s, "Feature", QString::number(i * 7));
            if (i != 3)
                l->setAttribute(s, "Depth", QString::number(i * 0.5));
        }
        return l;
    }();
    return *layer;
}

} // namespace

extern "C" const char *const *DelvescopeFuzzSeeds()
{
    // The closing nullptr ends the list for the driver's loop.
    static const char *const seeds[] = {
        "LANDSCAPE In ('Fen','Island')", "Feature IN(1,2)", "LANDSCAPE = 'O''Brien'",
        "Not LANDSCAPE In ('Fen') AND Feature = 7", "Landscape = Anything",
        "(Feature >= 1 OR Depth < 2) AND LANDSCAPE LIKE 'F%'", "Depth BETWEEN 0 AND 1",
        "Feature IS NOT NULL", "[LANDSCAPE] <> \"Fen\"", nullptr};
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // fromUtf8() turns invalid bytes into replacement characters, so any input becomes a text.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const gis::GisLayerVector &layer = table();
    // The result is evaluated without asking whether the text compiled, so rejected queries take
    // the same path.
    const gis::GisQuery q = gis::GisQuery::compile(text, layer.attributes());
    std::vector<std::uint8_t> all;
    q.evaluate(layer.attributes(), all);
    for (std::uint32_t i = 0; i < layer.attributes().rowCount(); ++i) {
        // evaluate() must leave one entry per row, as all[i] is read for each. The trap ends the
        // process, which a fuzzer records as a crash.
        if (q.matches(layer.attributes(), i) != (all[i] != 0))
            __builtin_trap(); // the two ways of evaluating must agree
    }
    return 0;
}
