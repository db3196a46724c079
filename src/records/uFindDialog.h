#pragma once

// The record browser's Find dialog: the text to find and how it must match the field.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class TfrmFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFindDialog(QWidget *owner = nullptr);

    QLineEdit *edtToFind;
    QComboBox *cboMatch;     ///< "Whole field", "Start of field", "Any part of field"
    QPushButton *btnOk;
    QPushButton *btnCancel;
};
