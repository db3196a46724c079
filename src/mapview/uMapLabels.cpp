/*
 * Writes label settings into the sections of map layers. Relabelling puts labels on at most one of
 * the three layers named in `layernames` and keeps nothing between calls. The toggle works on
 * whichever layer it is given: it clears the visible flag of configured labels, and restores them
 * by loading the layer a second time and copying the label settings across. `FLabelsOffLayers`
 * joins the toggle to the state check: a listed name means that the next toggle restores.
 */
#include "mapview/uMapLabels.h"

#include "common/ErrorMessage.h"

#include "engine/GisError.h"
#include "engine/GisLayerFactory.h"
#include "engine/GisLayerVector.h"
#include "engine/GisMap.h"
#include "projects/FixedLayerNames.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <memory>

namespace {

const QString kTempLayer = QStringLiteral("temp1");

// The layer name is held by reference, so it must be a lasting string such as the `layernames`
// constants, not a temporary.
struct LabelTarget {
    const QString &layer;
    QString field;
    gis::GisLabelAlignment alignment;
};

/// The layer, field and alignment of each labelling choice.
LabelTarget targetOf(int choice)
{
    switch (choice) {
    case TLabelLook::LabelFeatures:
        return {layernames::Features, QStringLiteral("Feature"), gis::GisLabelAlignment::Single};
    case TLabelLook::LabelInterventions:
        return {layernames::BaseMapping, QStringLiteral("Context_ID"), gis::GisLabelAlignment::Single};
    // Takes LabelDetailedEntities and also a number outside the list, such as 7. NoLabels does not
    // get here, since Relabel() returns before asking for a target.
    default:
        return {layernames::DetailedEntities, QStringLiteral("Entity"), gis::GisLabelAlignment::Center};
    }
}

// A section counts only while its label is visible, so one that ToggleLabels() has switched off no
// longer qualifies, although its field and value are still there.
bool hasConfiguredLabels(const gis::GisSection &section)
{
    return section.label.visible && (!section.label.field.isEmpty() || !section.label.value.isEmpty());
}

} // namespace

int TMapLabels::LabelWidth(int fontSize, int current)
{
    // Size 7 gives 2000 and size 8 gives 2500, while 4 or 19 matches no range and returns
    // `current`.
    if (fontSize >= 5 && fontSize <= 7)
        return 2000;
    if (fontSize == 8 || fontSize == 9)
        return 2500;
    if (fontSize == 10 || fontSize == 11)
        return 5000;
    if (fontSize == 12 || fontSize == 13)
        return 6000;
    if (fontSize >= 14 && fontSize <= 18)
        return 7000;
    return current;
}

TMapLabels::Result TMapLabels::Relabel(TLabelLook &look)
{
    const std::array<const QString *, 3> labelled = {&layernames::DetailedEntities, &layernames::Features, &layernames::BaseMapping};
    gis::GisMapLock lock(FMap);
    if (look.choice == TLabelLook::NoLabels) {
        for (const QString *name : labelled) {
            auto *layer = dynamic_cast<gis::GisLayerVector *>(FMap.find(*name));
            if (!layer)
                continue;
            layer->setScope(QString());
            gis::GisSection &section = layer->sections().defaultSection();
            section.label.value.clear();
            section.label.field.clear();
            // The section's field was emptied just above, so this empties each shape's own field
            // too. Shapes that already match are not written again.
            for (std::uint32_t shape = 0; shape < layer->shapeCount(); ++shape) {
                if (!layer->isDeleted(shape) && layer->shapeLabelField(shape) != section.label.field)
                    layer->setShapeLabelField(shape, section.label.field);
            }
            FMap.notifyLayerChanged(layer);
        }
        FMap.update();
        return Result::Done;
    }

    const LabelTarget target = targetOf(look.choice);
    // Looked up before anything is cleared: if the chosen layer is missing or is not a vector
    // layer, the labels now on the map stay.
    gis::GisLayer *chosen = FMap.find(target.layer);
    if (!chosen || !chosen->isVector()) {
        FMap.update();
        return Result::NoLayer;
    }
    // Only one of the three layers carries labels.
    for (const auto &layer : FMap.layers()) {
        const QString &name = layer->name();
        if (name != layernames::Features && name != layernames::BaseMapping && name != layernames::DetailedEntities)
            continue;
        // The chosen layer is cleared here as well and filled again below. Scopes and the shapes'
        // own label fields are left alone, unlike in the NoLabels branch.
        gis::GisParamsLabel &label = layer->sections().defaultSection().label;
        label.field.clear();
        label.value.clear();
        FMap.notifyLayerChanged(layer.get());
    }

    gis::GisParamsLabel &label = chosen->sections().defaultSection().label;
    label.color = look.panelColor;
    label.field = target.field;
    label.fontColor = look.textColor;
    label.fontSize = look.fontSize;
    label.fontName = look.fontName;
    // Copied before black is replaced: with black text and no panels the outline stays 0, at width
    // 0, while the text becomes 0x060606.
    label.outlineColor = label.fontColor;
    label.width = LabelWidth(look.fontSize, label.width);
    label.position = 1023;
    label.alignment = target.alignment;
    if (look.panels) {
        label.pattern = gis::GisPattern::Solid;
        label.outlineWidth = 1;
    } else {
        label.pattern = gis::GisPattern::Transparent;
        label.outlineWidth = 0;
        if (label.fontColor == 0) {
            label.fontColor = kNearBlack;
            look.textColor = kNearBlack;
        }
        // Must follow the replacement of black, so that `color` and `fontColor` end up equal.
        label.color = label.fontColor;
    }
    chosen->setActive(true);
    FMap.notifyLayerChanged(chosen);
    FMap.update();
    return Result::Done;
}

bool TMapLabels::LabelStateCheck(const gis::GisLayer &layer, QString *caption) const
{
    if (!layer.useConfig())
        return false;
    // The list is asked before the sections, because a switched-off layer has its labels invisible
    // and the scan below would not find them.
    if (FLabelsOffLayers.contains(layer.name())) {
        *caption = QStringLiteral("Toggle labels on");
        return true;
    }
    for (const gis::GisSection &section : layer.sections()) {
        if (hasConfiguredLabels(section)) {
            *caption = QStringLiteral("Toggle labels off");
            return true;
        }
    }
    return false;
}

void TMapLabels::ToggleLabels(gis::GisLayer &layer)
{
    if (!layer.useConfig())
        return;
    const QString name = layer.name();
    if (!FLabelsOffLayers.contains(name)) {
        gis::GisMapLock lock(FMap);
        // Only sections with configured labels are changed. If there are none, the name is not
        // listed, and the next call comes through here again instead of reading the file.
        for (int i = 0; i < layer.sections().count(); ++i) {
            gis::GisSection &section = layer.sections()[i];
            if (hasConfiguredLabels(section)) {
                section.label.visible = false;
                FLabelsOffLayers.add(name);
            }
        }
        FMap.notifyLayerChanged(&layer);
        return;
    }

    // The labels come back as the layer's configuration file gives them, read by a hidden
    // copy of the layer.
    const auto cleanUp = [this, &name]() {
        FLabelsOffLayers.remove(name);
        // A failure can come before the hidden copy was added to the map, hence the lookup before
        // the removal.
        if (FMap.find(kTempLayer))
            FMap.remove(kTempLayer);
    };
    try {
        std::unique_ptr<gis::GisLayer> created = gis::GisLayerFactory::create(layer.path(), kTempLayer);
        if (!created)
            throw gis::GisError(QStringLiteral("Files of type \"%1\" are not map layers this program can read.").arg(QFileInfo(layer.path()).suffix()));
        created->setHideFromLegend(true);
        created->setUseConfig(true);
        // The configuration file the layer was given (a project's Config key, an archive's styles).
        created->setConfigPath(layer.configPath());
        // Declared inside the `try`, so the lock is released before cleanUp() removes the hidden
        // copy, on success and on failure alike.
        gis::GisMapLock lock(FMap);
        const gis::GisLayer *configured = FMap.add(std::move(created));
        // Sections are paired by index. If the layer has 4 and the copy 3, sections 0 to 2 are
        // restored and section 3 keeps its present label.
        const int count = std::min(configured->sections().count(), layer.sections().count());
        for (int i = 0; i < count; ++i)
            layer.sections()[i].copyLabelFrom(configured->sections()[i]);
        FMap.notifyLayerChanged(&layer);
    } catch (const std::exception &error) {
        cleanUp();
        throw gis::GisError(QStringLiteral("The labels of %1 cannot be read again from its file.\n%2").arg(name, errorMessage(error)));
    } catch (...) {
        cleanUp();
        throw;
    }
    // `configured` points into the copy removed here, so it must not be used beyond this point.
    cleanUp();
}
