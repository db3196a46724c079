/*
 * Carries out the commands on map layers: choosing the current one, adding one from a file,
 * removing one and zooming to one. The session holds the current layer's name; legend clicks write
 * it there, and the action states are worked out from it. Adding runs from the file dialog,
 * through a choice of layer for files that hold several, to AddLayerFile, which reports its own
 * failures. Adding and removing save the visible extent first and put it back afterwards, except
 * when the map was empty before an addition.
 */
#include "mapview/uLayerCommands.h"

#include "common/ErrorMessage.h"

#include "projects/DatasetSession.h"

#include "uikit/OverrideCursor.h"

#include "enginewidgets/GisControlLegend.h"
#include "engine/GisError.h"
#include "engine/GisLayerFactory.h"
#include "engine/GisLayerSource.h"
#include "enginewidgets/GisViewerWnd.h"
#include "uikit/uStatusPanels.h"
#include "projects/FixedLayerNames.h"

#include <QAction>
#include <QFileInfo>

#include <optional>

namespace {

const QString kNoLabels = QStringLiteral("No labels to toggle");

/// The look of a vector layer added from a file: silver areas, grey lines, red markers.
void applyAddedLayerLook(gis::GisLayer &layer)
{
    gis::GisSection &section = layer.sections().defaultSection();
    section.area.color = 0xC0C0C0;
    section.line.color = 0x808080;
    section.area.outlineColor = 0x808080;
    // Colours are 0x00BBGGRR, so the low byte is red; read as RGB this would be blue.
    section.marker.color = 0x0000FF;
    section.marker.size = 100;
    section.marker.smartSize = 0;
}

} // namespace

TLayerCommands::TLayerCommands(gis::GisViewerWnd &viewer, gis::GisControlLegend &legend, TStatusPanels &statusBar,
                               const TMapViewActions &actions, DatasetSession &session,
                               TMapViewDialogs &dialogs, TLayerCommandHooks hooks)
    : FViewer(viewer), FLegend(legend), FStatusBar(statusBar), FActions(actions), FSession(session),
      FDialogs(dialogs), FHooks(std::move(hooks))
{
}

QString TLayerCommands::CurrentLayerName() const
{
    return FSession.currentLayer();
}

void TLayerCommands::RefreshCurrentLayer(const QString &name)
{
    // Writes the name to the session only. ShowCurrentLayer is the other direction: it displays a
    // name and does not store it.
    FSession.setCurrentLayer(name);
}

void TLayerCommands::ShowCurrentLayer(const QString &name)
{
    FLegend.setSelectedLayer(name);
    FStatusBar.setPanelText(0, name.isEmpty() ? QStringLiteral("No Current layer selected") : QStringLiteral("Current layer: ") + name);
}

void TLayerCommands::updateActions()
{
    // Must come first: it sets the actions from the layer alone, and the checks below only switch
    // them off. In the other order a held command would be enabled again.
    updateLayerActions();
    // Measuring holds every command; a job on the layers (an export) holds the removal.
    const ModalState &modal = FSession.modalState();
    if (!modal.allowsCommands()) {
        FActions.aZoomLayer->setEnabled(false);
        FActions.aCaptions->setEnabled(false);
    }
    if (!modal.allowsDatasetChanges())
        FActions.aDeleteLayer->setEnabled(false);
}

void TLayerCommands::updateLayerActions()
{
    const QString &name = FSession.currentLayer();
    // Switched off up front so that the early returns below leave no caption state from the
    // previous layer.
    FActions.aCaptions->setEnabled(false);
    FActions.aCaptions->setText(kNoLabels);
    if (name.isEmpty()) {
        FActions.aDeleteLayer->setEnabled(false);
        FActions.aZoomLayer->setEnabled(false);
        return;
    }
    FActions.aZoomLayer->setEnabled(true);
    FActions.aZoomLayer->setText(QStringLiteral("Zoom to active layer ") + name);

    gis::GisLayer *layer = FViewer.map().find(name);
    if (name == layernames::Features || name == layernames::DetailedEntities || name == layernames::BaseMapping || !layer) {
        // Layers of fixed role stay; a name the map does not hold has nothing to remove.
        FActions.aDeleteLayer->setEnabled(false);
        return;
    }
    // Layers that belong to the project cannot be removed, which leaves those added by the user.
    FActions.aDeleteLayer->setEnabled(!FSession.projectLayers().contains(name));
    if (!layer->isVector())
        return;
    // The hook both answers whether there are labels and may replace this text. When no hook is
    // set the action stays off with the default text.
    QString caption = kNoLabels;
    const bool labels = FHooks.labelStateCheck && FHooks.labelStateCheck(*layer, &caption);
    FActions.aCaptions->setEnabled(labels);
    FActions.aCaptions->setText(caption);
}

void TLayerCommands::GIS_LegendClick()
{
    FHelpContext = 11;
    // A click that leaves nothing selected keeps the current layer, unlike the popup below, which
    // clears it.
    if (const gis::GisLayer *layer = FLegend.selectedLayer())
        RefreshCurrentLayer(layer->name());
}

void TLayerCommands::pmnuLegendPopup()
{
    // On an empty map the current layer is left as it is.
    if (FViewer.map().layerCount() == 0)
        return;
    const gis::GisLayer *layer = FLegend.selectedLayer();
    RefreshCurrentLayer(layer ? layer->name() : QString());
}

const QString &TLayerCommands::AddLayerFilter()
{
    // Made of label and pattern list in turn, separated by bars, with semicolons between patterns.
    // QtFilter relies on that pairing, so a new format needs both parts.
    static const QString filter = QStringLiteral(
        "All supported file formats|*.ADF;*.BIL;*.BMP;*.DGN;*.DXF;*.DWG;*.E00;*.FGB;*.GEOJSON;*.GPKG;*.GRD;*.GML;*.IMG;*.JPG;"
        "*.JSON;*.MIF;*.RT1;*.SHP;*.TAB;*.TIF;*.TIFF"
        "|GeoPackage (*.gpkg)|*.GPKG|GeoJSON (*.geojson, *.json)|*.GEOJSON;*.JSON|FlatGeobuf (*.fgb)|*.FGB"
        "|GeoTIFF and Cloud-Optimized GeoTIFF (*.tif, *.tiff)|*.TIF;*.TIFF"
        "|ArcView Shape Files (*.shp)|*.SHP|Autocad (*.dxf)|*.DXF|Autocad 2000 (*.dwg)|*.DWG"
        "|MapInfo Interchange (*.mif, *.mid)|*.MIF|MapInfo Native Format (*.tab)|*.TAB"
        "|Microstation Native Format (*.dgn)|*.DGN|ArcInfo Export ARC segment (*.e00)|*.E00"
        "|ArcInfo Export PAL segment (*.e00)|*.E00|ArcInfo Export LAB segment (*.e00)|*.E00|OpenGIS GML2 (*.gml)|*.GML"
        "|ArcInfo Ascii Grid (*.grd)|*.GRD|ArcInfo Binary Grid (*.adf)|*.ADF|Erdas Imagine Image File Format (*.img)|*.IMG"
        "|BMP uncompresssed (*.bmp)|*.BMP|JPEG (*.jpg)|*.JPG|TIFF Uncompressed (*.tif)|*.TIF|SPOT BIL (*.bil)|*.BIL"
        "|TatukGIS PixelStore2 (*ttkps)|*.ttkps");
    return filter;
}

QString TLayerCommands::QtFilter(const QString &pairs)
{
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    // Stepping by two takes a label and its patterns together; a last label without patterns is
    // dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString &pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            patterns << pattern;
            // Adds a lower-case twin for file systems that tell case apart. "Autocad
            // (*.dxf)|*.DXF" becomes "Autocad (*.dxf) (*.DXF *.dxf)", while a pattern already in
            // lower case is listed once.
            if (pattern.toLower() != pattern)
                patterns << pattern.toLower();
        }
        filters << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

void TLayerCommands::aAddLayerExecute()
{
    const QString fileName = FDialogs.askOpenFile(QtFilter(AddLayerFilter()), QStringLiteral("shp"));
    if (fileName.isEmpty())
        return;
    if (!gis::isMultiLayerFile(fileName)) {
        AddLayerFile(fileName);
        return;
    }
    // A GeoPackage may hold several layers: the user picks one.
    std::vector<gis::GisSourceLayer> layers;
    // Listing the layers opens the file and can throw; the user is told and nothing is added.
    try {
        layers = gis::listSourceLayers(fileName);
    } catch (const std::exception &error) {
        FSession.tell(QStringLiteral("An error occurred: unable to open file ") + QFileInfo(fileName).fileName()
                          + QLatin1Char('\n') + errorMessage(error),
                      false);
        return;
    }
    QStringList names;
    for (const gis::GisSourceLayer &layer : layers) {
        if (!layer.name.isEmpty())
            names << layer.name;
    }
    if (names.isEmpty()) { // no named layer: the file's own (a single raster)
        AddLayerFile(fileName);
        return;
    }
    // With a single named layer there is nothing to ask, so it is taken directly.
    QString chosen = names.first();
    if (names.size() > 1) {
        chosen = FDialogs.chooseItem(QStringLiteral("%1 holds several layers. Which one do you want to add?")
                                         .arg(QFileInfo(fileName).fileName()),
                                     names);
        if (chosen.isEmpty())
            return;
    }
    // File and layer name travel as one string, which AddLayerFile takes apart again with
    // GisLayerSource::parse.
    AddLayerFile(gis::GisLayerSource{fileName, chosen}.text());
}

gis::GisLayer *TLayerCommands::AddLayerFile(const QString &fileName)
{
    const OverrideCursor wait;
    gis::GisMap &map = FViewer.map();
    const gis::GisLayerSource source = gis::GisLayerSource::parse(fileName);
    const QString fileShortName = QFileInfo(source.file).fileName();
    // A layer of a file of several is named after both: "roads (world.gpkg)".
    const QString shortName = source.layer.isEmpty() ? fileShortName : QStringLiteral("%1 (%2)").arg(source.layer, fileShortName);
    // Filled inside the try only after the file has been opened, so reading it does not hold the
    // lock. Once taken, it lasts until the method returns.
    std::optional<gis::GisMapLock> lock;
    QString failure;
    try {
        // An empty result means an unsupported type; it is turned into an exception so that it
        // shares the one failure path below.
        std::unique_ptr<gis::GisLayer> created = gis::GisLayerFactory::create(fileName, shortName);
        if (!created)
            throw gis::GisError(QStringLiteral("Files of type \"%1\" are not map layers this program can read.")
                                    .arg(QFileInfo(source.file).suffix()));
        // Both values must be read before the layer goes in, since afterwards the map is no longer
        // empty.
        const bool wasEmpty = map.isEmpty();
        const gis::GisExtent view = FViewer.visibleExtent();
        if (created->isVector()) {
            // No configuration file is read or written for a layer the user adds.
            created->setUseConfig(false);
            applyAddedLayerLook(*created);
        }
        lock.emplace(map);
        // Ownership passes to the session here; from now on the method works with a plain pointer
        // to the stored layer.
        gis::GisLayer *layer = &FSession.addLayer(std::move(created));
        RefreshCurrentLayer(layer->name());
        // A layer with neither an EPSG code nor WKT does not say where it lies, so it is taken to
        // be in the British National Grid, and the map is set to match.
        if (layer->epsg() == 0 && layer->wkt().isEmpty()) {
            layer->setEpsg(kBritishNationalGrid);
            map.setEpsg(kBritishNationalGrid);
        }
        // Adding a layer never moves the view; only a map that showed nothing shows it whole.
        if (wasEmpty)
            FViewer.fullExtent();
        else
            FViewer.setVisibleExtent(view);
        // aZoomLayerExecute works on the legend's selection, so the new layer is selected there as
        // well as made current.
        FLegend.setSelectedLayer(layer->name());
        map.update();
        return layer;
    } catch (const std::exception &error) {
        failure = errorMessage(error);
    }
    FSession.tell(QStringLiteral("An error occurred: unable to open file ") + fileShortName + QLatin1Char('\n') + failure, false);
    return nullptr;
}

void TLayerCommands::aDeleteLayerExecute()
{
    const QString name = CurrentLayerName();
    if (name.isEmpty())
        return;
    // The command is offered only for layers the user added; the current layer can have
    // changed since the command's state was set (a removal leaves the base mapping current).
    if (FSession.projectLayers().contains(name) || name == layernames::Features || name == layernames::DetailedEntities || name == layernames::BaseMapping)
        return;
    // Nothing has been changed up to this point, so a refusal leaves the project as it was.
    if (!FDialogs.confirm(QStringLiteral("Do you want to remove ") + name + QStringLiteral(" from the project?")))
        return;
    const OverrideCursor wait;
    gis::GisMap &map = FViewer.map();
    const gis::GisExtent view = FViewer.visibleExtent();
    map.remove(name);
    // The field entry is kept by layer name; left behind, it would apply to a later layer of the
    // same name.
    FSession.layerFields().Remove(name);
    map.recalcExtent();
    // The extent saved before the removal is put back, so the user's view stays where it was.
    FViewer.setVisibleExtent(view);
    map.update();
    // Keeps the session from naming a layer the map no longer holds.
    FSession.setCurrentLayer(layernames::BaseMapping);
}

void TLayerCommands::aZoomLayerExecute()
{
    // Uses the legend's selection, not the session's name, and does nothing without one.
    gis::GisLayer *layer = FLegend.selectedLayer();
    if (!layer)
        return;
    const OverrideCursor wait;
    FViewer.setVisibleExtent(layer->extent());
    if (!layer->active()) {
        // A hidden layer is shown; the legend and the map follow by themselves.
        const gis::GisMapLock locked(FViewer.map());
        layer->setActive(true);
    }
}
