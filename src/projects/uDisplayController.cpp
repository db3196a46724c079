/*
 * Turns clicks in the category tree into what the map shows. A click either opens or classifies a
 * layer, or adds a category to the selection, which ApplyCategories then writes onto the entity
 * layers as colours of single shapes, with a legend built from the same selection. The finds and
 * samples layers are instead divided into sections by field value, limited by a query made from
 * the selection. Paint hooks consult the selection and the default section's colour during drawing
 * to leave out what belongs to no category. Selection and sections are shared with these hooks, so
 * they are changed under the map's lock.
 */
#include "projects/uDisplayController.h"

#include "common/ErrorMessage.h"
#include "engine/GisLayerFactory.h"
#include "engine/GisLayerVector.h"
#include "engine/GisMap.h"
#include "engine/GisQueryText.h"
#include "projects/uColourChanger.h"
#include "projects/DatasetSession.h"
#include "projects/FixedLayerNames.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {
const QString kLandscapeField = QStringLiteral("LANDSCAPE");
const QString kLegendOnlyQuery = QStringLiteral("Landscape = Anything");

// Colours hold red in the low byte and blue in the third, the layout RandomColor also produces.
constexpr gis::GisColor kRed = 0x0000FF;
constexpr gis::GisColor kMidGrey = 0x808080;
constexpr gis::GisColor kLightGrey = 0xD4D4D4;
constexpr double kOutlineSwitchWidth = 100.0;

bool lessNoCase(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

/// The look a shape has now: its own colours over those of the section it is drawn with
/// (`sectionIndex`, or found from the queries when -1).
gis::GisShapeOverride currentLook(const gis::GisLayerVector &layer, std::uint32_t shape, int sectionIndex = -1)
{
    // The override's flags tell which of its values are set. Only the values without a flag are
    // filled in from the section; the flags themselves are returned as they were.
    const gis::GisShapeOverride own = layer.shapeOverride(shape);
    const gis::GisSection &section = layer.sections()[sectionIndex >= 0 ? sectionIndex : layer.chooseSection(shape)];
    gis::GisShapeOverride look = own;
    if (!(own.flags & gis::GisShapeOverride::AreaColor))
        look.areaColor = section.area.color;
    if (!(own.flags & gis::GisShapeOverride::OutlineColor))
        look.outlineColor = section.area.outlineColor;
    if (!(own.flags & gis::GisShapeOverride::Pattern))
        look.pattern = section.area.pattern;
    return look;
}

/// Label settings of the layer, over those a shape would otherwise use. They are the default
/// section's, where the caption toolbar writes them: the other sections (legend-only
/// categories, the classes of a classification) keep the labels they were copied with.
void copyLayerLabel(const gis::GisLayerVector &layer, gis::GisLabelPaint &paint)
{
    paint.label = layer.sections().defaultSection().label;
}

} // namespace

TDisplayController::TDisplayController(DatasetSession &session)
    : FSession(session), FRandom(QRandomGenerator::securelySeeded())
{
}

gis::GisMap &TDisplayController::map() const
{
    return FSession.map();
}

gis::GisLayerVector *TDisplayController::vectorLayer(const QString &name) const
{
    return dynamic_cast<gis::GisLayerVector *>(map().find(name));
}

QString TDisplayController::Quoted(const QString &value)
{
    return gis::queryText(value);
}

// -- the selection ------------------------------------------------------------------------------

bool TDisplayController::AddCategory(const QString &value, const QString &colorText)
{
    // The list is kept sorted without regard to case, so the lower bound is both the place of an
    // equal entry and the place to insert a new one.
    const auto at = std::lower_bound(FSelectedCategories.begin(), FSelectedCategories.end(), value,
                                     [](const auto &entry, const QString &v) { return lessNoCase(entry.first, v); });
    // A value already selected keeps the colour it was first added with.
    if (at != FSelectedCategories.end() && QString::compare(at->first, value, Qt::CaseInsensitive) == 0)
        return false;
    gis::GisMapLock lock(map());
    // The colour text is stored as given; CategoryColor is where a text that yields no colour
    // raises an error.
    FSelectedCategories.insert(at, {value, TColorString(colorText)});
    const QString quoted = Quoted(value);
    // The quoted values form a second list with its own sorting, made for the binary search in
    // IsSelectedValue and for the operands of SelectionQuery.
    const auto v = std::lower_bound(FSelectedValues.begin(), FSelectedValues.end(), quoted, lessNoCase);
    if (v == FSelectedValues.end() || QString::compare(*v, quoted, Qt::CaseInsensitive) != 0)
        FSelectedValues.insert(v, quoted);
    return true;
}

bool TDisplayController::HasCategorySections() const
{
    for (const QString &name : {layernames::Features, layernames::DetailedEntities}) {
        // The default section counts as one, so only a second section shows that categories or
        // classes were added.
        if (const gis::GisLayer *layer = map().find(name); layer && layer->sections().count() > 1)
            return true;
    }
    return false;
}

bool TDisplayController::IsSelectedValue(const QString &text) const
{
    // The text has to be quoted as AddCategory quoted it, and searched with the same comparison
    // the list is sorted by.
    const QString quoted = Quoted(text);
    return std::binary_search(FSelectedValues.begin(), FSelectedValues.end(), quoted, lessNoCase);
}

quint32 TDisplayController::CategoryColor(const QString &value) const
{
    const auto at = std::lower_bound(FSelectedCategories.begin(), FSelectedCategories.end(), value,
                                     [](const auto &entry, const QString &v) { return lessNoCase(entry.first, v); });
    // No colour is also the answer for a value that is not selected; a caller that must tell the
    // two apart asks IsSelectedValue first, as ApplyCategories does.
    if (at == FSelectedCategories.end() || QString::compare(at->first, value, Qt::CaseInsensitive) != 0)
        return colortext::kNoColor;
    if (const std::optional<quint32> color = at->second.Color())
        return *color;
    throw ProgramError(QStringLiteral("'%1' is not a valid colour (category \"%2\")").arg(at->second.Text(), value));
}

QString TDisplayController::SelectionQuery() const
{
    // An empty query stands for no limit: ClassifyLayer then neither prefixes its section queries
    // nor adds a section for the shapes outside the selection.
    if (FSelectedValues.isEmpty())
        return {};
    return gis::queryInOperands(kLandscapeField, FSelectedValues);
}

void TDisplayController::ClearSelection()
{
    gis::GisMapLock lock(map());
    FSelectedCategories.clear();
    FSelectedValues.clear();
    FCategoryField.clear();
}

QString TDisplayController::CurrentLayerName() const
{
    return FSession.currentLayer();
}

void TDisplayController::SetCurrentLayer(const QString &name)
{
    FSession.setCurrentLayer(name);
}

// -- the category tree ----------------------------------------------------------------------------

bool TDisplayController::NodeClicked(const TMyRec &rec)
{
    // A node that names a layer is dealt with entirely in this block and leaves the selected
    // categories as they are; the code after it serves category nodes.
    if (!rec.LayerRef.isEmpty()) {
        gis::GisMapLock lock(map());
        gis::GisLayer *layer = nullptr;
        try {
            layer = NodeLayer(rec.LayerRef);
        } catch (const std::exception &) {
            // A layer that cannot be opened is left out without a word, as one that is missing.
            layer = nullptr;
        }
        if (!layer)
            return false;
        const QString name = layer->name();
        if (!rec.FieldName.isEmpty()) {
            auto *vector = dynamic_cast<gis::GisLayerVector *>(layer);
            // A layer without a path is judged by the extension of its name.
            const QString file = vector ? (vector->path().isEmpty() ? vector->name() : vector->path()) : QString();
            if (!rec.CategoryValue.isEmpty()) {
                // Emptying the current field keeps RefreshFindsAndSamples from classifying this
                // layer again; the field it had moves to the previous one.
                FSession.layerFields().SetCurrentField(name, QString());
            } else if (vector && QFileInfo(file).suffix().compare(QStringLiteral("shp"), Qt::CaseInsensitive) == 0) {
                const bool points = vector->isPointLayer();
                // Recorded before ClassifyLayer, which compares the field with the previous one.
                // The first click on a field makes it current and builds classes; a second click
                // makes it previous as well, and the existing classes only get new colours.
                if (points)
                    FSession.layerFields().SetCurrentField(name, rec.FieldName);
                ClassifyLayer(*vector, rec.FieldName, points && (name == layernames::AllFinds || name == layernames::AllSamples));
            }
        }
        SetCurrentLayer(name);
        return true;
    }

    bool changed = false;
    if (!rec.FieldName.isEmpty()) {
        // Set before ApplyCategories, which looks up each shape's value in this field.
        SetCategoryField(rec.FieldName);
        changed = true;
    }
    if (!rec.CategoryValue.isEmpty()) {
        // The result is not needed: clicking a category that is already selected applies the
        // selection again.
        AddCategory(rec.CategoryValue, rec.ColorText);
        ApplyCategories(false);
        changed = true;
    }
    if (!rec.ExtraText.isEmpty()) {
        SetExtraText(rec.ExtraText);
        changed = true;
    }
    if (changed)
        map().update();
    return true;
}

gis::GisLayer *TDisplayController::NodeLayer(const QString &reference)
{
    if (const std::optional<QString> found = FindLayer(reference)) {
        // FindLayer gives the layer's exact name, which is traced back here to the layer itself.
        for (const auto &layer : map().layers()) {
            if (layer->name() == *found)
                return layer.get();
        }
    }
    const QString path = SpatialDataFile(reference);
    if (path.isEmpty())
        return nullptr;
    QString relative = reference;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString name = QFileInfo(relative).fileName();
    std::unique_ptr<gis::GisLayer> created;
    if (relative.endsWith(QStringLiteral(".shp"))) {
        auto vector = std::make_unique<gis::GisLayerVector>(path, name);
        FSession.requestLabelsOff();
        // A shapefile is added only to a map that already holds a layer; otherwise the object just
        // made is released on return.
        if (map().layerCount() == 0)
            return nullptr;
        // A layer other than these three uses its configuration and takes the entity layers' place
        // on the map; ApplyCategories and ResetCategories switch those on again.
        const bool ownLook = name != layernames::AllFinds && name != layernames::BaseMapping && name != layernames::AllSamples;
        if (ownLook) {
            for (const QString &entities : {layernames::DetailedEntities, layernames::Features}) {
                if (gis::GisLayer *layer = map().find(entities))
                    layer->setActive(false);
            }
        }
        vector->setUseConfig(ownLook);
        vector->sections().current().marker.smartSize = 0;
        created = std::move(vector);
    } else {
        created = gis::GisLayerFactory::create(path, name);
        if (!created)
            return nullptr;
    }
    // Ownership passes to the session, so the layer is used through the returned reference from
    // here on.
    gis::GisLayer &layer = FSession.addLayer(std::move(created));
    map().recalcExtent();
    return &layer;
}

QString TDisplayController::SpatialDataFile(const QString &reference) const
{
    // The dataset's folder; for a map opened from a project file alone, the file's folder.
    QString folder;
    if (!FSession.root().isEmpty()) {
        folder = FSession.datasetFile(QStringLiteral("spatialdata"));
    } else if (!map().projectPath().isEmpty()) {
        const QDir projectFolder = QFileInfo(map().projectPath()).absoluteDir();
        folder = projectFolder.filePath(QStringLiteral("spatialdata"));
        // Finds the folder under any spelling of its name, which matters on file systems that
        // distinguish letter case.
        for (const QString &entry : projectFolder.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (entry.compare(QStringLiteral("spatialdata"), Qt::CaseInsensitive) == 0)
                folder = projectFolder.filePath(entry);
        }
    } else {
        return {};
    }
    folder = QDir::cleanPath(folder);
    QString relative = reference;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Cleaning resolves ".." before the prefix test: with the folder /d/spatialdata, the reference
    // ..\x.shp becomes /d/x.shp and is refused. The slash in the test also keeps out a neighbour
    // such as /d/spatialdata2.
    const QString path = QDir::cleanPath(folder + QLatin1Char('/') + relative);
    if (!path.startsWith(folder + QLatin1Char('/')))
        return {}; // the dataset's layers are inside its folder
    if (QFileInfo(path).isFile())
        return path;
    const QFileInfo info(path);
    const QDir dir = info.dir();
    // Second try for a file whose name differs only in letter case. The folders on the way to it
    // must already be spelled as on disk.
    for (const QString &entry : dir.entryList(QDir::Files)) {
        if (entry.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return {};
}

// -- the map ------------------------------------------------------------------------------------

std::optional<QString> TDisplayController::FindLayer(const QString &reference) const
{
    const gis::GisMap &m = map();
    if (m.layerCount() == 0)
        return std::nullopt;
    // Either separator may come last: for a\b/c.shp the later one is at 3, leaving c.shp. Without
    // a separator both searches give -1 and the whole reference is used.
    const qsizetype slash = std::max(reference.lastIndexOf(QLatin1Char('\\')), reference.lastIndexOf(QLatin1Char('/')));
    const QString fileName = reference.mid(slash + 1);
    for (const auto &layer : m.layers()) {
        if (layer->name() == fileName)
            return layer->name();
    }
    // Layer names go first; the file behind a layer is asked about only when no name matches
    // exactly.
    if (const gis::GisLayer *layer = m.findByFileName(fileName))
        return layer->name();
    return std::nullopt;
}

void TDisplayController::ApplyCategories(bool skipFindsAndSamples)
{
    if (map().layerCount() == 0)
        return;
    gis::GisMapLock lock(map());
    // Done before the entity layers, and it changes the session's current layer when a finds or
    // samples layer is present.
    if (!skipFindsAndSamples)
        RefreshFindsAndSamples();
    // Not reset between the two layers: once DetailedEntities has a match, Features gets the
    // legend too.
    bool matched = false;
    for (const QString &name : {layernames::DetailedEntities, layernames::Features}) {
        gis::GisLayerVector *layer = vectorLayer(name);
        if (!layer)
            continue;
        layer->setActive(true);
        const bool any = HasCategories();
        // The section each shape is drawn with now (-1: not drawn), taken before any shape
        // changes; and each value's colour, worked out once.
        const std::vector<std::int16_t> drawnWith = layer->drawSections();
        const int field = layer->attributes().fieldIndex(FCategoryField);
        QHash<QString, std::optional<quint32>> colours;
        for (std::uint32_t shape = 0; shape < layer->shapeCount(); ++shape) {
            if (layer->isDeleted(shape))
                continue;
            // Without categories the shapes lose their own colours and go back to the look of
            // their sections.
            if (!any) {
                layer->clearShapeOverrides(shape);
                continue;
            }
            const QString value = field < 0 ? QString() : layer->attributes().text(shape, field);
            // The cache also keeps values that are not selected, as an empty optional, so each
            // distinct value is looked up once however many shapes share it.
            auto known = colours.find(value);
            if (known == colours.end()) {
                std::optional<quint32> colour;
                if (IsSelectedValue(value))
                    colour = CategoryColor(value);
                known = colours.insert(value, colour);
            }
            if (const std::optional<quint32> c = *known) {
                // A shape hidden earlier has to come back when its value is among the selected
                // ones.
                layer->setShapeHidden(shape, false);
                matched = true;
                // A selected value without a colour still has to stand out, so it gets red cross
                // hatching with a black outline.
                if (*c == colortext::kNoColor) {
                    layer->setShapeAreaColor(shape, kRed);
                    layer->setShapePattern(shape, gis::GisPattern::Cross);
                    layer->setShapeOutlineColor(shape, 0);
                } else {
                    layer->setShapeAreaColor(shape, *c);
                    layer->setShapePattern(shape, gis::GisPattern::Solid);
                    layer->setShapeOutlineColor(shape, *c);
                }
            } else if (!(layer->shapeOverride(shape).flags & gis::GisShapeOverride::Hidden)) {
                // With -1, for a shape that was not drawn, currentLook picks the section from the
                // queries instead.
                const int section = shape < drawnWith.size() && drawnWith[shape] >= 0 ? drawnWith[shape] : -1;
                // The present look is fixed on the shape itself, because BuildCategoryLegend may
                // replace the sections it comes from. A shape drawn green by a class thus stays
                // green after that class is gone.
                const gis::GisShapeOverride look = currentLook(*layer, shape, section);
                layer->setShapeAreaColor(shape, look.areaColor);
                layer->setShapeOutlineColor(shape, look.outlineColor);
                layer->setShapePattern(shape, look.pattern);
            }
        }
        // Only after the loop, since the loop still reads the old sections.
        if (matched)
            BuildCategoryLegend(*layer);
        map().notifyLayerChanged(layer);
    }
}

void TDisplayController::BuildCategoryLegend(gis::GisLayerVector &layer)
{
    gis::GisMapLock lock(map());
    gis::GisSectionList &sections = layer.sections();
    sections.clear();
    // The selection is sorted, so the legend comes out in alphabetical order without regard to
    // case.
    for (const auto &[value, colour] : FSelectedCategories) {
        gis::GisSection &section = sections.add();
        section.query = kLegendOnlyQuery;
        section.legend = value;
        section.area.color = CategoryColor(value);
        // White would hardly show in the legend, so the entry gets the same red hatching and black
        // outline that ApplyCategories gives shapes without a colour.
        if (section.area.color == 0xFFFFFF) {
            section.area.outlineColor = 0;
            section.area.color = kRed;
            section.area.pattern = gis::GisPattern::Cross;
        }
        section.area.showLegend = true;
    }
    map().notifyLayerChanged(&layer);
}

gis::GisMarkerStyle TDisplayController::NextMarkerStyle()
{
    static constexpr gis::GisMarkerStyle kCycle[] = {
        gis::GisMarkerStyle::Cross,        gis::GisMarkerStyle::DiagCross,    gis::GisMarkerStyle::TriangleUp,
        gis::GisMarkerStyle::Circle,       gis::GisMarkerStyle::Box,          gis::GisMarkerStyle::TriangleDown,
        gis::GisMarkerStyle::TriangleLeft, gis::GisMarkerStyle::TriangleRight,
    };
    const gis::GisMarkerStyle style = kCycle[FMarkerStyle];
    // The divisor must equal the number of styles in the table. The ninth class starts again with
    // Cross.
    FMarkerStyle = (FMarkerStyle + 1) % 8;
    return style;
}

quint32 TDisplayController::RandomColor()
{
    const quint32 blue = FRandom.bounded(256u);
    const quint32 green = FRandom.bounded(256u);
    const quint32 red = FRandom.bounded(256u);
    return blue * 65536 + green * 256 + red;
}

void TDisplayController::ClassifyLayer(gis::GisLayerVector &layer, const QString &field, bool limitToSelection)
{
    gis::GisMapLock lock(map());
    const QString name = layer.name();
    // The classes for this field already exist, so the sections stay and only their colours
    // change.
    if (field == FSession.layerFields().PreviousField(name)) {
        ChangeColours(layer);
    } else {
        const QString prefix = limitToSelection ? SelectionQuery() : QString();

        // The distinct values in any letter case (the first spelling met stays), sorted.
        QStringList values;
        // Holds both the folded form and each spelling met, which saves folding a repeated
        // spelling. For Roman, ROMAN, Roman: the first adds "roman" and "Roman" and is kept, the
        // second is rejected by its folded form, the third at the first test.
        QSet<QString> seen;
        const int column = layer.attributes().fieldIndex(field);
        const std::vector<std::uint32_t> shapes = layer.findShapes(layer.extent(), prefix);
        for (const std::uint32_t shape : shapes) {
            const QString value = column < 0 ? QString() : layer.attributes().text(shape, column);
            if (!seen.contains(value)) {
                const QString folded = value.toCaseFolded();
                if (!seen.contains(folded)) {
                    seen.insert(folded);
                    values << value;
                }
                seen.insert(value);
            }
        }
        // Taken before the sections are cleared, because the look of the last shape found may come
        // from one of them. It becomes the marker colour of the sections on layers without points.
        const gis::GisColor lastOutline = shapes.empty() ? 0 : currentLook(layer, shapes.back()).outlineColor;
        std::stable_sort(values.begin(), values.end(), lessNoCase);

        gis::GisSectionList &sections = layer.sections();
        int markerSize = 120;
        // An existing classification hands on its largest marker: sizes 20, 80 and 0 give 80. The
        // maximum passes over the small marker for blank values and the zero size of the
        // unselected shapes. This too has to precede the clearing.
        if (sections.count() >= 2) {
            markerSize = 0;
            for (const gis::GisSection &section : sections)
                markerSize = std::max(markerSize, section.marker.size);
        }
        sections.clear();
        // Each classification starts the styles from the beginning, so the same sorted values get
        // the same marker shapes again.
        FMarkerStyle = 0;
        FRandom.seed(QRandomGenerator::system()->generate());

        const bool points = layer.isPointLayer();
        for (const QString &value : values) {
            gis::GisSection &section = sections.add();
            section.query = gis::queryEquals(field, value);
            // The class then takes only shapes that have the value and also belong to the selected
            // categories.
            if (!prefix.isEmpty())
                section.query = prefix + QStringLiteral(" AND ") + section.query;
            section.legend = value;
            // Named values get a random colour; blank ones are kept inconspicuous, as small grey
            // markers on points and without a fill colour set here on other layers.
            if (!value.isEmpty() && points) {
                section.marker.pattern = gis::GisPattern::Solid;
                section.marker.size = markerSize;
                section.marker.color = RandomColor();
            } else if (!value.isEmpty()) {
                section.marker.color = lastOutline;
                section.area.color = RandomColor();
                section.area.outlineColor = 0;
                section.area.pattern = gis::GisPattern::Solid;
            } else if (points) {
                if (name == layernames::AllFinds)
                    section.legend = QStringLiteral("Other Finds");
                section.marker.size = 20;
                section.marker.color = kMidGrey;
            } else {
                if (name == layernames::BaseMapping) {
                    section.legend = QStringLiteral("Unexcavated");
                    // Blank values bring the base mapping in front of the entity layers;
                    // ClearLegend puts it behind them again.
                    map().setZOrder(&layer, EntityZOrder(true));
                }
                section.marker.color = lastOutline;
            }
            if (points) {
                section.marker.showLegend = true;
                section.marker.style = NextMarkerStyle();
                section.marker.symbolRotate = 0;
                section.marker.outlineStyle = gis::GisPenStyle::Solid;
                section.marker.outlineWidth = 1;
                // ChangeColours leaves this outline alone unless the marker happens to have the
                // same colour, since the changers recolour a marker outline only where it matched.
                section.marker.outlineColor = 0x010101;
                section.marker.outlinePattern = gis::GisPattern::Solid;
                section.marker.smartSize = 0;
                section.marker.smartSizeField.clear();
            } else {
                section.area.showLegend = true;
            }
        }
        // Points outside the selection match none of the classes above. They get a section of
        // their own with no size, fill or outline, so that they do not show up in the default
        // look.
        if (points && !prefix.isEmpty()) {
            gis::GisSection &others = sections.add();
            others.query = QStringLiteral("Not ") + prefix;
            others.marker.pattern = gis::GisPattern::Transparent;
            others.marker.size = 0;
            others.marker.outlineStyle = gis::GisPenStyle::Clear;
        }
        map().notifyLayerChanged(&layer);
    }
    SetCurrentLayer(name);
}

void TDisplayController::RefreshFindsAndSamples()
{
    // Both ways through the loop make the layer current, so when both layers are on the map the
    // samples layer ends up as the current one.
    for (const QString &reference : {layernames::AllFinds, layernames::AllSamples}) {
        const std::optional<QString> found = FindLayer(reference);
        if (!found)
            continue;
        gis::GisLayerVector *layer = vectorLayer(*found);
        if (!layer)
            continue;
        const QString field = FSession.layerFields().CurrentField(*found);
        if (!field.isEmpty()) {
            ClassifyLayer(*layer, field, true);
            continue;
        }
        // A layer not classified yet has no classes to rebuild; it still becomes current, as
        // a classification would make it.
        SetCurrentLayer(*found);
    }
}

void TDisplayController::ResetCategories(bool skipFindsAndSamples)
{
    gis::GisMapLock lock(map());
    // The category field is kept here, unlike in ClearSelection, so a category added next is still
    // looked up in the same field.
    FSelectedCategories.clear();
    FSelectedValues.clear();
    for (const QString &name : {layernames::DetailedEntities, layernames::Features}) {
        gis::GisLayer *layer = map().find(name);
        if (!layer)
            continue;
        layer->setActive(true);
        layer->sections().clear();
        layer->sections().defaultSection().legend = layer->name();
        layer->sections().defaultSection().area.showLegend = true;
        map().notifyLayerChanged(layer);
    }
    // With nothing selected any more, this removes the colours written onto the single shapes;
    // clearing the sections alone would leave them.
    ApplyCategories(skipFindsAndSamples);
}

void TDisplayController::ChangeColours(gis::GisLayer &layer)
{
    auto *vector = dynamic_cast<gis::GisLayerVector *>(&layer);
    if (!vector || layer.sections().count() < 2)
        return;
    gis::GisMapLock lock(map());
    // The constructor does the recolouring; the object is not needed afterwards.
    TColorAnalyser analyser(*vector);
    map().notifyLayerChanged(&layer);
}

void TDisplayController::VisibleSectionCaptions(QStringList &all, QStringList &visible) const
{
    const gis::GisLayer *layer = map().find(CurrentLayerName());
    if (!layer)
        return;
    // Decided before the loop, because the list stops being empty after the first caption. A
    // caller that passes a filled list gets only the visible captions appended.
    const bool fill = all.isEmpty();
    for (const gis::GisSection &section : layer->sections()) {
        if (fill)
            all << section.legend;
        if (section.visible)
            visible << section.legend;
    }
}

int TDisplayController::EntityZOrder(bool above) const
{
    const gis::GisMap &m = map();
    if (m.layerCount() == 0)
        return 0;
    const int a = m.zOrder(m.find(layernames::Features));
    const int b = m.zOrder(m.find(layernames::DetailedEntities));
    // A lower number lies further up: with the entity layers at 3 and 4, the place above them is 2
    // and the place below is 5.
    return above ? std::min(a, b) - 1 : std::max(a, b) + 1;
}

void TDisplayController::ClearLegend(const QString &layerName)
{
    gis::GisLayer *layer = map().find(layerName);
    if (!layer)
        return;
    gis::GisMapLock lock(map());
    layer->sections().clear();
    if (layer->name() == layernames::BaseMapping)
        map().setZOrder(layer, EntityZOrder(false));
    map().notifyLayerChanged(layer);
}

// -- drawing ------------------------------------------------------------------------------------

void TDisplayController::InstallHooks()
{
    gis::GisMapLock lock(map());
    for (const QString &name : {layernames::Features, layernames::DetailedEntities}) {
        if (const gis::GisLayer *layer = map().find(name)) {
            gis::GisPaintHooks hooks;
            // The hooks keep a pointer to this controller, so it has to live as long as they can
            // be called.
            hooks.shape = [this](gis::GisShapePaint &paint) { EntityShapePaint(paint); };
            hooks.label = [this](gis::GisLabelPaint &paint) { EntityLabelPaint(paint); };
            map().hooks().install(layer, std::move(hooks));
        }
    }
    // The layer must also bear exactly this name, whatever spelling the search accepts.
    if (const gis::GisLayer *layer = map().find(layernames::BaseMapping); layer && layer->name() == layernames::BaseMapping) {
        gis::GisPaintHooks hooks;
        hooks.shape = [](gis::GisShapePaint &paint) { BaseMappingLayerPaint(paint.section, paint.viewWidth); };
        hooks.label = [this](gis::GisLabelPaint &paint) { BaseMappingLabelPaint(paint); };
        map().hooks().install(layer, std::move(hooks));
    }
}

// Goes by colour, not by value: ApplyCategories fixes an unselected shape's former colour on it,
// and that equals the default section's unless a class had coloured the shape.
void TDisplayController::EntityShapePaint(gis::GisShapePaint &paint) const
{
    // Without categories a shape is drawn as its section says (a classification of the layer
    // shows); with them, a shape still in the layer's own colour is none of the categories.
    if (HasCategories() && paint.section.area.color == paint.layer.sections().defaultSection().area.color)
        paint.draw = false;
}

void TDisplayController::EntityLabelPaint(gis::GisLabelPaint &paint) const
{
    if (HasCategories()) {
        // The entity layers' other sections select no shape: a shape without a colour of its
        // own has the default section's.
        const gis::GisColor layerColor = paint.layer.sections().defaultSection().area.color;
        const gis::GisShapeOverride own = paint.layer.shapeOverride(paint.shape);
        // The label follows the shape: both are left out when the colour is the default section's.
        const gis::GisColor color = (own.flags & gis::GisShapeOverride::AreaColor) ? own.areaColor : layerColor;
        if (color == layerColor) {
            paint.draw = false;
            return;
        }
    }
    copyLayerLabel(paint.layer, paint);
}

void TDisplayController::BaseMappingLabelPaint(gis::GisLabelPaint &paint) const
{
    bool number = false;
    const double context = paint.layer.attributeText(paint.shape, QStringLiteral("Context_ID")).toDouble(&number);
    if (number && context == 0) {
        paint.draw = false;
        return;
    }
    // The base mapping is matched by its start date against the selected values, not by shape
    // colour as the entity layers are.
    if (HasCategories() && !IsSelectedValue(paint.layer.attributeText(paint.shape, QStringLiteral("START_DATE")))) {
        paint.draw = false;
        return;
    }
    copyLayerLabel(paint.layer, paint);
}

void TDisplayController::BaseMappingLayerPaint(gis::GisSection &section, double visibleWidth)
{
    // Outlines turn lighter when more than 100 units are in view and darker again at 100 or less:
    // mid grey becomes light grey at 250 and returns at 80. An outline in another colour is left
    // as it is.
    if (visibleWidth > kOutlineSwitchWidth && section.area.outlineColor == kMidGrey)
        section.area.outlineColor = kLightGrey;
    else if (visibleWidth <= kOutlineSwitchWidth && section.area.outlineColor == kLightGrey)
        section.area.outlineColor = kMidGrey;
}
