#pragma once

// The window of the "Distribution" command: which records, counted into which units, by which
// measure, drawn in which style with how many classes of which ramp.

#include "distribution/DistributionMap.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;

class TfrmDistribution : public QDialog {
    Q_OBJECT
public:
    /// Shows `initial` (the last choice); `selectionText` says which records the map takes.
    TfrmDistribution(const distribution::DistributionRequest &initial, const QString &selectionText, QWidget *parent = nullptr);

    /// What the controls say now (the query text and the density's cell are the caller's).
    distribution::DistributionRequest request() const;

private:
    void updateControls();

    distribution::DistributionRequest m_initial;
    QLabel *lblSelection;
    QComboBox *cboRecords;
    QComboBox *cboUnit;
    QDoubleSpinBox *edCellSize;
    QComboBox *cboMeasure;
    QComboBox *cboStyle;
    QComboBox *cboMethod;
    QSpinBox *spnClasses;
    QComboBox *cboRamp;
    QCheckBox *chkEmpty;
    QDoubleSpinBox *edBandwidth;
    QDialogButtonBox *buttons;
};
