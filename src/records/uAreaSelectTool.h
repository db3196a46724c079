#pragma once

// The explore panel's "select area" tool on the map: a rubber band dragged with the left button
// (or a click, which takes a few pixels about the pointer) tells the map extent chosen; the
// panel narrows its query to the finds of the interventions lying there.

#include "engine/GisTypes.h"
#include "enginewidgets/GisMapTool.h"

class TAreaSelectTool : public gis::GisDragTool {
    Q_OBJECT
public:
    using gis::GisDragTool::GisDragTool;
    void paint(QPainter &painter) const override;
    QCursor cursor() const override { return Qt::CrossCursor; }

Q_SIGNALS:
    /// The extent chosen, in map units.
    void areaSelected(const gis::GisExtent &extent);

protected:
    void dragFinished(QPoint from, QPoint to) override;
};
