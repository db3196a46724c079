/*
 * Gives the display sections of a vector layer new random colours while keeping the way sections
 * share them. Constructing a TColorAnalyser does all the work: it walks the sections to count runs
 * of colour, recolours them at once when there is a single run, then walks them again with the
 * same counters and recolours run by run when there are more. The changers write straight into the
 * layer's section list, so whoever starts them has to tell the map that the layer changed.
 */
#include "projects/uColourChanger.h"

#include "engine/GisLayerVector.h"

#include <QRandomGenerator>

namespace {

/// The one generator of the changers, seeded the first time a changer is made.
QRandomGenerator &generator()
{
    static QRandomGenerator random(QRandomGenerator::securelySeeded());
    return random;
}

bool isLineLayer(const gis::GisLayerVector &layer)
{
    return layer.defaultShapeType() == gis::GisShapeType::Arc;
}

} // namespace

TQBColorChanger::TQBColorChanger(gis::GisLayerVector &layer) : FLayer(layer)
{
    generator();
}

quint32 TQBColorChanger::RandomColour()
{
    QRandomGenerator &random = generator();
    const quint32 blue = random.bounded(256u);
    const quint32 green = random.bounded(256u);
    const quint32 red = random.bounded(256u);
    // Red ends up in the low byte: blue 1, green 2 and red 3 give 65536 + 512 + 3 = 0x010203.
    return blue * 65536 + green * 256 + red;
}

void TQBSingleColorChanger::ApplyColour()
{
    if (FColour == colortext::kNoColor)
        FColour = RandomColour();
    gis::GisSectionList &sections = FLayer.sections();
    for (int i = 0; i < sections.count(); ++i) {
        gis::GisSection &section = sections[i];
        // Compared before the marker takes the new colour, because afterwards the old match could
        // no longer be seen.
        if (section.marker.outlineColor == section.marker.color)
            section.marker.outlineColor = FColour;
        section.marker.color = FColour;
        section.area.color = FColour;
        section.area.outlineColor = FColour;
        section.line.color = FColour;
        section.line.outlineColor = FColour;
    }
}

TQBGroupedColorChanger::TQBGroupedColorChanger(gis::GisLayerVector &layer) : TQBColorChanger(layer) {}

quint32 TQBGroupedColorChanger::NextGroupColour(quint32 old)
{
    // Old colours A, A, B, A draw a new colour at the first, third and fourth call, so the second
    // run of A gets one of its own. A leading run without colour draws nothing and stays without.
    if (old != FPrevious) {
        FBeforePrevious = FPrevious;
        FPrevious = old;
        ++FGroup;
        FColour = RandomColour();
    }
    return FColour;
}

void TQBGroupedColorChanger::ApplyGrouped()
{
    FGroup = 1;
    FPrevious = FBeforePrevious = colortext::kNoColor;
    const bool points = FLayer.isPointLayer();
    const bool lines = isLineLayer(FLayer);
    gis::GisSectionList &sections = FLayer.sections();
    for (int i = 0; i < sections.count(); ++i) {
        gis::GisSection &section = sections[i];
        if (points) {
            const quint32 old = section.marker.color;
            section.marker.color = NextGroupColour(old);
            if (old == section.marker.outlineColor)
                section.marker.outlineColor = section.marker.color;
        } else if (lines) {
            section.line.color = NextGroupColour(section.line.color);
            section.line.outlineColor = section.line.color;
        } else {
            const quint32 colour = NextGroupColour(section.area.color);
            section.area.color = colour;
            section.area.outlineColor = colour;
            section.marker.color = colour;
            section.marker.outlineColor = colour;
            section.line.color = colour;
            section.line.outlineColor = colour;
        }
    }
}

TColorAnalyser::TColorAnalyser(gis::GisLayerVector &layer) : FLayer(layer)
{
    // The second check carries on from the last colour and run count the first one leaves, so the
    // order is fixed. Called from a constructor, these virtual methods run in this class's
    // versions.
    CheckSingleColour();
    CheckColourGroups();
    FinishAnalysis();
}

quint32 TColorAnalyser::SectionColour(const gis::GisLayerVector &layer, const gis::GisSection &section)
{
    if (layer.isPointLayer())
        return section.marker.color;
    if (isLineLayer(layer))
        return section.line.color;
    return section.area.color;
}

void TColorAnalyser::CheckSingleColour()
{
    for (const gis::GisSection &section : FLayer.sections()) {
        const quint32 colour = SectionColour(FLayer, section);
        if (colour != FLastColour) {
            ++FRuns;
            FLastColour = colour;
        }
    }
    if (FRuns == 1)
        TQBSingleColorChanger(FLayer).ApplyColour();
}

void TColorAnalyser::CheckColourGroups()
{
    // The last colour stays the one the first walk ended on: the last section's colour seen
    // again (or any colour met twice) shows that colours repeat.
    for (const gis::GisSection &section : FLayer.sections()) {
        const quint32 colour = SectionColour(FLayer, section);
        if (colour != FLastColour) {
            ++FRuns;
        } else if (FRemembered != FLastColour) {
            ++FCount;
            FRemembered = FLastColour;
        }
    }
    // After a single-colour change the sections no longer match FLastColour, so FRuns grows past 1
    // but FCount stays 0 and they are not recoloured twice.
    if (FRuns >= 2 && FCount > 0)
        TQBGroupedColorChanger(FLayer).ApplyGrouped();
}
