/*
 * Builds the about dialog once in its constructor and refreshes its changeable parts at showings.
 * Construction places the labels and the notices browser at fixed pixel positions, then adjusts
 * fonts and writes a version line without a database version. On a show event the database version
 * is asked for through the stored callback and the notices page is loaded again, before the base
 * class handles the event. The callback therefore has to stay callable for as long as the dialog
 * can be shown.
 */
#include "ufrmAbout.h"

#include "uComponentNotices.h"
#include "uikit/uAppIcons.h"
#include "uikit/uVistaFuncs.h"

#include <QLabel>
#include <QResizeEvent>
#include <QTextBrowser>

namespace {

constexpr int kClientWidth = 481;
constexpr int kClientHeight = 356;

// Sizes are in pixels, like the fixed geometry of the controls, so the two do not drift apart with
// the screen's dots per inch.
QFont arialPixels(int pixels)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    return font;
}

// The parent owns the label and deletes it, so the pointers kept in the dialog's members must not
// be deleted separately.
QLabel *label(QWidget *parent, const char *name, const QString &text, const QRect &place)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(place);
    return l;
}

} // namespace

TfrmAbout::TfrmAbout(std::function<int()> databaseVersion, const QString &fileVersion, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_databaseVersion(std::move(databaseVersion)), m_fileVersion(fileVersion)
{
    // Runs after the initialisers because its last step already reads m_fileVersion.
    FormCreate();
}

QString TfrmAbout::VersionText(const QString &fileVersion, int databaseVersion)
{
    QString text = QStringLiteral("Viewer version: ") + (fileVersion.isEmpty() ? QStringLiteral("0") : fileVersion);
    if (databaseVersion > 0)
        text += QStringLiteral(" and DB version: ") + QString::number(databaseVersion);
    return text;
}

void TfrmAbout::FormCreate()
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Delvescope"));
    setFont(arialPixels(13));
    setFixedSize(kClientWidth, kClientHeight);
    setModal(true);

    // Places as designed; the controls that stretch with the width are fixed in a fixed box.
    Label1 = label(this, "Label1", QStringLiteral("Delvescope for archaeological digital data"), QRect(48, 16, 419, 25));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Image1 = label(this, "Image1", {}, QRect(8, 16, 34, 33));
    Image1->setPixmap(appIcon(QStringLiteral("app")).pixmap(QSize(32, 32)));
    // The width works out as 481 - 88 - 8 = 385, which leaves a margin of 8 pixels at the right
    // edge.
    lblVersion = label(this, "lblVersion", {}, QRect(88, 50, kClientWidth - 88 - 8, 18));
    Label6 = label(this, "Label6", QStringLiteral("Data:"), QRect(8, 72, 75, 16));
    Label3 = label(this, "Label3",
                   QStringLiteral("The excavation records, maps and pictures of each dataset belong to the "
                                  "organisation that published it, and are shown here under its terms."),
                   QRect(88, 72, 379, 36));
    Label3->setWordWrap(true);
    Label3->setFont(arialPixels(12));
    Label7 = label(this, "Label7", QStringLiteral("Software:"), QRect(7, 116, 78, 16));
    Label2 = label(this, "Label2",
                   QStringLiteral("Delvescope is free software made by the Delvescope developers. The "
                                  "components it is built with keep their own licences, listed below."),
                   QRect(88, 118, 379, 32));
    Label2->setWordWrap(true);
    Label2->setFont(arialPixels(12));
    RichEdit1 = new QTextBrowser(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setGeometry(8, 156, 465, 171);
    RichEdit1->setReadOnly(true);
    // A clicked link must not replace the notices, as the box has no way to go back.
    RichEdit1->setOpenLinks(false);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setFont(arialPixels(12));
    Label4 = label(this, "Label4",
                   QStringLiteral("Written by the Delvescope developers with Qt, GDAL, PROJ, GEOS, SQLite and mdbtools."),
                   QRect(7, 333, 466, 16));

    // Comes after all the controls exist. The three fonts below are copied from the labels after
    // this call, so each changes just its weight or size and keeps the rest.
    ApplyFontRule(this);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    QFont small = Label4->font();
    small.setPointSize(7);
    Label4->setFont(small);
    QFont versionFont = lblVersion->font();
    versionFont.setPointSize(8);
    lblVersion->setFont(versionFont);
    // Passing 0 leaves out the database part, so the callback is not called during construction.
    lblVersion->setText(VersionText(m_fileVersion, 0));
}

void TfrmAbout::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TfrmAbout::FormShow()
{
    // Rebuilt at every showing: the open dataset may have changed since.
    lblVersion->clear();
    // An empty callback counts as no database; calling it unchecked would throw
    // std::bad_function_call.
    lblVersion->setText(VersionText(m_fileVersion, m_databaseVersion ? m_databaseVersion() : 0));
    RichEdit1->setHtml(NoticesPage());
    RichEdit1->moveCursor(QTextCursor::Start);
}
