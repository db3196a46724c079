#include "MapViewFixture.h"

#include "sampledata/RasterWriter.h"

#include <QHBoxLayout>
#include <QImage>
#include <QVBoxLayout>

namespace mvtest {

std::unique_ptr<gis::GisLayerVector> squareLayer(const QString &name, const QRectF &extent, int sections, const QString &feature)
{
    auto layer = std::make_unique<gis::GisLayerVector>(QString(), name);
    layer->addField(gis::GisField{QStringLiteral("Feature"), gis::GisFieldType::String, 10, 0});
    const std::uint32_t shape = layer->createShape(gis::GisShapeType::Polygon);
    layer->addPart(shape);
    for (const QPointF &p : {extent.topLeft(), extent.topRight(), extent.bottomRight(), extent.bottomLeft(), extent.topLeft()})
        layer->addPoint(shape, p);
    layer->setAttribute(shape, QStringLiteral("Feature"), feature);
    for (int i = 1; i < sections; ++i)
        layer->sections().add();
    return layer;
}

QString writeRaster(const QString &path, const QRectF &extent)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    QString error;
    return sample::writeGeoTiff(path, image, extent, &error) ? path : QString();
}

TMapViewDialogs DialogLog::dialogs()
{
    TMapViewDialogs d;
    d.askOpenFile = [this](const QString &filter, const QString &) {
        fileFilters << filter;
        return nextFiles.isEmpty() ? QString() : nextFiles.takeFirst();
    };
    d.confirm = [this](const QString &question) {
        questions << question;
        return answerYes;
    };
    d.showMessage = [this](const QString &text) { messages << text; };
    d.reportError = [this](const QString &text) { errors << text; };
    d.printPreview = [this](QPrinter &printer, const std::function<void(QPrinter *)> &paint) {
        if (preview)
            preview(printer, paint);
    };
    return d;
}

Host::Host()
{
    window.resize(900, 600);
    auto *outer = new QVBoxLayout(&window);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    legend = new gis::GisControlLegend;
    legend->setFixedWidth(250);
    pnlMain = new QWidget;
    auto *mainLayout = new QVBoxLayout(pnlMain);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    viewer = new gis::GisViewerWnd(session.map(), pnlMain);
    mainLayout->addWidget(viewer);
    legend->setViewer(viewer);
    scale = new gis::GisControlScale(pnlMain);
    scale->setViewer(viewer);
    row->addWidget(legend);
    row->addWidget(pnlMain, 1);
    outer->addLayout(row, 1);
    status = new TStatusPanels({250, 310, 10, 110, 110});
    status->setFixedHeight(24);
    outer->addWidget(status);
    pmnuGIS = new QMenu(&window);
    pmnuLegend = new QMenu(&window);
    for (const QString &name : actionNames()) {
        auto *a = new QAction(name, &window);
        a->setObjectName(name);
        a->setCheckable(name == QLatin1String("aShowScaleBar") || name == QLatin1String("aDistance"));
        m_actions[name] = a;
    }
    m_actions["aShowScaleBar"]->setChecked(true);

    TMapViewParts parts;
    parts.GIS = viewer;
    parts.GIS_Legend = legend;
    parts.GIS_ControlScale1 = scale;
    parts.StatusBar1 = status;
    parts.pmnuGIS = pmnuGIS;
    parts.pmnuLegend = pmnuLegend;
    parts.action = [this](const QString &name) { return this->action(name); };
    parts.window = &window;
    parts.session = &session;
    parts.layerHooks.labelStateCheck = [this](gis::GisLayer &, QString *caption) {
        if (labelsApply)
            *caption = QStringLiteral("Toggle labels off");
        return labelsApply;
    };
    mapView = std::make_unique<TMapViewSubsystem>(parts, log.dialogs());
    window.show();
}

Host::~Host()
{
    mapView.reset();
}

QAction *Host::action(const QString &name) const
{
    const auto found = m_actions.find(name);
    return found == m_actions.end() ? nullptr : found->second;
}

gis::GisLayer *Host::add(std::unique_ptr<gis::GisLayer> layer)
{
    return map().add(std::move(layer));
}

} // namespace mvtest
