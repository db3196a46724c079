#pragma once

// New colours for the display sections of a classified layer. TColorAnalyser looks at the
// sections' colours and picks the changer: one colour shared by every section gives one new
// colour for all (TQBSingleColorChanger); several runs of colours give a new colour per run
// (TQBGroupedColorChanger), so that sections sharing a colour keep sharing one. Sections that
// all have no colour are left alone.
//
// A section is judged by its marker colour on a point layer, its line colour on a line layer
// and its area colour on any other layer. Section 0 (the default) counts like the others.

#include "categories/uColorText.h"

#include <QtGlobal>

namespace gis {
class GisLayerVector;
struct GisSection;
} // namespace gis

/// The common part of the changers: the layer and the colour being given.
class TQBColorChanger {
public:
    /// A changer for `layer` (not owned). The colour starts as no colour.
    explicit TQBColorChanger(gis::GisLayerVector &layer);
    virtual ~TQBColorChanger() = default;

    /// Three random bytes for blue, green and red: blue * 65536 + green * 256 + red.
    static quint32 RandomColour();
    quint32 Colour() const { return FColour; }

protected:
    gis::GisLayerVector &FLayer;
    quint32 FColour = colortext::kNoColor;
};

class TQBSingleColorChanger : public TQBColorChanger {
public:
    using TQBColorChanger::TQBColorChanger;
    /// Gives every section the changer's colour (a random one, drawn once, when it has none):
    /// markers (their outline too where it matched the marker), areas, area outlines, lines
    /// and line outlines.
    void ApplyColour();
};

class TQBGroupedColorChanger : public TQBColorChanger {
public:
    explicit TQBGroupedColorChanger(gis::GisLayerVector &layer);
    /// Walks the sections in order and gives each run of one colour a new random colour;
    /// outlines take the new colour too (a marker's only where it matched the marker).
    void ApplyGrouped();
    /// The colour for a section whose old colour is `old`: a new one whenever it differs from
    /// the previous section's.
    quint32 NextGroupColour(quint32 old);
    int GroupCount() const { return FGroup; }

private:
    quint32 FPrevious = colortext::kNoColor;
    quint32 FBeforePrevious = colortext::kNoColor;
    int FGroup = 1;
};

/// Analyses `layer`'s section colours when made and recolours the sections there and then.
class TColorAnalyser {
public:
    explicit TColorAnalyser(gis::GisLayerVector &layer);
    virtual ~TColorAnalyser() = default;

    /// The colour a section is judged by on `layer`.
    static quint32 SectionColour(const gis::GisLayerVector &layer, const gis::GisSection &section);

    int Runs() const { return FRuns; }

protected:
    /// Counts the runs of colours; one run for all sections gives them one new colour.
    virtual void CheckSingleColour();
    /// Counts again on from the last colour seen; several runs with a repeated colour are
    /// recoloured run by run.
    virtual void CheckColourGroups();
    virtual void FinishAnalysis() {}

private:
    gis::GisLayerVector &FLayer;
    quint32 FLastColour = colortext::kNoColor;
    int FRuns = 0;
    int FCount = 0;
    quint32 FRemembered = colortext::kNoColor;
};
