#pragma once

// The image window: the photographs or the section drawings of one feature as thumbnails
// (TfrmImages) above an information strip that shows the image under the pointer. Loading
// starts when the window is first shown; closing the window, also while it loads, stops the
// loading and frees the window.

#include "uikit/uBaseForm.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TADOModule;
class TfrmImages;
struct TFileEntry;

class TfrmImageWrapper : public TBaseForm {
    Q_OBJECT
public:
    /// A window for the images of `kind` ("Photos" or "Sections") of feature `feature`, read
    /// through `module` (which must outlive the window) from the dataset folder `datasetRoot`.
    /// A window of its own above `owner` (when given), which gets the focus back after an
    /// image was opened. Frees itself when closed.
    TfrmImageWrapper(const QString &kind, int feature, TADOModule &module, const QString &datasetRoot,
                     QWidget *owner = nullptr);
    ~TfrmImageWrapper() override;

    const QString &kind() const { return m_kind; }
    int feature() const { return m_feature; }
    TfrmImages *view() const { return m_view; }
    /// True when every thumbnail is made.
    bool isLoaded() const { return m_loaded; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormActivate();
    void showEntry(const TFileEntry &entry);

    int m_feature;
    QString m_kind;
    bool m_loaded = false;

    QWidget *pnlMain;
    QWidget *Panel1;
    QLabel *lblView;
    QLineEdit *edtView;
    QLabel *lblIntervention;
    QLineEdit *edtIntervention;
    QLabel *lblScale;
    QLineEdit *edtScale;
    QLabel *lblFrom;
    QLineEdit *edtFrom;
    QPlainTextEdit *edtDescription;
    QLineEdit *edtDescription1; ///< never shown
    TfrmImages *m_view;
};
