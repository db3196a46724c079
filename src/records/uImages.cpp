#include "records/uImages.h"

#include "projects/DatasetSession.h"
#include "projects/uADOModule.h"
#include "common/ErrorMessage.h"
#include "uikit/OverrideCursor.h"
#include "uikit/uVistaFuncs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kGap = 5;
constexpr int kBox = 200;
constexpr int kCell = 209;      // box, both borders and caption gap, and the gap
// 200 for the box, 2 on either side of it and the gap of 5.
constexpr int kRowHeight = 210; // of the scroll range
constexpr int kLocateHeight = 17;

const QString kOpenHint = QStringLiteral("Double-click an image to display it in your default jpg viewer");
const QString kLocateHint = QStringLiteral("Interventions referred to by this image have been highlighted in red");

// The name also serves as the identity of the thumbnail in m_lastPointed, so it must be unique
// within a view.
QString controlName(int index)
{
    return QStringLiteral("Image%1").arg(index);
}

} // namespace

/// One thumbnail on the view's panel: shows its picture, and tells the view of double-clicks
/// and of the pointer moving over it. Its hint is the panel's (tooltips fall through to it).
class TThumbnailControl : public QWidget {
public:
    // The index is the position in the view's list of loaded entries, not the row of the query.
    // The control is a child of the panel inside the view, so the reference to the view stays
    // valid.
    TThumbnailControl(TfrmImages &view, int index, const QImage &thumbnail, QWidget *panel)
        : QWidget(panel), m_view(view), m_index(index), m_picture(QPixmap::fromImage(thumbnail))
    {
        setObjectName(controlName(index));
        // Without tracking, Qt reports moves only while a mouse button is held.
        setMouseTracking(true);
        resize(thumbnail.size());
        // Qt then skips erasing the background, which works because the control has the picture's
        // size and paintEvent covers all of it.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).drawPixmap(rect(), m_picture); }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        m_view.thumbnailMouseMove(m_index);
        event->accept();
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        event->accept();
        m_view.thumbnailDblClick(m_index);
    }

private:
    TfrmImages &m_view;
    int m_index;
    QPixmap m_picture;
};

TfrmImages::TfrmImages(TADOModule &module, const QString &datasetRoot, QWidget *host)
    : QWidget(host), m_module(module), m_datasetRoot(datasetRoot), m_maker(&makeThumbnail)
{
    setObjectName(QStringLiteral("frmImages"));
    ApplyFontRule(this);
    // Embedded: fills its host, without border.
    if (host) {
        // The host must not have a layout yet, since Qt does not install a second one.
        auto *fill = new QVBoxLayout(host);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(this);
    }
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The panel follows the viewport's width, while its minimum height decides how far it scrolls.
    // SetScrollRange therefore only has to set that minimum.
    m_scroll->setWidgetResizable(true);
    Panel1 = new QWidget;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setToolTip(kOpenHint);
    // The panel is a plain QWidget, so its resizes are caught in eventFilter.
    Panel1->installEventFilter(this);
    m_scroll->setWidget(Panel1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);

    chkLocate = new QCheckBox(QStringLiteral("Tick to locate an image:"), Panel1);
    chkLocate->setObjectName(QStringLiteral("chkLocate"));
    chkLocate->setLayoutDirection(Qt::RightToLeft); // the caption left of the box
    chkLocate->setFixedSize(chkLocate->sizeHint().width(), kLocateHeight);
    // clicked, unlike toggled, is not sent when code calls setChecked.
    connect(chkLocate, &QCheckBox::clicked, this, &TfrmImages::chkLocateClick);

    connect(&m_loader, &TThumbnailLoader::thumbnailReady, this, &TfrmImages::thumbnailReady);
    connect(&m_loader, &TThumbnailLoader::finished, this, &TfrmImages::finishLoading);
    SetScrollRange();
}

TfrmImages::~TfrmImages()
{
    m_loader.cancel();
    try {
        // An exception leaving a destructor would end the program, so whatever this call throws is
        // swallowed.
        m_module.ClearHighlight();
    } catch (...) {
        // The map of a closing program may be gone with its dataset: nothing is left to clear.
    }
}

void TfrmImages::showMessage(const QString &text)
{
    m_module.session().tell(text, false, this);
}

void TfrmImages::Load(int feature, const QString &kind)
{
    m_started = true;
    m_loaded = false;
    m_kind = kind;
    std::vector<TFileEntry> rows;
    int rowCount = 0;
    try {
        // Local to the try block, so it is destroyed before the handler below shows its message.
        const OverrideCursor busy;
        // A query of this load's own: another window loading at the same time never touches it.
        rows = listImageFiles(m_module.connection(), m_module.version(), m_datasetRoot, kind, feature, &rowCount);
    } catch (const std::exception &error) {
        finishLoading();
        showMessage(errorMessage(error));
        return;
    }
    // Only a query without rows is told to the user. Rows whose files are all missing give an
    // empty list with a count above 0, and loadEntries then ends the load without a message.
    if (rowCount == 0) {
        showMessage(QStringLiteral("No photos available"));
        finishLoading();
        return;
    }
    loadEntries(kind, std::move(rows));
}

void TfrmImages::loadEntries(const QString &kind, std::vector<TFileEntry> rows)
{
    m_started = true;
    m_loaded = false;
    m_kind = kind;
    m_rows = std::move(rows);
    // The load ends within this call, so a receiver of loadFinished must be connected beforehand.
    if (m_rows.empty()) {
        finishLoading();
        return;
    }
    // One path for each row in the same order, because thumbnailReady uses the loader's index to
    // look up m_rows.
    QStringList paths;
    paths.reserve(qsizetype(m_rows.size()));
    for (const TFileEntry &row : m_rows)
        paths << row.path;
    m_loader.start(paths, m_maker);
}

void TfrmImages::thumbnailReady(int index, const QImage &thumbnail)
{
    if (thumbnail.isNull())
        return; // unreadable: left out
    // The row is moved from but not erased, so the indexes of later rows stay valid. Entry numbers
    // can differ from row numbers: if row 1 of 0, 1, 2 is unreadable, row 2 becomes entry 1.
    TFileEntry entry = std::move(m_rows.at(std::size_t(index)));
    entry.thumbnail = thumbnail;
    m_entries.push_back(std::move(entry));
    const int added = int(m_entries.size()) - 1;
    Q_EMIT captionChanged(QStringLiteral("Images Loaded: %1").arg(m_entries.size()));
    auto *control = new TThumbnailControl(*this, added, thumbnail, Panel1);
    // Entries and controls grow together and share their index. placeThumbnail looks the control
    // up in this list, so it must be added first.
    m_controls.push_back(control);
    placeThumbnail(added);
    // A child made after its parent was shown stays hidden until it is shown itself.
    control->show();
    // Grows with the rows as they come, so what is loaded can be scrolled to at once.
    if (added % columns() == 0)
        SetScrollRange();
}

void TfrmImages::finishLoading()
{
    // What remains here are moved-from rows and those whose picture could not be read.
    m_rows.clear();
    SetScrollRange();
    Q_EMIT captionChanged(QStringLiteral("Finished loading %1 images").arg(m_entries.size()));
    // Set before the signal, so receivers of loadFinished already see isLoaded() as true.
    m_loaded = true;
    Q_EMIT loadFinished();
}

int TfrmImages::columns() const
{
    // A panel 630 wide gives 635 / 209 = 3 columns. A panel narrower than one cell would give 0,
    // and the callers divide by this result, hence the minimum of 1.
    return std::max(1, (kGap + Panel1->width()) / kCell);
}

int TfrmImages::cellsOnScreen() const
{
    // Rounded up, so a partly visible row counts: a viewport 600 high leaves 583 below the check
    // box, which gives 3 rows.
    const int rows = (m_scroll->viewport()->height() - kLocateHeight + kCell - 1) / kCell;
    return columns() * std::max(1, rows);
}

int TfrmImages::scrollRange() const
{
    // The minimum set by SetScrollRange; the panel itself is taller when the viewport is.
    return Panel1->minimumHeight();
}

void TfrmImages::placeThumbnail(int index)
{
    const int cols = columns();
    const int row = index / cols;
    const int col = index % cols;
    const int x = kGap + kCell * col;
    // Every row lies below the locate box: offsetting the first row alone would let a tall
    // thumbnail of the first row reach into the second.
    const int y = kCell * row + chkLocate->height();
    QWidget *control = m_controls.at(std::size_t(index));
    control->move(x + 2 + (kBox - control->width()) / 2, y + 2 + (kBox - control->height()) / 2);
}

void TfrmImages::SetScrollRange()
{
    const int cols = columns();
    const int count = int(m_entries.size());
    // A started row counts in full: 7 entries in 3 columns make 3 rows, and the height becomes 3 *
    // 210 + 17 = 647.
    const int rows = count / cols + (count % cols ? 1 : 0);
    // The check box above the first row is added, so the last row can always be scrolled into view.
    Panel1->setMinimumHeight(rows * kRowHeight + chkLocate->height());
}

void TfrmImages::Panel1Resize()
{
    chkLocate->move(Panel1->width() - chkLocate->width() - kGap, 0);
    // A new width can change the number of columns, which moves thumbnails to other rows, so all
    // are placed again before the height is worked out.
    for (int i = 0; i < int(m_controls.size()); ++i)
        placeThumbnail(i);
    SetScrollRange();
}

bool TfrmImages::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Panel1 && event->type() == QEvent::Resize)
        Panel1Resize();
    // The event is passed on, so the panel still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void TfrmImages::chkLocateClick()
{
    if (chkLocate->isChecked()) {
        Panel1->setToolTip(kLocateHint);
        return;
    }
    Panel1->setToolTip(kOpenHint);
    try {
        m_module.ClearHighlight();
    } catch (const std::exception &error) {
        showMessage(errorMessage(error));
    }
}

void TfrmImages::thumbnailDblClick(int index)
{
    // While locating, a double-click opens nothing.
    if (chkLocate->isChecked())
        return;
    const QString &path = entry(index).path;
    const bool opened = m_open ? m_open(QUrl::fromLocalFile(path)) : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    if (!opened) {
        showMessage(QStringLiteral("No program could be found to open %1").arg(QDir::toNativeSeparators(path)));
        return;
    }
    // The main window takes the focus back, so the opened image can be looked at beside the map.
    if (QWidget *owner = window()->parentWidget())
        owner->window()->activateWindow();
}

void TfrmImages::thumbnailMouseMove(int index)
{
    const TFileEntry &pointed = entry(index);
    // Sent on every move, before the check for a repeated thumbnail below, so the strip is also
    // told about moves within one picture.
    Q_EMIT entryPointed(pointed);
    if (chkLocate->isChecked() && !window()->isActiveWindow())
        window()->activateWindow();
    const QString name = controlName(index);
    // Moves arrive in quick succession; this keeps the map from being marked again for each one
    // over the same thumbnail.
    if (name == m_lastPointed)
        return;
    try {
        if (m_kind == imagekinds::Sections && !pointed.numberText.isEmpty()) {
            // Remembered before the map is asked, so a lookup that throws is not repeated with
            // every further move over this thumbnail.
            m_lastPointed = name;
            if (chkLocate->isChecked()) {
                bool ok = false;
                // Section numbers are matched as whole numbers; a text such as "12.5" does not
                // convert, and nothing is marked.
                const int section = pointed.numberText.toInt(&ok);
                if (ok)
                    m_module.MarkSectionInterventions(section);
            }
        } else if (m_kind == imagekinds::Photos && pointed.intervention > 0) {
            m_lastPointed = name;
            if (chkLocate->isChecked())
                m_module.MarkIntervention(pointed.intervention);
        }
    } catch (...) {
        // Pointing never interrupts the user: an image whose interventions cannot be found
        // is simply not highlighted.
    }
}
