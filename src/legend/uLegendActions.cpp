/*
 * Creates the four legend commands and keeps their enabled states, and the caption of the filter
 * command, in step with the session. Every signal leads to updateActions(), which works the whole
 * state out afresh from the session and its map, so neither the order of the signals nor what they
 * carry matters. The layer rules run first, and the modal state may then overrule them.
 */
#include "legend/uLegendActions.h"

#include "engine/GisLayer.h"
#include "projects/DatasetSession.h"
#include "uikit/ActionSpec.h"
#include "projects/FixedLayerNames.h"

#include <QAction>

namespace {
const QString kLegendFilter = QStringLiteral("Legend Filter...");
const QString kDisplayProperties = QStringLiteral("Display Properties...");
} // namespace

TLegendActions::TLegendActions(DatasetSession &session, QObject *parent)
    : QObject(parent),
      aReset(createAction({"aReset", "Reset Display (Landscapes)", "Click to reset the display of landscapes to the starting default", "reset"}, this)),
      aLegendFilter(createAction({"aLegendFilter", "Legend Filter", "Apply a filter", "legend-filter"}, this)),
      aColorChange(createAction({"aColorChange", "Change Colours", "Change the coloring of the legend sub-categories"}, this)),
      aClearLegend(createAction({"aClearLegend", "Clear Legend Categories", ""}, this)),
      m_session(session)
{
    connect(&session, &DatasetSession::currentLayerChanged, this, &TLegendActions::updateActions);
    connect(&session, &DatasetSession::closed, this, &TLegendActions::updateActions);
    connect(&session.modalState(), &ModalState::changed, this, &TLegendActions::updateActions);
    // The commands follow the layers' sections (categories shown, classes, filters).
    const gis::GisMap &map = session.map();
    connect(&map, &gis::GisMap::layerChanged, this, &TLegendActions::updateActions);
    connect(&map, &gis::GisMap::layerAdded, this, &TLegendActions::updateActions);
    connect(&map, &gis::GisMap::layerRemoved, this, &TLegendActions::updateActions);
    connect(&map, &gis::GisMap::reset, this, &TLegendActions::updateActions);
    // No signal has come yet, so the first state is set here.
    updateActions();
}

void TLegendActions::updateActions()
{
    // This must come before the modal test: run after it, the layer rules would enable commands
    // again while none are allowed.
    updateLayerActions();
    if (!m_session.modalState().allowsCommands()) {
        for (QAction *a : {aReset, aLegendFilter, aColorChange, aClearLegend})
            a->setEnabled(false);
    }
}

void TLegendActions::updateLayerActions()
{
    // Leaves aReset and the caption alone; each branch below sets the caption where it needs
    // another.
    const auto setAll = [this](bool filter, bool colour, bool clear) {
        aLegendFilter->setEnabled(filter);
        aColorChange->setEnabled(colour);
        aClearLegend->setEnabled(clear);
    };
    const gis::GisMap &map = m_session.map();
    // One of the two layers with more than one section is enough, whichever layer is current. This
    // is settled before the early returns, so that aReset is renewed on every path.
    bool categories = false;
    for (const QString &entities : {layernames::Features, layernames::DetailedEntities}) {
        if (const gis::GisLayer *layer = map.find(entities); layer && layer->sections().count() > 1)
            categories = true;
    }
    aReset->setEnabled(categories);

    const QString &name = m_session.currentLayer();
    if (name.isEmpty()) {
        setAll(false, false, false);
        return;
    }
    const gis::GisLayer *layer = map.find(name);
    const int sections = layer ? layer->sections().count() : 0;
    if (name == layernames::Features || name == layernames::DetailedEntities) {
        // The number of sections plays no part for these two layers: the filter is offered even
        // when there is one section or none.
        aLegendFilter->setText(kLegendFilter);
        setAll(true, false, false);
        return;
    }
    if (name == layernames::BaseMapping) {
        // Without such a layer in the map there are no sections: taken as one.
        const bool categorised = sections >= 2;
        // Three sections give the filter caption and all three commands; one or none gives the
        // display properties alone.
        aLegendFilter->setText(categorised ? kLegendFilter : kDisplayProperties);
        setAll(true, categorised, categorised);
        return;
    }
    if (!layer) {
        // A name the map does not hold: nothing to filter or colour.
        setAll(false, false, false);
        return;
    }
    // Clearing categories is offered for the base mapping only, which has returned by now.
    aClearLegend->setEnabled(false);
    // A layer that is not a vector layer has neither command; the caption stays as it was.
    if (!layer->isVector()) {
        aLegendFilter->setEnabled(false);
        aColorChange->setEnabled(false);
        return;
    }
    // Changing colours needs at least two sections; a single one has only its display properties
    // to set.
    if (sections >= 2) {
        aLegendFilter->setText(kLegendFilter);
        aLegendFilter->setEnabled(true);
        aColorChange->setEnabled(true);
    } else if (sections == 1) {
        aLegendFilter->setText(kDisplayProperties);
        aLegendFilter->setEnabled(true);
        aColorChange->setEnabled(false);
    }
}
