/*
 * Puts a thumbnail view above a strip of read-only fields and keeps the strip in step with the
 * image the view reports. The constructor makes the strip fields hidden, then creates the view and
 * connects its signals, all before anything loads. The first show queues FormActivate, which hands
 * the stored feature number and kind to the view's Load. From then on the view drives the window
 * through its signals, which change the title, fill the strip through showEntry and set the loaded
 * flag.
 */
#include "records/ufrmImageWrapper.h"
#include "uikit/uHelpContext.h"

#include "records/uImages.h"
#include "uikit/CloseKeys.h"
#include "uikit/uVistaFuncs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The field starts hidden because there is no image to describe yet; showEntry reveals it once an
// entry has text for it.
QLineEdit *stripEdit(const char *name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    edit->setFrame(false);
    edit->hide();
    return edit;
}

QLabel *stripLabel(const char *name, const QString &caption, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->hide();
    return label;
}

/// Shows `text` in `edit` with its caption, or hides both when it is empty.
void showOrHide(QLabel *caption, QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    // setText leaves the cursor at the end, which would scroll a long text to its tail; position 0
    // shows its beginning.
    edit->setCursorPosition(0);
    caption->setVisible(!text.isEmpty());
    edit->setVisible(!text.isEmpty());
}

} // namespace

TfrmImageWrapper::TfrmImageWrapper(const QString &kind, int feature, TADOModule &module, const QString &datasetRoot,
                                   QWidget *owner)
    : TBaseForm(owner), m_feature(feature), m_kind(kind)
{
    setObjectName(QStringLiteral("frmImageWrapper"));
    help::setHelpContext(this, help::ImageWindows);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Preparing to load images"));
    setWindowIcon(QApplication::windowIcon());
    setProperty("helpContext", 7);
    resize(652, 486);
    closekeys::addCloseKeys(this, true);

    pnlMain = new QWidget(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // The fixed height keeps the thumbnails from shifting as fields come and go. Of the 79 pixels,
    // the margins take 4 and the description 49, which leaves 26 for the caption row and the
    // spacing.
    Panel1->setFixedHeight(79);

    lblView = stripLabel("lblView", QStringLiteral("View:"), Panel1);
    edtView = stripEdit("edtView", Panel1);
    lblIntervention = stripLabel("lblIntervention", QStringLiteral("Intervention:"), Panel1);
    edtIntervention = stripEdit("edtIntervention", Panel1);
    lblScale = stripLabel("lblScale", QStringLiteral("Scale:"), Panel1);
    edtScale = stripEdit("edtScale", Panel1);
    lblFrom = stripLabel("lblFrom", QStringLiteral("From:"), Panel1);
    edtFrom = stripEdit("edtFrom", Panel1);
    edtDescription = new QPlainTextEdit(Panel1);
    edtDescription->setObjectName(QStringLiteral("edtDescription"));
    edtDescription->setReadOnly(true);
    edtDescription->setFixedHeight(49);
    edtDescription->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edtDescription->hide();
    edtDescription1 = stripEdit("edtDescription1", Panel1);

    if (IsWindowsVistaOrLater()) {
        for (QWidget *w : std::initializer_list<QWidget *>{lblView, lblIntervention, lblScale, lblFrom, edtView,
                                                           edtIntervention, edtScale, edtFrom}) {
            QFont f = w->font();
            f.setPointSize(8);
            w->setFont(f);
        }
    }

    auto *fields = new QHBoxLayout;
    fields->setContentsMargins(0, 0, 0, 0);
    // Hidden widgets take no room in the layout, so the fields that are visible share the whole
    // width equally through their stretch of 1.
    for (auto [caption, edit] : {std::pair{lblView, edtView}, std::pair{lblIntervention, edtIntervention},
                                 std::pair{lblScale, edtScale}, std::pair{lblFrom, edtFrom}}) {
        fields->addWidget(caption);
        fields->addWidget(edit, 1);
    }
    auto *strip = new QVBoxLayout(Panel1);
    strip->setContentsMargins(4, 2, 4, 2);
    strip->setSpacing(2);
    strip->addLayout(fields);
    strip->addStretch(1);
    strip->addWidget(edtDescription);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlMain, 1);
    layout->addWidget(Panel1);

    m_view = new TfrmImages(module, datasetRoot, pnlMain);
    connect(m_view, &TfrmImages::captionChanged, this, &QWidget::setWindowTitle);
    connect(m_view, &TfrmImages::entryPointed, this, &TfrmImageWrapper::showEntry);
    connect(m_view, &TfrmImages::loadFinished, this, [this]() { m_loaded = true; });
}

// The view is a child: destroyed with the window, it stops a running load and takes the
// highlight off the map.
TfrmImageWrapper::~TfrmImageWrapper() = default;

// The zero timer lets this show event finish before loading begins from the event loop. With the
// window as its context, the queued call is dropped if the window is destroyed first.
void TfrmImageWrapper::showEvent(QShowEvent *event)
{
    TBaseForm::showEvent(event);
    // Once the window is on screen with its "Preparing" caption.
    if (!m_view->hasStarted())
        QTimer::singleShot(0, this, &TfrmImageWrapper::FormActivate);
}

// Two shows before the event loop runs would queue two calls, so the second check here keeps Load
// from being called again.
void TfrmImageWrapper::FormActivate()
{
    if (m_view->hasStarted())
        return;
    m_view->Load(m_feature, m_kind);
}

void TfrmImageWrapper::showEntry(const TFileEntry &entry)
{
    // An intervention number of 0 or less counts as none: 12 shows as "12" with its caption, while
    // 0 gives an empty string and hides both.
    showOrHide(lblIntervention, edtIntervention, entry.intervention > 0 ? QString::number(entry.intervention) : QString());
    edtDescription->setPlainText(entry.description);
    edtDescription->setVisible(!entry.description.isEmpty());
    showOrHide(lblView, edtView, entry.numberText);
    showOrHide(lblScale, edtScale, entry.scale);
    showOrHide(lblFrom, edtFrom, entry.viewFrom);
}
