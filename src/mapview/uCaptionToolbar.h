#pragma once

// The caption toolbar: which layer is labelled and how labels look (text and panel colours,
// panels or none, font size and font). It holds the choices; the map view applies them.

#include "mapview/uMapLabels.h"

#include <QColor>
#include <QFrame>
#include <QToolBar>

#include <functional>

class QComboBox;
class QToolButton;

/// A colour box that reports a left click.
class TColourSwatch : public QFrame {
    Q_OBJECT
public:
    explicit TColourSwatch(QWidget *parent = nullptr);
    QColor colour() const;
    void setColour(const QColor &colour);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

class TCaptionToolbar : public QToolBar {
    Q_OBJECT
public:
    /// Asks for a colour starting at `initial`; an invalid colour when the user cancels.
    using ColourDialog = std::function<QColor(const QColor &initial)>;

    /// `chooseColour` answers both colour boxes (Qt's colour dialog when not set).
    explicit TCaptionToolbar(ColourDialog chooseColour = {}, QWidget *parent = nullptr);

    /// The choices shown now.
    TLabelLook look() const;
    /// Selects a labelling choice without announcing it (TLabelLook::Choice).
    void setChoice(int choice);
    /// Shows `colour` (0x00BBGGRR) as the text colour, without announcing it.
    void setTextColour(quint32 colour);
    /// Fills the font list and chooses `current` in it.
    void setFontNames(const QStringList &names, const QString &current);

    QComboBox *cboCaptions() const { return FCaptions; }
    TColourSwatch *pnlTextColor() const { return FTextColor; }
    TColourSwatch *pnlLblColor() const { return FLblColor; }
    QToolButton *tbTransparent() const { return FTransparent; }
    QComboBox *cboFontSize() const { return FFontSize; }
    QComboBox *cboFontList() const { return FFontList; }
    /// The six tools, in toolbar order.
    QList<QWidget *> tools() const;

signals:
    /// The user chose another layer to label (or none).
    void captionChosen();
    /// The user changed how labels look (also when the colour dialog was cancelled).
    void lookChanged();

private:
    void askColour(TColourSwatch *swatch);
    void tbTransparentClick();

    ColourDialog FChooseColour;
    QColor FDialogColour;
    QComboBox *FCaptions = nullptr;
    TColourSwatch *FTextColor = nullptr;
    TColourSwatch *FLblColor = nullptr;
    QToolButton *FTransparent = nullptr;
    QComboBox *FFontSize = nullptr;
    QComboBox *FFontList = nullptr;
    bool FPanels = true;
};
