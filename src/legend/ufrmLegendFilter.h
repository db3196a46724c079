#pragma once

// The category filter of a classified layer: one item per legend category of the layer's
// display sections, ticked while it shows. OK shows the ticked categories and hides the others
// (a layer set up by its configuration file by the sections' visible flags, any other by
// their looks), and sets the markers of a point layer to the chosen size. "Remove Legend"
// gives the layer back its default section alone.

#include <QDialog>
#include <QString>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace gis {
class GisMap;
class GisLayerVector;
} // namespace gis

class TfrmLegendFilter : public QDialog {
    Q_OBJECT
public:
    /// A filter of `layer`, a layer of `map` (both must outlive the window). `removeLegend`
    /// clears the layer's categories ("Clear Legend Categories").
    TfrmLegendFilter(QWidget *parent, gis::GisMap &map, gis::GisLayerVector &layer, std::function<void()> removeLegend);

    /// Applies the ticks to the layer (what OK does before the window closes).
    void ApplyFilter();

    QListWidget *list() const { return lstCategories; }
    QPushButton *okButton() const { return btnOK; }
    QPushButton *cancelButton() const { return btnCancel; }
    QPushButton *selectButton() const { return btnSelect; }
    QPushButton *unselectButton() const { return btnUnselect; }
    QPushButton *removeLegendButton() const { return btnRemoveLegend; }
    QComboBox *markerSizeBox() const { return cboMarkerSize; }
    QLineEdit *seekBox() const { return edtSeek; }
    int FilterMarkerSize() const;
    const QString &OtherCaption() const { return FOtherCaption; }

    void accept() override;

private:
    void Fill();
    void SeekChanged(const QString &text);
    void SetTicks(bool ticked);
    void UpdateOK();
    bool AnyTicked() const;

    gis::GisMap &FMap;
    gis::GisLayerVector &FLayer;
    std::function<void()> FRemoveLegend;
    QString FOtherCaption;
    bool FPoints = false;

    QLabel *lblTop = nullptr;
    QListWidget *lstCategories = nullptr;
    QPushButton *btnUnselect = nullptr;
    QPushButton *btnSelect = nullptr;
    QPushButton *btnRemoveLegend = nullptr;
    QLabel *lblMarkerSize = nullptr;
    QComboBox *cboMarkerSize = nullptr;
    QLineEdit *edtSeek = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};
