#pragma once

// The scale bar: a transparent bar over the map, in metres, sized by the program.

#include <QWidget>

namespace gis {

class GisViewerWnd;

class GisControlScale : public QWidget {
    Q_OBJECT
public:
    explicit GisControlScale(QWidget *parent = nullptr);

    void setViewer(GisViewerWnd *viewer);
    /// Units shown after the length ("m" for EPSG 27700).
    void setUnits(const QString &units) { m_units = units; update(); }
    const QString &units() const { return m_units; }

    /// Draws a bar for `metresPerPixel` (ground metres per device pixel) into `target`.
    static void paintBar(QPainter &painter, const QRectF &target, double metresPerPixel, const QString &units, const QFont &font);
    /// A round length (1, 2 or 5 times a power of ten) not longer than `maximum`.
    static double roundLength(double maximum);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    GisViewerWnd *m_viewer = nullptr;
    QString m_units = QStringLiteral("m");
};

} // namespace gis
