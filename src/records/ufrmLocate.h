#pragma once

// The locate window: the user types a number, searches which kinds of record carry it, picks
// one and has the map highlight and zoom to where it lies (the feature, the intervention that
// holds a deposit, find or sample, or the interventions of a stratigraphic group). Modeless,
// on top of the main window, one at a time (see TRecordActions).

#include "uikit/uBaseForm.h"

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TADOModule;

class TfrmLocate : public TBaseForm {
    Q_OBJECT
public:
    /// Searches and locates through `module` (it must outlive the window). The window frees
    /// itself when closed.
    explicit TfrmLocate(TADOModule &module, QWidget *owner = nullptr);

    /// Shows a message to the user (an information box unless replaced, as tests do).

    /// Appends a result line: the kind of record and the number that locates it (none: the
    /// record cannot be located, which the line says).
    void AddResult(const QString &kind, std::optional<int> number);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void txtSearchTermChange();
    void cmdSearchClick();
    void lstResultsSelectItem();
    void cmdOkClick();
    void showMessage(const QString &text);

    TADOModule &m_module;
    int m_number = 0;
    QString m_scope; ///< "FeatureToScope", "InterventionToScope", "SGDepositToScope" or empty

    QLabel *Label1;
    QLineEdit *txtSearchTerm;
    QLabel *Label2;
    QPushButton *cmdSearch;
    QLabel *Label3;
    QListWidget *lstResults;
    QLabel *lblNotMapped;
    QPushButton *cmdOk;
    QPushButton *cmdCancel;
};
