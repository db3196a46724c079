#pragma once

// Map labels: which of the three labelled layers carries labels and how they look (relabel),
// and the per-layer toggle of the labels a dataset configures for any other layer.

#include "common/uSortedNames.h"

#include "engine/GisTypes.h"

#include <QString>

namespace gis {
class GisLayer;
class GisMap;
} // namespace gis

/// The caption toolbar's choices, as relabel reads them.
struct TLabelLook {
    /// The choices of the captions list, in its order.
    enum Choice { LabelDetailedEntities = 0, LabelFeatures = 1, LabelInterventions = 2, NoLabels = 3 };
    int choice = LabelDetailedEntities;
    gis::GisColor textColor = 0x000000;
    gis::GisColor panelColor = 13303807; ///< a pale yellow
    bool panels = true;                  ///< labels drawn on panels
    int fontSize = 7;
    QString fontName = QStringLiteral("Arial");
};

class TMapLabels {
public:
    /// The text colour written instead of black when labels are drawn without panels.
    static constexpr gis::GisColor kNearBlack = 0x060606;
    /// The label width for a font size, in the engine's label size units; `current` for a size
    /// the table does not name.
    static int LabelWidth(int fontSize, int current);

    /// The map is not owned and must outlive this object.
    explicit TMapLabels(gis::GisMap &map) : FMap(map) {}

    enum class Result { Done, NoLayer };
    /// Applies `look` to the map: clears the labels of the three labelled layers and labels the
    /// chosen one by its field, or, for "No Labels", clears their labels, their shapes' own label
    /// fields and their scopes. Without panels a black text colour becomes kNearBlack, written
    /// back into `look`. NoLayer when the chosen layer is not in the map (nothing changes).
    Result Relabel(TLabelLook &look);

    /// Whether the label toggle applies to `layer`; sets `caption` ("Toggle labels on" or
    /// "Toggle labels off") when it does and leaves it alone otherwise.
    bool LabelStateCheck(const gis::GisLayer &layer, QString *caption) const;
    /// Switches the labels a dataset configures for `layer` off, or back on from its
    /// configuration file (through a temporary hidden layer "temp1"). Nothing for a layer that
    /// does not use its configuration file. An error reading the file is passed on after the
    /// temporary layer is gone and the layer is no longer listed as switched off.
    void ToggleLabels(gis::GisLayer &layer);
    /// The layers whose configured labels are switched off; kept while the program runs.
    const TSortedNames &LabelsOffLayers() const { return FLabelsOffLayers; }

private:
    gis::GisMap &FMap;
    TSortedNames FLabelsOffLayers;
};
