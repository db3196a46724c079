/*
 * Turns the colour, pattern, size and style values of display sections into Qt drawing objects.
 * Sizes become device pixels first, through forms::sizeToPixels or the point formula of the label
 * font, and the pens and shapes are then built in pixels. A missing colour, a clear style or a
 * zero width ends as "no brush" or "no pen", so callers can set the result on a painter without
 * testing for it.
 */
#include "engine/GisSymbols.h"

#include <QFont>
#include <QPainter>

#include <cmath>

namespace gis::symbols {

Qt::BrushStyle brushStyle(GisPattern pattern)
{
    switch (pattern) {
    case GisPattern::Solid: return Qt::SolidPattern;
    case GisPattern::Transparent: return Qt::NoBrush;
    case GisPattern::Horizontal: return Qt::HorPattern;
    case GisPattern::Vertical: return Qt::VerPattern;
    case GisPattern::FDiagonal: return Qt::FDiagPattern;
    case GisPattern::BDiagonal: return Qt::BDiagPattern;
    case GisPattern::Cross: return Qt::CrossPattern;
    case GisPattern::DiagCross: return Qt::DiagCrossPattern;
    }
    // Reached only by a value outside the enumeration, which is drawn solid.
    return Qt::SolidPattern;
}

Qt::PenStyle penStyle(GisPenStyle style)
{
    switch (style) {
    case GisPenStyle::Solid: return Qt::SolidLine;
    case GisPenStyle::Dash: return Qt::DashLine;
    case GisPenStyle::Dot: return Qt::DotLine;
    case GisPenStyle::DashDot: return Qt::DashDotLine;
    case GisPenStyle::DashDotDot: return Qt::DashDotDotLine;
    case GisPenStyle::Clear: return Qt::NoPen;
    }
    return Qt::SolidLine;
}

QBrush brush(GisColor color, GisPattern pattern)
{
    if (color == kNoColor || pattern == GisPattern::Transparent)
        return Qt::NoBrush;
    return QBrush(forms::toQColor(color), brushStyle(pattern));
}

QPen pen(GisColor color, int widthPixels, GisPenStyle style)
{
    // Qt draws a pen of width 0 as a one-pixel hairline, so zero width has to become NoPen here.
    if (widthPixels <= 0 || color == kNoColor || style == GisPenStyle::Clear)
        return Qt::NoPen;
    QPen p(forms::toQColor(color));
    p.setWidth(widthPixels);
    p.setStyle(penStyle(style));
    // Mitred joins keep the corners of boxes and triangles sharp; flat caps keep dashes from
    // growing into their gaps, as Qt's default square caps would.
    p.setJoinStyle(Qt::MiterJoin);
    p.setCapStyle(Qt::FlatCap);
    return p;
}

QPainterPath markerPath(GisMarkerStyle style, double size)
{
    const double h = size / 2.0;
    QPainterPath path;
    switch (style) {
    case GisMarkerStyle::Box:
        path.addRect(QRectF(-h, -h, size, size));
        break;
    case GisMarkerStyle::Circle:
        path.addEllipse(QPointF(0, 0), h, h);
        break;
    case GisMarkerStyle::Cross: {
        // Half the bar thickness: a fifth of the size, but at least one pixel for the whole bar.
        // Size 10 gives bars 2 thick, size 4 gives bars 1 thick.
        const double t = std::max(1.0, size / 5.0) / 2.0;
        path.addRect(QRectF(-h, -t, size, 2 * t));
        path.addRect(QRectF(-t, -h, 2 * t, size));
        // The bars overlap in the middle, which the default odd-even rule would leave as a hole.
        // Simplifying then merges them, so the outline pen does not cross the centre.
        path.setFillRule(Qt::WindingFill);
        path = path.simplified();
        break;
    }
    case GisMarkerStyle::DiagCross: {
        // The upright cross turned about the origin; its arms keep their length, so it spans less
        // in x and y than the other shapes.
        QPainterPath plus = markerPath(GisMarkerStyle::Cross, size);
        QTransform turn;
        turn.rotate(45);
        path = turn.map(plus);
        break;
    }
    case GisMarkerStyle::TriangleUp:
        // Device y grows downwards, so the tip is at -h. The first point is repeated because
        // addPolygon does not close the figure.
        path.addPolygon(QPolygonF({QPointF(0, -h), QPointF(h, h), QPointF(-h, h), QPointF(0, -h)}));
        break;
    case GisMarkerStyle::TriangleDown:
        path.addPolygon(QPolygonF({QPointF(0, h), QPointF(h, -h), QPointF(-h, -h), QPointF(0, h)}));
        break;
    case GisMarkerStyle::TriangleLeft:
        path.addPolygon(QPolygonF({QPointF(-h, 0), QPointF(h, -h), QPointF(h, h), QPointF(-h, 0)}));
        break;
    case GisMarkerStyle::TriangleRight:
        path.addPolygon(QPolygonF({QPointF(h, 0), QPointF(-h, -h), QPointF(-h, h), QPointF(h, 0)}));
        break;
    }
    return path;
}

void drawMarker(QPainter &painter, const GisParamsMarker &marker, QPointF at, double ppi)
{
    // Only a size of 0 gives 0 pixels; other sizes come back as at least 1. The painter keeps the
    // brush and pen set below.
    const int size = forms::sizeToPixels(marker.size, ppi);
    if (size <= 0)
        return;
    painter.setBrush(brush(marker.color, marker.pattern));
    painter.setPen(pen(marker.outlineColor, forms::sizeToPixels(marker.outlineWidth, ppi), marker.outlineStyle));
    painter.drawPath(markerPath(marker.style, size).translated(at));
}

QFont labelFont(const GisParamsLabel &label, double ppi)
{
    QFont font(label.fontName.isEmpty() ? QStringLiteral("Arial") : label.fontName);
    // Points are 1/72 inch: 12 points at 96 ppi make 16 pixels. Qt rejects pixel sizes below 1,
    // hence the floor.
    font.setPixelSize(std::max(1, int(std::lround(label.fontSize * ppi / 72.0))));
    font.setBold(label.fontStyle & GisFontStyle::Bold);
    font.setItalic(label.fontStyle & GisFontStyle::Italic);
    font.setUnderline(label.fontStyle & GisFontStyle::Underline);
    font.setStrikeOut(label.fontStyle & GisFontStyle::StrikeOut);
    return font;
}

} // namespace gis::symbols
