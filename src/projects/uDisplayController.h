#pragma once

// The thematic display of the open dataset: the landscape categories chosen in the category
// tree (shown in their colours on "Features" and "Detailed Entities", the other shapes of those
// layers left out) and the classification of a layer by one attribute field (one display
// section per value, in random colours).
//
// The controller changes layers only while the map's drawing is locked. Its drawing hooks run
// on the drawing threads and read only the shape, the layer and the controller's selection,
// which changes only under that lock as well.

#include "categories/uColorText.h"
#include "categories/uMyRec.h"
#include "engine/GisPaintHooks.h"

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class DatasetSession;

namespace gis {
class GisLayer;
class GisLayerVector;
class GisMap;
} // namespace gis

class TDisplayController {
public:
    /// The display of `session`'s map (the session owns it: `session.display()`). A layer the
    /// controller makes current becomes the session's current layer; one it adds joins the
    /// map through `session.addLayer()`, after asking for the labels to go off.
    explicit TDisplayController(DatasetSession &session);

    // -- the selection -------------------------------------------------------------------------
    /// Adds `value` with its colour text (empty: no colour). False, and nothing changes, when
    /// the value is already selected (in any letter case).
    bool AddCategory(const QString &value, const QString &colorText);
    const QString &CategoryField() const { return FCategoryField; }
    void SetCategoryField(const QString &field) { FCategoryField = field; }
    const QString &ExtraText() const { return FExtraText; }
    void SetExtraText(const QString &text) { FExtraText = text; }
    bool HasCategories() const { return !FSelectedCategories.empty(); }
    /// "Features" or "Detailed Entities" has more than its default section.
    bool HasCategorySections() const;
    /// True when `text` is a selected value (any letter case).
    bool IsSelectedValue(const QString &text) const;
    /// The colour of a selected value; the no-colour value for one not selected. Throws
    /// ProgramError naming the text when the value's colour text is no colour.
    quint32 CategoryColor(const QString &value) const;
    /// Selected values in list order, quoted as a query writes them.
    const QStringList &SelectedValues() const { return FSelectedValues; }
    /// The query of the selected landscapes ("LANDSCAPE In ('a','b')"); empty without any.
    QString SelectionQuery() const;
    /// Empties the selection and the category field.
    void ClearSelection();

    // -- the current layer (the session's) -------------------------------------------------------
    QString CurrentLayerName() const;
    void SetCurrentLayer(const QString &name);

    // -- the category tree -------------------------------------------------------------------------
    /// What a click on an entry of the category tree does, by its record: a node naming a layer
    /// finds it (or adds it from the dataset's "spatialdata" folder) and classifies it by the
    /// node's field; any other node sets the category field, adds its category (and shows the
    /// selection) and keeps its extra text. False when the node's layer could neither be found
    /// nor added; that ends the click silently.
    bool NodeClicked(const TMyRec &rec);

    // -- the map -------------------------------------------------------------------------------
    /// The name of the map's layer a category-tree reference names (by layer name exactly,
    /// else by file name in any case); nothing when none.
    std::optional<QString> FindLayer(const QString &reference) const;
    /// Recolours the entity layers from the selection (re-classifying the finds and samples
    /// first unless `skipFindsAndSamples`).
    void ApplyCategories(bool skipFindsAndSamples);
    /// Replaces the sections of `layer` by legend-only sections naming the selected categories.
    void BuildCategoryLegend(gis::GisLayerVector &layer);
    /// Classifies `layer` by `field`; `limitToSelection` keeps to the selected landscapes.
    void ClassifyLayer(gis::GisLayerVector &layer, const QString &field, bool limitToSelection);
    /// Re-classifies "allfinds.shp" and "allsamples.shp" by their current fields.
    void RefreshFindsAndSamples();
    /// Empties the selection and gives both entity layers their one default section back.
    void ResetCategories(bool skipFindsAndSamples);
    /// Recolours an existing classification (TColorAnalyser): one colour shared by all
    /// sections becomes one new colour, each run of colours a new colour. Nothing for a layer
    /// of fewer than two sections or one that is no vector layer.
    void ChangeColours(gis::GisLayer &layer);
    /// For the current layer: fills `all` with every section's caption when it is empty, and
    /// adds the captions of the visible sections to `visible`.
    void VisibleSectionCaptions(QStringList &all, QStringList &visible) const;
    /// The drawing position (from the top) just above or just below the entity layers.
    int EntityZOrder(bool above) const;
    /// Moves the base mapping back below the entity layers and clears `layerName`'s sections.
    void ClearLegend(const QString &layerName);

    // -- drawing ---------------------------------------------------------------------------------
    /// Puts the drawing hooks on "Features", "Detailed Entities" and "Archaeological base
    /// mapping" (those of them the map holds), under the drawing lock.
    void InstallHooks();
    void EntityShapePaint(gis::GisShapePaint &paint) const;
    void EntityLabelPaint(gis::GisLabelPaint &paint) const;
    void BaseMappingLabelPaint(gis::GisLabelPaint &paint) const;
    /// The base mapping's outlines for a view `visibleWidth` map units wide: mid grey up
    /// close, light grey from further away.
    static void BaseMappingLayerPaint(gis::GisSection &section, double visibleWidth);

    static QString Quoted(const QString &value);

private:
    gis::GisMap &map() const;
    /// The layer a node names: found in the map, else opened from the "spatialdata" folder.
    gis::GisLayer *NodeLayer(const QString &reference);
    /// The file `reference` names inside the dataset's "spatialdata" folder (any letter case);
    /// empty when it names none there.
    QString SpatialDataFile(const QString &reference) const;
    gis::GisLayerVector *vectorLayer(const QString &name) const;
    /// The marker style for the next class (2, 3, 4, 1, 0, 5, 6, 7, then again).
    gis::GisMarkerStyle NextMarkerStyle();
    quint32 RandomColor();

    DatasetSession &FSession;
    QStringList FSelectedValues;                                  ///< quoted, sorted, no duplicates
    std::vector<std::pair<QString, TColorString>> FSelectedCategories; ///< sorted by value
    QString FCategoryField;
    QString FExtraText;
    int FMarkerStyle = 0;
    QRandomGenerator FRandom;
};
