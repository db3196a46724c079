#pragma once

// The window in which the user ticks the legend categories to show: a tree of categories with
// check boxes, Show All / Hide All (Show Text / Hide Text while the seek box holds text), the
// marker size box, OK and Cancel. OK is enabled while any category is ticked, or always once
// the window says its changes count (the landscape filter).

#include "categories/uColorText.h"
#include "legend/uLegendDialogs.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

/// A category key and its colour (not owned).
using TCategoryColour = std::pair<QString, TColorString *>;

class TLegendFilterBase : public QDialog {
    Q_OBJECT
public:
    /// The rows are `all` sorted by key without regard to case (a repeated key once); those
    /// whose key is among `ticked` start ticked.
    TLegendFilterBase(QWidget *parent, const QStringList &ticked, const std::vector<TCategoryColour> &all,
                      std::shared_ptr<TLegendDialogs> dialogs = {});

    /// The ticked keys, sorted.
    QStringList TickedCategories() const { return FTicked; }
    int TickedCount() const { return FTickedCount; }
    /// The marker size chosen in the marker size box.
    int FilterMarkerSize() const;
    const std::vector<TCategoryColour> &AllCategories() const { return FAll; }

    QTreeWidget *tree() const { return FTree; }
    QPushButton *okButton() const { return btnOK; }
    QPushButton *cancelButton() const { return btnCancel; }
    QPushButton *showButton() const { return btnShow; }
    QPushButton *hideButton() const { return btnHide; }
    QLineEdit *seekBox() const { return edtSeek; }
    QComboBox *markerSizeBox() const { return cboMarkerSize; }
    QLabel *markerSizeLabel() const { return lblMarkerSize; }

protected:
    /// Builds the rows; the key is shown in column `keyColumn`, the check box in `checkColumn`.
    void CreateRows(int checkColumn, int keyColumn);
    /// The row's key and colour.
    const TCategoryColour &RowCategory(const QTreeWidgetItem *item) const;
    /// OK stays enabled from now on.
    void SetChanged();
    void UpdateOK();
    /// Whether any row is selected (kept up to date by clicks in the tree).
    bool AnySelected() const { return FAnySelected; }
    virtual void TreeClicked();
    /// Sizes the window for its contents at the current font.
    void FitWindow();

    std::shared_ptr<TLegendDialogs> FDialogs;
    QTreeWidget *FTree = nullptr;
    QVBoxLayout *FSideBox = nullptr; ///< the buttons beside the tree
    QHBoxLayout *FBottom = nullptr;

private:
    void CheckChanged(QTreeWidgetItem *item, int column);
    void SeekChanged(const QString &text);
    void SetTicks(bool ticked);

    std::vector<TCategoryColour> FAll;
    QStringList FTicked;
    QStringList FInitiallyTicked;
    std::vector<bool> FRowTicked;
    int FTickedCount = 0;
    int FCheckColumn = 0;
    int FKeyColumn = 0;
    bool FChanged = false;
    bool FAnySelected = false;

    QLabel *lblTop = nullptr;
    QLabel *lblMarkerSize = nullptr;
    QComboBox *cboMarkerSize = nullptr;
    QPushButton *btnHide = nullptr;
    QPushButton *btnShow = nullptr;
    QLineEdit *edtSeek = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};

/// The marker size box's items and sizes: "Largest" 180, "Large" 150, "Normal" 120, "Small" 90,
/// "Smallest" 60.
void FillMarkerSizeBox(QComboBox &box);
/// Sets the box to the item of `size`; any other size leaves it as it is.
void SetMarkerSizeBox(QComboBox &box, int size);
