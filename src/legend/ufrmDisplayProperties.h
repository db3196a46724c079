#pragma once

// The display properties of a vector layer of one display section: the colours of its
// polygons, lines, points and labels, and the size of its markers. Only the panels of the
// kinds of shapes the layer holds are enabled; a press on one opens the colour dialog.

#include "legend/uLegendDialogs.h"

#include <QDialog>
#include <QFrame>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace gis {
class GisLayerVector;
} // namespace gis

/// A panel showing one colour; a mouse press asks for another (only while enabled).
class TColourPanel : public QFrame {
    Q_OBJECT
public:
    explicit TColourPanel(QWidget *parent = nullptr);
    /// The fill colour, 0x00BBGGRR.
    quint32 Colour() const { return FColour; }
    void SetColour(quint32 colour);

Q_SIGNALS:
    void pressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    quint32 FColour = 0;
};

/// The up-down control beside the size box: moves its position 0..200 in steps of 10 and
/// writes it into the box.
class TUpDown : public QWidget {
    Q_OBJECT
public:
    TUpDown(QLineEdit &buddy, QWidget *parent = nullptr);
    /// The position: the box's number when it holds one within range, else the last one set.
    int Position() const;
    void SetPosition(int position);
    QToolButton *upButton() const { return btnUp; }
    QToolButton *downButton() const { return btnDown; }

    static constexpr int kMin = 0;
    static constexpr int kMax = 200;
    static constexpr int kStep = 10;

private:
    QLineEdit &FBuddy;
    int FPosition = 0;
    QToolButton *btnUp = nullptr;
    QToolButton *btnDown = nullptr;
};

class TfrmDisplayProperties : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDisplayProperties(QWidget *parent = nullptr, std::shared_ptr<TLegendDialogs> dialogs = {});

    /// Fills the panels from `layer`'s current section by the kinds of shapes it holds.
    void FillFrom(const gis::GisLayerVector &layer);
    /// Writes the panels and the size into `layer`'s current section (what OK leads to).
    void ApplyTo(gis::GisLayerVector &layer) const;

    /// The window's own background colour (0x00BBGGRR), held by the panels not used.
    quint32 BackgroundColour() const;

    TColourPanel *PolygonPanel() const { return spPolygon; }
    TColourPanel *LinePanel() const { return spLine; }
    TColourPanel *PointPanel() const { return spPoint; }
    TColourPanel *LabelsPanel() const { return spLabels; }
    QLineEdit *PointSizeBox() const { return txtPointSize; }
    TUpDown *PointSizeUpDown() const { return UpDown1; }
    QPushButton *OKButton() const { return btnOK; }
    QPushButton *CancelButton() const { return btnCancel; }

private:
    void PickColour(TColourPanel &panel);
    void SizeChanged(const QString &text);
    void Enable(TColourPanel &panel, QLabel &label);

    std::shared_ptr<TLegendDialogs> FDialogs;
    TColourPanel *spPolygon = nullptr;
    TColourPanel *spLine = nullptr;
    TColourPanel *spPoint = nullptr;
    TColourPanel *spLabels = nullptr;
    QLineEdit *txtPointSize = nullptr;
    TUpDown *UpDown1 = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QLabel *lblPolygon = nullptr;
    QLabel *lblLine = nullptr;
    QLabel *lblPoint = nullptr;
    QLabel *lblLabels = nullptr;
};
