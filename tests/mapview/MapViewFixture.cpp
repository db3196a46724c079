/*
 * Builds the scene the map view tests work in: a window whose legend, viewer and scale bar show
 * one session's map, with the map view subsystem and the legend's actions on top. Dialog requests
 * reach an adapter that answers them from a DialogLog, and the session's messages end up in the
 * same log. The widgets have to exist before the subsystem is given pointers to them, and the
 * subsystem has to go before they do.
 */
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
    // Starts at 1 because a new layer already has its default section: asking for 3 adds two.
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

namespace {

class LoggedDialogs : public TMapViewDialogs {
public:
    // Keeps a reference, so the log has to outlive the dialogs made from it.
    explicit LoggedDialogs(DialogLog &log) : m_log(log) {}

    QString askOpenFile(const QString &filter, const QString &) override
    {
        m_log.fileFilters << filter;
        // Answers are taken off the front, so a second dialog needs a second entry.
        return m_log.nextFiles.isEmpty() ? QString() : m_log.nextFiles.takeFirst();
    }
    QString chooseItem(const QString &, const QStringList &items) override
    {
        m_log.choices << items;
        return m_log.choiceAnswer;
    }
    bool confirm(const QString &question) override
    {
        m_log.questions << question;
        return m_log.answerYes;
    }
    void printPreview(QPrinter &printer, const std::function<void(QPrinter *)> &paint) override
    {
        // Without a handler the preview closes at once and nothing is painted.
        if (m_log.preview)
            m_log.preview(printer, paint);
    }
    QColor chooseColour(const QColor &initial) override
    {
        m_log.colourInitials << initial;
        return m_log.colourAnswer;
    }

private:
    DialogLog &m_log;
};

} // namespace

std::unique_ptr<TMapViewDialogs> DialogLog::dialogs()
{
    return std::make_unique<LoggedDialogs>(*this);
}

void DialogLog::listen(DatasetSession &session)
{
    QObject::connect(&session, &DatasetSession::message, [this](const QString &text, bool isError) {
        (isError ? errors : messages) << text;
    });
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
    TMapViewParts parts;
    parts.GIS = viewer;
    parts.GIS_Legend = legend;
    parts.GIS_ControlScale1 = scale;
    parts.StatusBar1 = status;
    parts.pmnuGIS = pmnuGIS;
    parts.pmnuLegend = pmnuLegend;
    parts.window = &window;
    parts.session = &session;
    // The flags are read when the hook is called, not now, so a test may change them after the
    // host is built. With labelsApply false the caption stays as it was passed in.
    parts.layerHooks.labelStateCheck = [this](gis::GisLayer &layer, QString *caption) {
        if (realLabelCheck)
            return mapView->Labels().LabelStateCheck(layer, caption);
        if (labelsApply)
            *caption = QStringLiteral("Toggle labels off");
        return labelsApply;
    };
    // Connected before the map view is built, so messages told during its construction are kept
    // too.
    log.listen(session);
    mapView = std::make_unique<TMapViewSubsystem>(parts, log.dialogs());
    legendActions = std::make_unique<TLegendActions>(session);
    // The map is filled by the tests themselves, not by opening a dataset: the commands an open
    // dataset enables whatever the current layer are enabled here, whenever the map view sets
    // its commands' states.
    const auto asIfOpen = [this]() {
        const TMapViewActions &a = mapView->Actions();
        for (QAction *general : {a.aZoomExtents, a.aZoomWindow, a.aZoomOut, a.aZoomIn, a.aPan, a.aAddLayer, a.aSelect, a.aFont,
                                 a.aPrint, a.aShowScaleBar})
            general->setEnabled(true);
    };
    // Qt calls slots in the order they were connected, so this one runs after those the map view
    // may have connected to the same signal while it was built.
    QObject::connect(&session, &DatasetSession::currentLayerChanged, &window, asIfOpen);
    asIfOpen();
    window.show();
}

Host::~Host()
{
    // Both were given the session, and the map view also the widgets and the log's dialogs, so
    // they go before those members are destroyed.
    legendActions.reset();
    mapView.reset();
}

// Searches the map view's actions and four of the legend's by exact object name; an unknown name
// gives null.
QAction *Host::action(const QString &name) const
{
    QList<QAction *> all = mapView->Actions().all();
    all << legendActions->aReset << legendActions->aLegendFilter << legendActions->aColorChange << legendActions->aClearLegend;
    for (QAction *a : all) {
        if (a->objectName() == name)
            return a;
    }
    return nullptr;
}

gis::GisLayer *Host::add(std::unique_ptr<gis::GisLayer> layer)
{
    return map().add(std::move(layer));
}

} // namespace mvtest
