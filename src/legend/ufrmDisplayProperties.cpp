/*
 * Builds the dialog that edits the colours of a vector layer's polygons, lines, points and labels
 * and the size of its markers. The constructor leaves the panels and the size controls disabled;
 * FillFrom then loads the layer's current section and enables those its shape type uses. A press
 * on a panel goes through PickColour, and the arrows write the size into the text box. Edits stay
 * in the widgets until a caller runs ApplyTo, since OK here only closes the dialog.
 */
#include "legend/ufrmDisplayProperties.h"
#include "uikit/uHelpContext.h"

#include "categories/uColorText.h"
#include "engine/GisLayerVector.h"
#include "uikit/uVistaFuncs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const QString kPanelHint = QStringLiteral("Click the panel to select the colour that you prefer");
} // namespace

TColourPanel::TColourPanel(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    // SetColour changes the palette's Window role, which a child widget paints only when it fills
    // its own background; without this the colour would not show.
    setAutoFillBackground(true);
    setMinimumSize(60, 20);
    setToolTip(kPanelHint);
}

void TColourPanel::SetColour(quint32 colour)
{
    // Kept beside the palette so that Colour() returns the number as it was set, with no trip back
    // through QColor.
    FColour = colour;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colortext::ToQColor(colour));
    setPalette(palette);
}

void TColourPanel::mousePressEvent(QMouseEvent *event)
{
    // A disabled panel gets no mouse events at all.
    if (event->button() == Qt::LeftButton)
        Q_EMIT pressed();
    // On a left press the slots of pressed() have already run, so the colour dialog is over before
    // the base class sees the event.
    QFrame::mousePressEvent(event);
}

TUpDown::TUpDown(QLineEdit &buddy, QWidget *parent) : QWidget(parent), FBuddy(buddy)
{
    btnUp = new QToolButton(this);
    btnUp->setObjectName(QStringLiteral("btnUp"));
    btnUp->setArrowType(Qt::UpArrow);
    // Holding an arrow down repeats its clicks, so the position keeps moving until it meets a
    // limit.
    btnUp->setAutoRepeat(true);
    btnDown = new QToolButton(this);
    btnDown->setObjectName(QStringLiteral("btnDown"));
    btnDown->setArrowType(Qt::DownArrow);
    btnDown->setAutoRepeat(true);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(btnUp);
    box->addWidget(btnDown);
    // A step starts from Position(), so a typed number is the base: with 37 in the box, up gives
    // 47 and down gives 27.
    connect(btnUp, &QToolButton::clicked, this, [this]() { SetPosition(Position() + kStep); });
    connect(btnDown, &QToolButton::clicked, this, [this]() { SetPosition(Position() - kStep); });
}

int TUpDown::Position() const
{
    // A number outside the range is pulled in, so 250 reads as 200 and -5 as 0. Text that is no
    // number, an empty box included, gives the last position set.
    bool number = false;
    const int typed = FBuddy.text().toInt(&number);
    return number ? std::clamp(typed, kMin, kMax) : FPosition;
}

void TUpDown::SetPosition(int position)
{
    // A step up from 195 stops at 200. The text written is a number, so SizeChanged, which hears
    // the change, stays quiet.
    FPosition = std::clamp(position, kMin, kMax);
    FBuddy.setText(QString::number(FPosition));
}

TfrmDisplayProperties::TfrmDisplayProperties(QWidget *parent, std::shared_ptr<TLegendDialogs> dialogs)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), FDialogs(TLegendDialogs::orDefault(std::move(dialogs)))
{
    setWindowTitle(QStringLiteral("Set Display Properties"));
    help::setHelpContext(this, help::DisplayProperties);
    setFont(QFont(QStringLiteral("Arial"), font().pointSize()));
    ApplyFontRule(this);

    auto *intro = new QLabel(QStringLiteral("Click on a panel below to change the colours for the chosen display element"), this);
    intro->setWordWrap(true);
    QFont bold = intro->font();
    bold.setBold(true);
    intro->setFont(bold);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Color"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Size"), this), 0, 2);
    // Builds one row: the label goes into the member pointer passed by reference, and the panel is
    // returned to be stored. The connection copies the panel pointer because the local variable
    // ends with the call.
    const auto row = [this, grid, &bold](int at, const QString &text, const QString &name, QLabel *&label) {
        label = new QLabel(text, this);
        label->setFont(bold);
        auto *panel = new TColourPanel(this);
        panel->setObjectName(name);
        grid->addWidget(label, at, 0);
        grid->addWidget(panel, at, 1);
        connect(panel, &TColourPanel::pressed, this, [this, panel]() { PickColour(*panel); });
        return panel;
    };
    spPolygon = row(1, QStringLiteral("Polygons"), QStringLiteral("spPolygon"), lblPolygon);
    spLine = row(2, QStringLiteral("Lines"), QStringLiteral("spLine"), lblLine);
    spPoint = row(3, QStringLiteral("Points"), QStringLiteral("spPoint"), lblPoint);
    spLabels = row(4, QStringLiteral("Labels"), QStringLiteral("spLabels"), lblLabels);
    txtPointSize = new QLineEdit(QStringLiteral("0"), this);
    txtPointSize->setObjectName(QStringLiteral("txtPointSize"));
    txtPointSize->setMaximumWidth(txtPointSize->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    // Created after the text box because it keeps a reference to it.
    UpDown1 = new TUpDown(*txtPointSize, this);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    auto *size = new QHBoxLayout;
    size->setSpacing(0);
    size->addWidget(txtPointSize);
    size->addWidget(UpDown1);
    size->addStretch(1);
    // Row 3 is the Points row, so the size sits beside the marker colour.
    grid->addLayout(size, 3, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setFont(bold);
    btnOK->setToolTip(QStringLiteral("Click to confirm your changes to the display properties"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setAutoDefault(false); // Enter is OK wherever the focus is
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setFont(bold);
    btnCancel->setToolTip(QStringLiteral("Click to cancel your changes to the display properties"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto *main = new QVBoxLayout(this);
    main->addWidget(intro);
    main->addLayout(grid);
    main->addStretch(1);
    main->addLayout(buttons);

    // Nothing is in use until the layer says so.
    const quint32 background = BackgroundColour();
    for (TColourPanel *panel : {spPolygon, spLine, spPoint, spLabels}) {
        panel->SetColour(background);
        panel->setEnabled(false);
    }
    for (QWidget *control : std::initializer_list<QWidget *>{lblPolygon, lblLine, lblPoint, lblLabels, txtPointSize, UpDown1})
        control->setEnabled(false);

    connect(txtPointSize, &QLineEdit::textChanged, this, &TfrmDisplayProperties::SizeChanged);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The floor works on each side by itself: a layout that needs 400 by 250 gives 400 by 296.
    const QSize least = layout()->minimumSize().expandedTo(QSize(336, 296));
    setMinimumSize(least);
    resize(least);
}

quint32 TfrmDisplayProperties::BackgroundColour() const
{
    return colortext::FromQColor(palette().color(QPalette::Window));
}

void TfrmDisplayProperties::Enable(TColourPanel &panel, QLabel &label)
{
    panel.setEnabled(true);
    label.setEnabled(true);
}

void TfrmDisplayProperties::FillFrom(const gis::GisLayerVector &layer)
{
    // This method enables controls but disables none, so it relies on the state the constructor
    // left. A second call for another kind of layer would keep the earlier panels enabled.
    const gis::GisSection &section = layer.sections().current();
    const gis::GisShapeType type = layer.defaultShapeType();
    const auto points = [&]() {
        spPoint->SetColour(section.marker.color);
        UpDown1->SetPosition(section.marker.size);
        Enable(*spPoint, *lblPoint);
        UpDown1->setEnabled(true);
        txtPointSize->setEnabled(true);
    };
    if (type == gis::GisShapeType::Point || type == gis::GisShapeType::MultiPoint)
        points();
    if (type == gis::GisShapeType::Arc) {
        spLine->SetColour(section.line.color);
        Enable(*spLine, *lblLine);
    }
    if (type == gis::GisShapeType::Polygon) {
        // A transparent fill has no colour to show, so its panel stays disabled and only the
        // outline can be edited.
        if (section.area.pattern != gis::GisPattern::Transparent) {
            spPolygon->SetColour(section.area.color);
            Enable(*spPolygon, *lblPolygon);
        }
        // For polygons the line panel carries the outline colour; for arcs it carries the colour
        // of the line itself.
        spLine->SetColour(section.area.outlineColor);
        Enable(*spLine, *lblLine);
    }
    if (type == gis::GisShapeType::Unknown) {
        // A layer that declares no kind of shape may hold any.
        spPolygon->SetColour(section.area.color);
        spLine->SetColour(section.area.outlineColor);
        spPoint->SetColour(section.marker.color);
        spLabels->SetColour(section.label.color);
        UpDown1->SetPosition(section.marker.size);
        for (QWidget *control : std::initializer_list<QWidget *>{spPolygon, spLine, spPoint, spLabels, lblPolygon, lblLine,
                                                                 lblPoint, lblLabels, txtPointSize, UpDown1})
            control->setEnabled(true);
    }
    // Decided by the file name in either case, so PLAN.DXF counts, and added to what the shape
    // type enabled above.
    if (layer.path().endsWith(QStringLiteral(".dxf"), Qt::CaseInsensitive)) {
        spLabels->SetColour(section.label.color);
        Enable(*spLabels, *lblLabels);
    }
}

void TfrmDisplayProperties::ApplyTo(gis::GisLayerVector &layer) const
{
    gis::GisSection &section = layer.sections().current();
    section.area.color = spPolygon->Colour();
    // One panel stands for both outlines and plain lines, so its colour goes into both fields.
    section.area.outlineColor = spLine->Colour();
    section.line.color = spLine->Colour();
    section.label.color = spLabels->Colour();
    section.marker.color = spPoint->Colour();
    // Position() reads the box again, so a number typed without the arrows counts, clamped to
    // 0..200.
    section.marker.size = UpDown1->Position();
}

void TfrmDisplayProperties::PickColour(TColourPanel &panel)
{
    // The dialog starts from the panel's present colour, and an invalid answer leaves the panel
    // unchanged.
    const QColor chosen = FDialogs->chooseColour(colortext::ToQColor(panel.Colour()), this);
    if (chosen.isValid())
        panel.SetColour(colortext::FromQColor(chosen));
}

void TfrmDisplayProperties::SizeChanged(const QString &text)
{
    // Runs at each change of the text, so an emptied box or a lone minus sign brings the message
    // too. The text is not corrected.
    bool number = false;
    text.toInt(&number);
    if (!number)
        FDialogs->showMessage(QStringLiteral("The value that you eneter must be a number"), this);
}
