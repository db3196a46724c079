/*
 * Builds the six caption tools and turns their state into a TLabelLook on request. The combo boxes
 * and swatches are themselves the store of the choices; only the panel switch and the last dialog
 * colour have fields of their own. User actions end in captionChosen or lookChanged, which carry
 * no data, so a receiver calls look() to read the new state. The setters change the same widgets
 * without emitting either signal.
 */
#include "mapview/uCaptionToolbar.h"

#include "uikit/uAppIcons.h"

#include <QColorDialog>
#include <QComboBox>
#include <QMouseEvent>
#include <QToolButton>
#include <QToolTip>

namespace {

// The hints name what the next click will do, so the one about no panels is shown while panels are
// on.
const QString kWithoutPanels = QStringLiteral("Click to display labels without panels");
const QString kWithPanels = QStringLiteral("Click to display labels with panels");

// Red goes into the lowest byte: red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023. Alpha
// is dropped.
quint32 toGisColour(const QColor &c)
{
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

QColor fromGisColour(quint32 colour)
{
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

} // namespace

TColourSwatch::TColourSwatch(QWidget *parent) : QFrame(parent)
{
    setFixedSize(16, 22);
    setFrameShape(QFrame::Box);
    // The toolbar paints its children with the button colour unless they name their own.
    setBackgroundRole(QPalette::Window);
    // The swatch's colour is its window background, which Qt fills in only with this set.
    setAutoFillBackground(true);
}

QColor TColourSwatch::colour() const
{
    return palette().color(QPalette::Window);
}

// Starts from a copy of the present palette so that the other colour roles, such as the one for
// the frame, are kept.
void TColourSwatch::setColour(const QColor &colour)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
}

void TColourSwatch::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // Dragging off the box before letting go cancels the click, because the release still arrives
    // here but with a position outside the rectangle.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

TCaptionToolbar::TCaptionToolbar(ColourDialog chooseColour, QWidget *parent)
    : QToolBar(QStringLiteral("tbarCaption"), parent), FChooseColour(std::move(chooseColour)),
      FDialogColour(QToolTip::palette().color(QPalette::ToolTipBase))
{
    setObjectName(QStringLiteral("tbarCaption"));
    if (!FChooseColour) {
        // window() is evaluated when the dialog opens, so the parent is right even if the toolbar
        // was put into a window after its construction.
        FChooseColour = [this](const QColor &initial) {
            return QColorDialog::getColor(initial, window(), QString(), QColorDialog::DontUseNativeDialog);
        };
    }
    const QFont comboFont(QStringLiteral("Arial"), 8);
    const auto combo = [&](const char *name, int width, const QStringList &items, int selected, const char *hint) {
        auto *box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setFont(comboFont);
        box->setFixedWidth(width);
        box->addItems(items);
        box->setCurrentIndex(selected);
        box->setToolTip(QString::fromUtf8(hint));
        return box;
    };
    const auto swatch = [&](const char *name, const QColor &colour, const char *hint) {
        auto *panel = new TColourSwatch(this);
        panel->setObjectName(QString::fromLatin1(name));
        panel->setColour(colour);
        panel->setToolTip(QString::fromUtf8(hint));
        return panel;
    };
    FCaptions = combo("cboCaptions", 145, {"Label Detailed Entities", "Label Features", "Label Interventions", "No Labels"}, 0,
                      "Select the labels to display");
    FTextColor = swatch("pnlTextColor", Qt::black, "Click to set the label text colour");
    // The number is 0x00CAFFFF, which fromGisColour splits into red 255, green 255 and blue 202, a
    // light yellow.
    FLblColor = swatch("pnlLblColor", fromGisColour(13303807), "Click to set the label background color");
    FTransparent = new QToolButton(this);
    FTransparent->setObjectName(QStringLiteral("tbTransparent"));
    FTransparent->setText(QStringLiteral("T"));
    FTransparent->setIcon(appIcon(QStringLiteral("labels-panels")));
    FTransparent->setToolTip(kWithoutPanels);
    // Pressed while labels are drawn without panels.
    FTransparent->setCheckable(true);
    // Index 7 in this descending list happens to be the entry "7"; adding or removing a size above
    // it would change the default.
    FFontSize = combo("cboFontSize", 41, {"16", "14", "12", "11", "10", "9", "8", "7", "6", "5"}, 7,
                      "Select the font size for the label");
    // Empty and without a selection until setFontNames is called; look() gives an empty font name
    // until then.
    FFontList = combo("cboFontList", 132, {}, -1, "Select the label font");
    // tools() reads the member pointers, so all six widgets must exist by now. Its order is the
    // order on the toolbar, with a separator before each tool but the first.
    const QList<QWidget *> all = tools();
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (i > 0)
            addSeparator();
        addWidget(all[i]);
    }

    // activated fires only on a choice by the user, unlike currentIndexChanged. This is what keeps
    // setChoice and setFontNames silent.
    connect(FCaptions, &QComboBox::activated, this, &TCaptionToolbar::captionChosen);
    connect(FFontSize, &QComboBox::activated, this, &TCaptionToolbar::lookChanged);
    connect(FFontList, &QComboBox::activated, this, &TCaptionToolbar::lookChanged);
    connect(FTextColor, &TColourSwatch::clicked, this, [this]() { askColour(FTextColor); });
    connect(FLblColor, &TColourSwatch::clicked, this, [this]() { askColour(FLblColor); });
    connect(FTransparent, &QToolButton::clicked, this, &TCaptionToolbar::tbTransparentClick);
}

QList<QWidget *> TCaptionToolbar::tools() const
{
    return {FCaptions, FTextColor, FLblColor, FTransparent, FFontSize, FFontList};
}

TLabelLook TCaptionToolbar::look() const
{
    TLabelLook look;
    look.choice = FCaptions->currentIndex();
    look.textColor = toGisColour(FTextColor->colour());
    look.panelColor = toGisColour(FLblColor->colour());
    look.panels = FPanels;
    // The number is parsed from the entry's text, so the entries must stay plain integers.
    look.fontSize = FFontSize->currentText().toInt();
    look.fontName = FFontList->currentText();
    return look;
}

void TCaptionToolbar::setChoice(int choice)
{
    FCaptions->setCurrentIndex(choice);
}

void TCaptionToolbar::setTextColour(quint32 colour)
{
    FTextColor->setColour(fromGisColour(colour));
}

void TCaptionToolbar::setFontNames(const QStringList &names, const QString &current)
{
    FFontList->clear();
    FFontList->addItems(names);
    // The match is exact and sensitive to letter case. If the font is not in the list, findText
    // gives -1 and nothing is selected.
    FFontList->setCurrentIndex(FFontList->findText(current));
}

void TCaptionToolbar::askColour(TColourSwatch *swatch)
{
    // The dialog starts from the colour last picked for either swatch, not from the one this
    // swatch shows: after choosing red for the text, the panel colour dialog opens at red.
    const QColor chosen = FChooseColour(FDialogColour);
    if (chosen.isValid()) {
        FDialogColour = chosen;
        swatch->setColour(chosen);
    }
    emit lookChanged();
}

void TCaptionToolbar::tbTransparentClick()
{
    // A checkable button has already changed its state when clicked arrives, so isChecked() is the
    // new state. The icon shows that state, while the tooltip offers the opposite one.
    FPanels = !FTransparent->isChecked();
    FTransparent->setToolTip(FPanels ? kWithoutPanels : kWithPanels);
    FTransparent->setIcon(appIcon(FPanels ? QStringLiteral("labels-panels") : QStringLiteral("labels-no-panels")));
    emit lookChanged();
}
