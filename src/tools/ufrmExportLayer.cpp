/*
 * Asks which layer to export and how much of it, and turns filter texts into what a save dialog
 * needs. Each change of the layer list runs cboLayersListChange, which sets the filter text, the
 * grid mark and whether the selection option is available; the caller reads these once the dialog
 * is accepted. SaveDialogFilters and dlgSaveTypeChange read the same text of descriptions and
 * patterns, so the order of the entries ties a listed file type to its extension.
 */
#include "tools/ufrmExportLayer.h"
#include "uikit/uHelpContext.h"

#include "engine/GisMap.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The first entry is the type the save dialog starts with, so the order here also decides the
// first default extension.
const QString kVectorFilter = QStringLiteral(
    "ESRI Shape Files (*.shp)|*.SHP|AutoCAD dxf (*.dxf)|*.DXF|OpenGIS GML2 (*.gml)|*.GML|MapInfo Interchange (*.mif)|*.MIF|"
    "GeoPackage (*.gpkg)|*.GPKG|GeoJSON (*.geojson)|*.GEOJSON|");
const QString kRasterFilter = QStringLiteral("TIFF Uncompressed(*.tif)|*.TIF");

// Steps from one "|*." to the next, counting entries. For index 2 of the vector text it passes
// "|*.SHP", stops at "|*.DXF" and returns "DXF" in the filter's own case. An index below 1 never
// matches, so the search runs out and gives an empty text.
QString dlgSaveTypeChange(const QString &filter, int index)
{
    static const QString marker = QStringLiteral("|*.");
    qsizetype from = 0;
    for (int entry = 1;; ++entry) {
        const qsizetype at = filter.indexOf(marker, from);
        if (at < 0)
            return {};
        const qsizetype start = at + marker.size();
        const qsizetype end = filter.indexOf(QLatin1Char('|'), start);
        // The raster text has no closing bar; a length of -1 then takes the rest of the text,
        // "TIF".
        if (entry == index)
            return filter.mid(start, end < 0 ? -1 : end - start);
        from = start;
    }
}

QStringList SaveDialogFilters(const QString &filter)
{
    QStringList entries;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Parts come in pairs. The vector text ends in a bar, so its six entries split into 13 parts,
    // the last one empty; the bound i + 1 < 13 stops before it.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // The pattern in lower case as well: files on this system keep the case they are given.
        const QString pattern = parts[i + 1];
        // Cuts the description at its bracket: "ESRI Shape Files (*.shp)" becomes "ESRI Shape
        // Files", and the entry "ESRI Shape Files (*.shp *.SHP)". Without a bracket, left(-1)
        // keeps the whole text.
        const QString description = parts[i].left(parts[i].indexOf(QLatin1Char('('))).trimmed();
        entries << QStringLiteral("%1 (%2 %3)").arg(description, pattern.toLower(), pattern);
    }
    return entries;
}

TfrmExportLayer::TfrmExportLayer(const gis::GisMap &map, const QString &currentLayer, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), FMap(map)
{
    setObjectName(QStringLiteral("frmExportLayer"));
    help::setHelpContext(this, help::ExportLayer);
    setWindowTitle(QStringLiteral("Select a map layer to export"));
    setWindowIcon(QApplication::windowIcon());
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(11);
    setFont(arial);
    QFont bold = arial;
    bold.setBold(true);

    Label1 = new QLabel(QStringLiteral("Select a layer to export:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(bold);
    cboLayersList = new QComboBox(this);
    cboLayersList->setObjectName(QStringLiteral("cboLayersList"));
    RadioGroup1 = new QGroupBox(QStringLiteral("Select an export option:"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setFont(bold);
    rbEntire = new QRadioButton(QStringLiteral("Export entire map layer"), RadioGroup1);
    rbEntire->setObjectName(QStringLiteral("rbEntire"));
    // Set explicitly, because the buttons would otherwise inherit the bold font of their group
    // box.
    rbEntire->setFont(arial);
    rbSelection = new QRadioButton(QStringLiteral("Export current selection from the map layer"), RadioGroup1);
    rbSelection->setObjectName(QStringLiteral("rbSelection"));
    rbSelection->setFont(arial);
    rbEntire->setChecked(true);
    auto *groupLayout = new QVBoxLayout(RadioGroup1);
    groupLayout->addWidget(rbEntire);
    groupLayout->addWidget(rbSelection);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(cboLayersList);
    layout->addWidget(RadioGroup1);
    layout->addLayout(buttons);

    // The top of the drawing order first.
    for (int position = map.layerCount() - 1; position >= 0; --position)
        cboLayersList->addItem(map.layer(position)->name());
    const int current = cboLayersList->findText(currentLayer, Qt::MatchExactly);
    // The list runs from top to bottom, so its last item is the bottom layer. For an empty map
    // this gives 0 - 1 = -1, which selects nothing.
    cboLayersList->setCurrentIndex(current >= 0 ? current : cboLayersList->count() - 1);
    // Connected only after the list is filled and its selection set, so neither runs the handler;
    // the direct call below sets the starting state once.
    connect(cboLayersList, &QComboBox::currentTextChanged, this, &TfrmExportLayer::cboLayersListChange);
    cboLayersListChange();
    if (parent)
        move(parent->geometry().center() - rect().center());
}

QString TfrmExportLayer::LayerName() const
{
    return cboLayersList->currentText();
}

bool TfrmExportLayer::SelectionChosen() const
{
    return rbSelection->isChecked();
}

void TfrmExportLayer::cboLayersListChange()
{
    const QString name = cboLayersList->currentText();
    if (name.isEmpty())
        return;
    const gis::GisLayer *layer = FMap.find(name);
    // Only the grid case sets the mark, so it is cleared first; otherwise a grid chosen earlier
    // would still mark the next layer.
    FGridMark.clear();
    if (!layer)
        return;
    switch (layer->kind()) {
    case gis::GisLayerKind::Vector:
        FFilter = kVectorFilter;
        // Exporting a selection needs at least two sections: a layer with one can only be exported
        // whole.
        RadioGroup1->setEnabled(layer->sections().count() >= 2);
        break;
    case gis::GisLayerKind::BinaryGrid:
        // A binary grid differs from other rasters only by this mark and shares the rest of their
        // case.
        FGridMark = QStringLiteral("Adf");
        [[fallthrough]];
    case gis::GisLayerKind::Pixel:
        FFilter = kRasterFilter;
        RadioGroup1->setEnabled(false);
        break;
    }
    // A disabled group keeps its checked button. Without this, a selection chosen for the previous
    // layer would still be reported by SelectionChosen.
    if (!RadioGroup1->isEnabled())
        rbEntire->setChecked(true);
}
