/*
 * Turns a help context into an HTML page of the help folder and shows it, through an opener when
 * one is set, otherwise in a browser window made at first need. ShowDefault, ShowTopic and the F1
 * key go through PagePath, which picks the file, and showPage, which checks that it exists and
 * reports failures to the message sink or in an error box. F1 reaches this class through an event
 * filter on the application, so it works from watchHelpKey() on.
 */
#include "uHelp.h"

#include "uHelpBrowser.h"
#include "common/uPlatformFolders.h"
#include "uikit/uHelpContext.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>

THelp::THelp(const QString &folder, QObject *parent)
    : QObject(parent), m_folder(folder.isEmpty() ? DefaultFolder() : folder)
{
}

THelp::~THelp()
{
    // The browser is made without a parent, so it is deleted here; the QPointer is null if the
    // window has already gone.
    if (m_browser)
        delete m_browser;
}

const std::vector<THelpTopic> &THelp::Topics()
{
    using namespace help;
    // The first row is the default topic. Rows with NoContext cannot be found by PagePath, which
    // searches for contexts above 0.
    static const std::vector<THelpTopic> topics = {
        {NoContext, "index.html", "Delvescope Help"},
        {NoContext, "opening.html", "Opening a dataset"},
        {MainWindow, "main-window.html", "The main window"},
        {Map, "map.html", "Moving around the map"},
        {NoContext, "layers.html", "Map layers"},
        {CategoryTree, "categories.html", "The category tree"},
        {LabelToolbar, "labels.html", "Labels"},
        {NoContext, "colours.html", "Category colours"},
        {LegendFilter, "legend-filter.html", "Filtering a layer's categories"},
        {LandscapesFilter, "landscapes-filter.html", "Filtering the landscapes"},
        {DisplayProperties, "display-properties.html", "Display properties"},
        {FeatureRecord, "feature-record.html", "A feature's record"},
        {DateChart, "dating-chart.html", "The dating chart"},
        {ImageWindows, "images.html", "Photographs and section drawings"},
        {RecordBrowser, "finds-samples.html", "Browsing finds and samples"},
        {ExplorePanel, "explore.html", "Exploring the finds"},
        {LocateWindow, "locate.html", "Locating a number on the map"},
        {MeasuringWindow, "measuring.html", "Measuring distances and areas"},
        {DistributionWindow, "distribution.html", "Distribution maps"},
        {ExportLayer, "export.html", "Exporting a map layer"},
        {CheckDataset, "check-dataset.html", "Checking a dataset"},
        {NoContext, "printing.html", "Printing the map"},
        {OpenProject, "open-project.html", "The Open Project dialog"},
    };
    return topics;
}

QString THelp::DefaultPage()
{
    return QString::fromLatin1(Topics().front().page);
}

QString THelp::DefaultFolder()
{
    const QString fromEnvironment = qEnvironmentVariable("DELVESCOPE_HELP_DIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    // cleanPath folds the "..": a program in /usr/bin gives /usr/share/delvescope/help.
    return QDir::cleanPath(platform::ProgramFolder() + QStringLiteral("/../share/delvescope/help"));
}

QString THelp::PagePath(int context) const
{
    // Starting from the default page covers a context that is zero, negative or not in the table.
    QString page = DefaultPage();
    if (context > 0) {
        for (const THelpTopic &topic : Topics()) {
            if (topic.context == context) {
                page = QString::fromLatin1(topic.page);
                break;
            }
        }
    }
    return QDir(m_folder).filePath(page);
}

bool THelp::ShowDefault()
{
    return showPage(PagePath(help::NoContext));
}

bool THelp::ShowTopic(int context)
{
    return showPage(PagePath(context));
}

bool THelp::showPage(const QString &path)
{
    auto tell = [this](const QString &text) {
        if (m_message)
            m_message(text);
        else
            QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("Delvescope Help"), text);
    };
    if (!QFileInfo(path).isFile()) {
        tell(QStringLiteral("The help page %1 is not installed. Reinstalling Delvescope puts the help back.")
                 .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    const QUrl url = QUrl::fromLocalFile(path);
    // An opener replaces the browser entirely: when it returns false the user is told, and the
    // browser is not tried.
    if (m_opener) {
        if (m_opener(url))
            return true;
        tell(QStringLiteral("The help page %1 could not be shown.").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    // The window is kept for later pages; if it has been destroyed, the QPointer is null and a new
    // one is made.
    if (!m_browser)
        m_browser = new THelpBrowser(QUrl::fromLocalFile(PagePath(help::NoContext)));
    m_browser->showPage(url);
    return true;
}

void THelp::watchHelpKey(QWidget *mainWindow)
{
    m_mainWindow = mainWindow;
    qApp->installEventFilter(this);
}

bool THelp::eventFilter(QObject *watched, QEvent *event)
{
    // A tool window (measuring) shares its owner's shortcuts, F1 among them: the key is
    // claimed before it becomes the owner's shortcut, so that the window's own page opens.
    const bool claim = event->type() == QEvent::ShortcutOverride;
    // Both event types carry a QKeyEvent, and the widget test is what makes the cast to QWidget
    // below valid.
    if ((event->type() != QEvent::KeyPress && !claim) || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<const QKeyEvent *>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
        return QObject::eventFilter(watched, event);
    auto *widget = static_cast<QWidget *>(watched);
    // The main window's own F1 is its help menu command.
    if (widget->window() == m_mainWindow)
        return QObject::eventFilter(watched, event);
    const int context = help::helpContextWithinWindow(widget);
    if (context == help::NoContext)
        return QObject::eventFilter(watched, event);
    // Accepting the override makes Qt send F1 as an ordinary key press, which comes back through
    // this filter and opens the page then, so one press opens it once.
    if (claim) {
        event->accept();
        return true;
    }
    ShowTopic(context);
    return true;
}
