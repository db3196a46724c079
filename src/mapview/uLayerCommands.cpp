#include "mapview/uLayerCommands.h"

#include "mapview/uWaitCursor.h"
#include "mapview/uZOrderHandler.h"

#include "enginewidgets/GisControlLegend.h"
#include "engine/GisError.h"
#include "engine/GisLayerFactory.h"
#include "enginewidgets/GisViewerWnd.h"
#include "projects/uProjectState.h"
#include "uikit/uStatusPanels.h"

#include <QAction>
#include <QFileInfo>

#include <optional>

namespace {

const QString kFeatures = QStringLiteral("Features");
const QString kDetailedEntities = QStringLiteral("Detailed Entities");
const QString kBaseMapping = QStringLiteral("Archaeological base mapping");
const QString kNoLabels = QStringLiteral("No labels to toggle");
const QString kLegendFilter = QStringLiteral("Legend Filter...");
const QString kDisplayProperties = QStringLiteral("Display Properties...");
constexpr int kBritishNationalGrid = 27700;

/// Releases one drawing lock of the map when it goes out of scope.
class TDrawingLock {
public:
    explicit TDrawingLock(gis::GisMap &map) : FMap(map) { FMap.lock(); }
    ~TDrawingLock() { FMap.unlock(); }
    TDrawingLock(const TDrawingLock &) = delete;
    TDrawingLock &operator=(const TDrawingLock &) = delete;

private:
    gis::GisMap &FMap;
};

/// The look of a vector layer added from a file: silver areas, grey lines, red markers.
void applyAddedLayerLook(gis::GisLayer &layer)
{
    gis::GisSection &section = layer.sections().defaultSection();
    section.area.color = 0xC0C0C0;
    section.line.color = 0x808080;
    section.area.outlineColor = 0x808080;
    section.marker.color = 0x0000FF;
    section.marker.size = 100;
    section.marker.smartSize = 0;
}

} // namespace

TLayerCommands::TLayerCommands(gis::GisViewerWnd &viewer, gis::GisControlLegend &legend, TStatusPanels &statusBar,
                               std::function<QAction *(const QString &)> action, TProjectState &state,
                               TCurrentFields &currentFields, const TMapViewDialogs &dialogs, TLayerCommandHooks hooks)
    : FViewer(viewer), FLegend(legend), FStatusBar(statusBar), FAction(std::move(action)), FState(state),
      FCurrentFields(currentFields), FDialogs(dialogs), FHooks(std::move(hooks))
{
}

QAction *TLayerCommands::act(const char *name) const
{
    return FAction ? FAction(QString::fromLatin1(name)) : nullptr;
}

void TLayerCommands::enable(const char *name, bool on) const
{
    if (QAction *a = act(name))
        a->setEnabled(on);
}

void TLayerCommands::setCaption(const char *name, const QString &caption) const
{
    if (QAction *a = act(name))
        a->setText(caption);
}

QString TLayerCommands::CurrentLayerName() const
{
    return FHooks.currentLayerName ? FHooks.currentLayerName() : FCurrentLayer;
}

void TLayerCommands::setCurrentLayerName(const QString &name)
{
    FCurrentLayer = name;
    if (FHooks.setCurrentLayerName)
        FHooks.setCurrentLayerName(name);
}

void TLayerCommands::ClearCurrentLayer()
{
    setCurrentLayerName(QString());
}

void TLayerCommands::RefreshCurrentLayer(const QString &name)
{
    setCurrentLayerName(name);
    FLegend.setSelectedLayer(name);
    gis::GisMap &map = FViewer.map();

    bool categories = false;
    if (FHooks.hasCategorySections) {
        categories = FHooks.hasCategorySections();
    } else {
        for (const QString &fixed : {kFeatures, kDetailedEntities}) {
            if (const gis::GisLayer *layer = map.find(fixed); layer && layer->sections().count() > 1)
                categories = true;
        }
    }
    enable("aReset", categories);

    if (name.isEmpty()) {
        for (const char *a : {"aLegendFilter", "aColorChange", "aClearLegend", "aDeleteLayer", "aZoomLayer"})
            enable(a, false);
        FStatusBar.setPanelText(0, QStringLiteral("No Current layer selected"));
        enable("aCaptions", false);
        setCaption("aCaptions", kNoLabels);
        return;
    }

    enable("aCaptions", false);
    setCaption("aCaptions", kNoLabels);
    enable("aZoomLayer", true);
    setCaption("aZoomLayer", QStringLiteral("Zoom to active layer ") + name);
    FStatusBar.setPanelText(0, QStringLiteral("Current layer: ") + name);

    gis::GisLayer *layer = map.find(name);
    const int sections = layer ? layer->sections().count() : 0;
    const auto legendFilter = [this](const QString &caption, bool on) {
        setCaption("aLegendFilter", caption);
        enable("aLegendFilter", on);
    };

    if (name == kFeatures || name == kDetailedEntities) {
        enable("aDeleteLayer", false);
        legendFilter(kLegendFilter, true);
        enable("aColorChange", false);
        enable("aClearLegend", false);
        return;
    }
    if (name == kBaseMapping) {
        // Without such a layer in the map there are no sections: taken as one.
        const bool categorised = sections >= 2;
        enable("aDeleteLayer", false);
        legendFilter(categorised ? kLegendFilter : kDisplayProperties, true);
        enable("aColorChange", categorised);
        enable("aClearLegend", categorised);
        return;
    }
    if (!layer) {
        // A name the map does not hold: nothing to remove, filter or colour.
        for (const char *a : {"aDeleteLayer", "aLegendFilter", "aColorChange", "aClearLegend"})
            enable(a, false);
        return;
    }

    enable("aDeleteLayer", !FState.FProjectLayers.contains(name));
    enable("aClearLegend", false);
    if (!layer->isVector()) {
        enable("aLegendFilter", false);
        enable("aColorChange", false);
        return;
    }
    if (sections >= 2) {
        legendFilter(kLegendFilter, true);
        enable("aColorChange", true);
    } else if (sections == 1) {
        legendFilter(kDisplayProperties, true);
        enable("aColorChange", false);
    }
    QString caption = kNoLabels;
    const bool labels = FHooks.labelStateCheck && FHooks.labelStateCheck(*layer, &caption);
    enable("aCaptions", labels);
    setCaption("aCaptions", caption);
}

void TLayerCommands::GIS_LegendClick()
{
    FHelpContext = 11;
    if (const gis::GisLayer *layer = FLegend.selectedLayer())
        RefreshCurrentLayer(layer->name());
}

void TLayerCommands::pmnuLegendPopup()
{
    if (FViewer.map().layerCount() == 0)
        return;
    const gis::GisLayer *layer = FLegend.selectedLayer();
    RefreshCurrentLayer(layer ? layer->name() : QString());
}

const QString &TLayerCommands::AddLayerFilter()
{
    static const QString filter = QStringLiteral(
        "All supported file formats|*.ADF;*.BIL;*.BMP;*.DGN;*.DXF;*.DWG;*.E00;*.GRD;*.GML;*.IMG;*.JPG;*.MIF;*.RT1;*.SHP;*.TAB;*.TIF"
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
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString &pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            patterns << pattern;
            if (pattern.toLower() != pattern)
                patterns << pattern.toLower();
        }
        filters << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

void TLayerCommands::aAddLayerExecute()
{
    if (!FDialogs.askOpenFile)
        return;
    const QString fileName = FDialogs.askOpenFile(QtFilter(AddLayerFilter()), QStringLiteral("shp"));
    if (fileName.isEmpty())
        return;
    AddLayerFile(fileName);
}

gis::GisLayer *TLayerCommands::AddLayerFile(const QString &fileName)
{
    TWaitCursor wait;
    gis::GisMap &map = FViewer.map();
    const QString shortName = QFileInfo(fileName).fileName();
    std::optional<TDrawingLock> lock;
    QString failure;
    try {
        std::unique_ptr<gis::GisLayer> created = gis::GisLayerFactory::create(fileName, shortName);
        if (!created)
            throw gis::GisError(QStringLiteral("Files of type \"%1\" are not map layers this program can read.")
                                    .arg(QFileInfo(fileName).suffix()));
        const bool wasEmpty = map.isEmpty();
        const gis::GisExtent view = FViewer.visibleExtent();
        if (created->isVector()) {
            // No configuration file is read or written for a layer the user adds.
            created->setUseConfig(false);
            applyAddedLayerLook(*created);
        }
        lock.emplace(map);
        gis::GisLayer *layer = map.add(std::move(created));
        RefreshCurrentLayer(layer->name());
        if (layer->epsg() == 0 && layer->wkt().isEmpty()) {
            layer->setEpsg(kBritishNationalGrid);
            map.setEpsg(kBritishNationalGrid);
        }
        if (layer->isRaster())
            PlaceRasterLayer(map, *layer);
        FCurrentFields.Add(layer->name(), QString());
        // Adding a layer never moves the view; only a map that showed nothing shows it whole.
        if (wasEmpty)
            map.fullExtent();
        else
            FViewer.setVisibleExtent(view);
        FLegend.setSelectedLayer(layer->name());
        map.update();
        return layer;
    } catch (const gis::GisError &error) {
        failure = error.message();
    } catch (const std::exception &error) {
        failure = QString::fromLocal8Bit(error.what());
    }
    if (FDialogs.showMessage)
        FDialogs.showMessage(QStringLiteral("An error occurred: unable to open file ") + shortName + QLatin1Char('\n') + failure);
    return nullptr;
}

void TLayerCommands::aDeleteLayerExecute()
{
    const QString name = CurrentLayerName();
    if (name.isEmpty())
        return;
    // The command is offered only for layers the user added; the current layer can have
    // changed since the command's state was set (a removal leaves the base mapping current).
    if (FState.FProjectLayers.contains(name) || name == kFeatures || name == kDetailedEntities || name == kBaseMapping)
        return;
    if (!FDialogs.confirm || !FDialogs.confirm(QStringLiteral("Do you want to remove ") + name + QStringLiteral(" from the project?")))
        return;
    TWaitCursor wait;
    gis::GisMap &map = FViewer.map();
    const gis::GisExtent view = FViewer.visibleExtent();
    map.remove(name);
    FCurrentFields.Remove(name);
    map.recalcExtent();
    FViewer.setVisibleExtent(view);
    map.update();
    setCurrentLayerName(kBaseMapping);
}

void TLayerCommands::aZoomLayerExecute()
{
    gis::GisLayer *layer = FLegend.selectedLayer();
    if (!layer)
        return;
    TWaitCursor wait;
    FViewer.setVisibleExtent(layer->extent());
    layer->setActive(true); // a hidden layer is shown; the legend and the map follow by themselves
}
