#pragma once

// The layer-choice dialog of the export command: which layer, and the whole layer or only the
// categories it shows. It also chooses the save dialog's file types for the layer chosen.

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace gis {
class GisMap;
}

/// The save dialog's file types for vector layers: the four published formats, then
/// GeoPackage and GeoJSON ("description|pattern|" each).
extern const QString kVectorFilter;
/// The save dialog's file type for raster layers.
extern const QString kRasterFilter;

/// The default extension of filter entry `index` (counted from 1) of a filter text: the
/// characters after "|*." up to the next "|" (or the end). Empty when there is no such entry.
QString dlgSaveTypeChange(const QString &filter, int index);
/// The filter text's entries as the save dialog lists them ("ESRI Shape Files (*.shp)", ...).
QStringList SaveDialogFilters(const QString &filter);

class TfrmExportLayer : public QDialog {
    Q_OBJECT
public:
    /// A dialog over the layers of `map`; `currentLayer` is selected when the map has it, else
    /// the bottom layer.
    TfrmExportLayer(const gis::GisMap &map, const QString &currentLayer, QWidget *parent = nullptr);

    /// The layer chosen.
    QString LayerName() const;
    /// True when "Export current selection from the map layer" is chosen.
    bool SelectionChosen() const;
    /// The save dialog's filter text for the layer chosen.
    const QString &Filter() const { return FFilter; }
    /// "Adf" when the layer chosen is an ArcInfo binary grid, else empty.
    const QString &GridMark() const { return FGridMark; }

private:
    void cboLayersListChange();

    const gis::GisMap &FMap;
    QString FFilter;
    QString FGridMark;
    QLabel *Label1;
    QComboBox *cboLayersList;
    QGroupBox *RadioGroup1;
    QRadioButton *rbEntire;
    QRadioButton *rbSelection;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
};
