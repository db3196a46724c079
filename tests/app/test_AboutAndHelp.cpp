// The about box's version texts and notices, the help pages of every help context, and F1 in
// each window opening that window's topic through the help's opener.
#include "app/uComponentNotices.h"
#include "app/uHelp.h"
#include "app/uTrenchmap.h"
#include "app/ufrmAbout.h"
#include "enginewidgets/GisViewerWnd.h"
#include "projects/DatasetSession.h"
#include "opening/ufrmOpenProject.h"
#include "projects/uADOModule.h"
#include "data/uAttributeDatabase.h"
#include "records/uDBText.h"
#include "records/ufrmDBbase.h"
#include "records/ufrmLocate.h"
#include "support/TestSupport.h"
#include "tools/uToolActions.h"
#include "tools/uDistance.h"
#include "uikit/uHelpContext.h"

#include <QChartView>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTableView>
#include <QTimer>
#include <QPointer>
#include <QPushButton>
#include <QApplication>
#include <QFile>

#include <gdal.h>
#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {

/// The help as the build lays it out beside the programs, as it is installed.
QString builtHelpFolder()
{
    // An unset variable reads as an empty string here, so the programs' folder drops out of the
    // path and the tests that look for installed pages fail on missing files.
    const QString bin = qEnvironmentVariable("DELVESCOPE_BIN_DIR");
    // cleanPath folds the step up into the path itself: a bin folder of /opt/x/bin gives
    // /opt/x/share/delvescope/help. The paths the tests build from it then hold no ".." part.
    return QDir::cleanPath(bin + QStringLiteral("/../share/delvescope/help"));
}

/// A help whose opener records the pages asked for.
struct RecordingHelp {
    // Built before the constructor's body runs, so the two callbacks can be set on it there. Both
    // capture this, so the struct has to stay where it was created.
    THelp help{builtHelpFolder()};
    QStringList opened;
    QStringList messages;
    RecordingHelp()
    {
        // Keeps the bare file name, so expectations read "locate.html" wherever the help folder
        // lies. The answer true is what an opener that managed to open the page gives.
        help.setOpener([this](const QUrl &page) {
            opened << page.fileName();
            return true;
        });
        help.setMessageSink([this](const QString &text) { messages << text; });
    }
};

} // namespace

// Runs the table through a box that is shown, hidden and shown again, changing the database
// version between two showings to prove the label is made anew when the box appears.
TEST(AboutBox, VersionTextsWithAndWithoutADatabaseVersion)
{
    struct Case {
        QString fileVersion;
        int databaseVersion;
        QString text;
    };
    // A database version of 0 or below drops the second half of the text, so 0 and -1 give the
    // same label. An empty file version is written as 0, and the database part still follows it.
    const Case cases[] = {
        {"1.5.5.54", 0, "Viewer version: 1.5.5.54"},
        {"1.5.5.54", 1, "Viewer version: 1.5.5.54 and DB version: 1"},
        {"1.5.5.54", 2, "Viewer version: 1.5.5.54 and DB version: 2"},
        {"1.5.5.54", -1, "Viewer version: 1.5.5.54"},
        {"", 3, "Viewer version: 0 and DB version: 3"},
    };
    for (const Case &c : cases) {
        // A copy that the box's callback reads by reference. Changing it later changes what the
        // box is told without building a new box, much as opening or closing a dataset would.
        int databaseVersion = c.databaseVersion;
        TfrmAbout box([&databaseVersion]() { return databaseVersion; }, c.fileVersion);
        box.show();
        EXPECT_EQ(box.versionLabel()->text(), c.text) << c.databaseVersion;
        // Shown again, the label is rebuilt: nothing doubles, and it follows the open dataset.
        box.hide();
        box.show();
        EXPECT_EQ(box.versionLabel()->text(), c.text);
        // From here the callback answers 0, so the text shown for version 2 a moment ago has to
        // lose its " and DB version: 2" at the next showing.
        databaseVersion = 0;
        box.hide();
        box.show();
        // The expected text comes from the same function for file version and 0, so this line
        // checks that the box asked its callback again, while the wording itself is checked
        // against the table above.
        EXPECT_EQ(box.versionLabel()->text(), TfrmAbout::VersionText(c.fileVersion, 0));
    }
}

TEST(AboutBox, MainWindowShowsTheBuildsFourPartVersionAndLayout)
{
    // The session and the database module are declared ahead of the form that is given them, so
    // they are destroyed after it.
    DatasetSession session;
    TADOModule database(session);
    TfrmMainForm form(session, database);
    TfrmAbout &box = form.aboutBox();
    box.show();
    // The pattern is anchored at both ends: four numbers must be there and nothing may follow,
    // which also rules out a database part while no dataset is open. The numbers are left open, so
    // a new version of the program does not break the test.
    EXPECT_TRUE(QRegularExpression("^Viewer version: \\d+\\.\\d+\\.\\d+\\.\\d+$").match(box.versionLabel()->text()).hasMatch())
        << box.versionLabel()->text().toStdString();
    EXPECT_EQ(box.windowTitle(), "About Delvescope");
    EXPECT_EQ(box.size(), QSize(481, 356));
    EXPECT_TRUE(box.isModal());
    // The labels are found by object name, so Label1 has to keep that name in the window's layout.
    EXPECT_EQ(box.findChild<QLabel *>("Label1")->text(), "Delvescope for archaeological digital data");
    EXPECT_TRUE(box.findChild<QLabel *>("Label1")->font().bold());
    EXPECT_TRUE(box.notices()->isReadOnly());
}

// Compares the notices with what the loaded libraries report about themselves, then checks the
// list of components the notices are drawn from.
TEST(AboutBox, NoticesNameEveryComponentWithTheVersionItRunsWith)
{
    TfrmAbout box([]() { return 0; }, "1.0.0.0");
    box.show();
    const QString page = box.notices()->toPlainText();
    for (const char *name : {"Qt", "GDAL/OGR", "PROJ", "GEOS", "SQLite", "mdbtools", "GLib"})
        EXPECT_TRUE(page.contains(QString::fromLatin1(name))) << name;
    // qVersion, GDALVersionInfo and sqlite3_libversion answer for the library loaded at run time,
    // not for the headers compiled against. A notice filled from a header constant would fail here
    // once the two differ.
    EXPECT_TRUE(page.contains(QStringLiteral("Qt %1").arg(qVersion())));
    EXPECT_TRUE(page.contains(QStringLiteral("GDAL/OGR %1").arg(GDALVersionInfo("RELEASE_NAME"))));
    EXPECT_TRUE(page.contains(QStringLiteral("SQLite %1").arg(sqlite3_libversion())));
    for (const TComponentNotice &component : ComponentNotices()) {
        EXPECT_FALSE(component.licence.isEmpty()) << component.name.toStdString();
        // The libraries that tell their version (or whose build does) have one.
        if (component.name != "GLib" && component.name != "Liberation fonts") {
            EXPECT_FALSE(component.version.isEmpty()) << component.name.toStdString();
        }
        // A component may go without a licence file, but one that names a file must name one that
        // exists on the machine running the test.
        if (!component.licenceFile.isEmpty()) {
            EXPECT_TRUE(QFileInfo::exists(component.licenceFile)) << component.licenceFile.toStdString();
        }
    }
}

// Checks the help in two passes: from the window contexts to their pages, then from the list of
// topics to the files and to whatever those pages refer to.
TEST(Help, EveryHelpContextResolvesToAnInstalledPage)
{
    const THelp help(builtHelpFolder());
    // The contexts the windows are given, the designed ones and the program's own.
    const int contexts[] = {help::MainWindow, help::DisplayProperties, help::ExportLayer, help::LegendFilter,
                            help::LabelToolbar, help::DateChart, help::ImageWindows, help::CategoryTree,
                            help::FeatureRecord, help::LandscapesFilter, help::OpenProject, help::Map,
                            help::RecordBrowser, help::LocateWindow, help::MeasuringWindow};
    QStringList pages;
    for (int context : contexts) {
        const QString path = help.PagePath(context);
        // An unknown context falls back to the default page, which exists, so a forgotten entry
        // would pass the file check below. Comparing with the default page is what catches it.
        EXPECT_NE(QFileInfo(path).fileName(), THelp::DefaultPage()) << context << " has no page of its own";
        EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
        // The list holds the pages of the contexts already seen, so the second of two contexts
        // that lead to one page is the one reported.
        EXPECT_FALSE(pages.contains(path)) << context << " shares its page";
        pages << path;
    }
    // The fallback itself: no context, and a number that belongs to no window, both lead to the
    // index page instead of an empty path.
    EXPECT_EQ(QFileInfo(help.PagePath(help::NoContext)).fileName(), "index.html");
    EXPECT_EQ(QFileInfo(help.PagePath(11)).fileName(), "index.html"); // no window has it

    // Every page is there, and every link and picture of every page leads to a file of the help.
    const QRegularExpression reference(R"re((?:href|src)="([^"#:]+)")re");
    // The pattern takes a quoted target free of '#' and ':'. So href="map.html" is followed up,
    // while a link with an anchor, such as "map.html#top", or with a scheme is passed over and not
    // checked.
    for (const THelpTopic &topic : THelp::Topics()) {
        const QString path = QDir(help.folder()).filePath(QString::fromLatin1(topic.page));
        const QByteArray html = testsupport::readFile(path);
        // An empty result ends the test here, since the title and link checks would say nothing
        // useful about a page that could not be read.
        ASSERT_FALSE(html.isEmpty()) << path.toStdString();
        // The closing tag is not part of the comparison, so a page's title may go on after the
        // topic's title but has to begin with it.
        EXPECT_TRUE(html.contains(QByteArray("<title>") + topic.title)) << topic.page;
        auto match = reference.globalMatch(QString::fromUtf8(html));
        while (match.hasNext()) {
            const QString target = match.next().captured(1);
            // Targets are looked up from the help folder itself, not from the folder of the page
            // that holds them, so links and pictures are written relative to that folder.
            EXPECT_TRUE(QFileInfo::exists(QDir(help.folder()).filePath(target))) << topic.page << " -> " << target.toStdString();
        }
    }
}

TEST(Help, AMissingPageIsToldNotOpened)
{
    // A new temporary folder holds no pages, so the topic is known to the help while its file is
    // absent.
    testsupport::TempDir empty;
    THelp help(empty.path());
    QStringList opened, messages;
    help.setOpener([&opened](const QUrl &page) {
        opened << page.toLocalFile();
        return true;
    });
    help.setMessageSink([&messages](const QString &text) { messages << text; });
    EXPECT_FALSE(help.ShowTopic(help::Map));
    EXPECT_TRUE(opened.isEmpty());
    // Stops the test when there is no message, because first() must not be called on an empty
    // list.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains("map.html")) << messages.first().toStdString();
    EXPECT_TRUE(messages.first().contains("not installed"));
}

// Follows one list of opened pages through two windows that share shortcuts, so a page opened by
// the wrong window shows up as a wrong or extra entry.
TEST(Help, F1InTheMainWindowOpensTheDefaultTopicAndInItsMeasuringWindowThatWindows)
{
    DatasetSession session;
    TADOModule database(session);
    TfrmMainForm form(session, database);
    form.FormCreate({}, false);
    QStringList opened;
    // Replaces the form's own opener, so F1 adds a name to the list and no help window appears to
    // take the focus.
    form.help().setOpener([&opened](const QUrl &page) {
        opened << page.fileName();
        return true;
    });
    form.show();
    form.activateWindow();
    // F1 is a menu shortcut here, and Qt matches window shortcuts in the active window, so the key
    // must not be sent before the form is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // From the map too: in the main window F1 is "Delvescope Help Topics".
    form.GIS->setFocus();
    QTest::keyClick(form.GIS, Qt::Key_F1);
    EXPECT_EQ(opened, QStringList{"index.html"});
    // The map, the tree, the caption box and the left panel still carry or inherit contexts of
    // their own, although F1 in the main window opens the index whichever of them has the focus.
    EXPECT_EQ(help::helpContextWithinWindow(form.GIS), help::Map);
    EXPECT_EQ(help::helpContextWithinWindow(form.VST1), help::CategoryTree);
    EXPECT_EQ(help::helpContextWithinWindow(form.cboCaptions), help::LabelToolbar);
    EXPECT_EQ(help::helpContextWithinWindow(form.pnlLeft), help::MainWindow);

    // The measuring window is a tool window of the main window's and shares its shortcuts,
    // among them the help menu's F1: its own page opens all the same.
    form.toolActions().aDistance->setEnabled(true); // no dataset is open here
    form.toolActions().aDistance->trigger();
    TfrmDistance *measuring = form.toolActions().distanceWindow();
    ASSERT_NE(measuring, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(measuring));
    QApplication::setActiveWindow(measuring);
    auto *end = measuring->findChild<QPushButton *>("cmdEnd");
    end->setFocus();
    QTest::keyClick(end, Qt::Key_F1);
    // The list has grown by exactly one page. Had the main window's shortcut answered as well, a
    // second index.html would stand in it.
    EXPECT_EQ(opened, (QStringList{"index.html", "measuring.html"}));
    QTest::mouseClick(end, Qt::LeftButton);
}

TEST(Help, F1InAWindowOpensThatWindowsTopic)
{
    QWidget mainWindow;
    RecordingHelp recorder;
    // Tells the help which window is the main one. F1 there is left to the menu, while in other
    // windows the help looks up the context itself.
    recorder.help.watchHelpKey(&mainWindow);

    TOpenProjectDialog dialog(nullptr, {"Alpha", "Beta"}, {"First", "Second"});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The key goes to the list inside the dialog, so the topic has to be found from the window
    // around the focused widget.
    QTest::keyClick(dialog.List(), Qt::Key_F1);
    EXPECT_EQ(recorder.opened, QStringList{"open-project.html"});

    DatasetSession session;
    TADOModule database(session);
    auto *locate = new TfrmLocate(database);
    locate->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(locate));
    auto *number = locate->findChild<QLineEdit *>("txtSearchTerm");
    ASSERT_NE(number, nullptr);
    QTest::keyClick(number, Qt::Key_F1);
    EXPECT_EQ(recorder.opened, (QStringList{"open-project.html", "locate.html"}));
    locate->close();

    // The feature record window, and its chart, which has a topic of its own.
    auto *record = new TfrmDBText(database);
    record->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(record));
    // The same window gives two topics: the key sent to the window itself opens the record's page,
    // the key sent to the chart inside it opens the chart's page.
    QTest::keyClick(record, Qt::Key_F1);
    auto *chart = record->findChild<QChartView *>();
    ASSERT_NE(chart, nullptr);
    QTest::keyClick(chart, Qt::Key_F1);
    EXPECT_EQ(recorder.opened, (QStringList{"open-project.html", "locate.html", "feature-record.html", "dating-chart.html"}));
    record->close();

    // A window without a context of its own is left alone; F1 in the main window is its menu's.
    QWidget plain;
    plain.show();
    QTest::keyClick(&plain, Qt::Key_F1);
    mainWindow.show();
    // The main window gets a real context before the key is sent, so nothing but its being the
    // watched main window keeps the page from opening.
    help::setHelpContext(&mainWindow, help::MainWindow);
    QTest::keyClick(&mainWindow, Qt::Key_F1);
    // Still the four pages from before: neither the plain window nor the main window added one,
    // and neither led to a message.
    EXPECT_EQ(recorder.opened.size(), 4);
    EXPECT_TRUE(recorder.messages.isEmpty());
}

// Builds a one-row table for the browser, opens its Find dialog with the keyboard and presses F1
// inside. The dialog has no page of its own to show, so the browser's page is expected.
TEST(Help, F1InTheFindDialogOpensTheBrowsersTopic)
{
    QWidget mainWindow;
    RecordingHelp recorder;
    recorder.help.watchHelpKey(&mainWindow);

    testsupport::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("finds.sqlite"));
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, "CREATE TABLE Finds (Material VARCHAR(25)); INSERT INTO Finds VALUES ('Bone');", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    // The connection is closed before the file is handed to openCopy, so the table and its row are
    // completely written by then.
    sqlite3_close(raw);
    data::AttributeDatabase database;
    database.openCopy(path);
    data::DataQuery query(database);
    query.setSql(QStringLiteral("SELECT * FROM Finds"));
    query.open();

    DatasetSession session;
    // The guarded pointer turns null if the browser is deleted along the way, which keeps the
    // delete at the end harmless.
    QPointer<TfrmDBBase> browser = new TfrmDBBase(session, nullptr);
    browser->setDataSource(query);
    browser->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser));
    QApplication::setActiveWindow(browser);
    auto *grid = browser->findChild<QTableView *>(QStringLiteral("dbgMain"));
    ASSERT_NE(grid, nullptr);
    grid->setFocus();

    // Ctrl+F opens the Find dialog; F1 there, then Cancel.
    QStringList openedFromDialog;
    bool answered = false;
    // The key click that opens the dialog returns after the dialog has closed, so the answer has
    // to come from a timer started beforehand that looks for a modal window every 10 ms.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // Stopped before any key is sent, so that events handled during the clicks cannot run this
        // answer a second time.
        poll.stop();
        auto *edit = modal->findChild<QLineEdit *>(QStringLiteral("edtToFind"));
        auto *cancel = modal->findChild<QPushButton *>(QStringLiteral("btnCancel"));
        ASSERT_TRUE(edit && cancel);
        QTest::keyClick(edit, Qt::Key_F1);
        // Copied while the dialog is still open, so the check below sees what F1 opened there and
        // nothing that closing it might add.
        openedFromDialog = recorder.opened;
        answered = true;
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    poll.start();
    QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
    // Needed when no dialog came up: the timer would otherwise go on polling with references to
    // this test's locals.
    poll.stop();
    ASSERT_TRUE(answered) << "Ctrl+F opened no dialog";
    EXPECT_EQ(openedFromDialog, QStringList{"finds-samples.html"});
    EXPECT_TRUE(recorder.messages.isEmpty());
    delete browser.data();
}

TEST(Help, EscAndCtrlWCloseTheHelpWindow)
{
    THelp help(builtHelpFolder());
    // The second pass opens the help again after the first has closed it, so it also shows that a
    // closed help window can be brought back.
    for (const QKeyCombination key : {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::ControlModifier, Qt::Key_W)}) {
        ASSERT_TRUE(help.ShowTopic(help::RecordBrowser));
        QTextBrowser *view = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            // Visibility is asked for as well as the name, because a help window closed earlier
            // may still be among the top-level widgets.
            if (w->objectName() == "HelpBrowser" && w->isVisible())
                view = w->findChild<QTextBrowser *>("HelpView");
        }
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
        QApplication::setActiveWindow(view->window());
        view->setFocus();
        QTest::keyClick(view, key.key(), key.keyboardModifiers());
        // The window is asked after it has closed, so closing may hide it or delete it later, but
        // must not destroy it during the key press.
        EXPECT_FALSE(view->window()->isVisible()) << QKeySequence(key).toString().toStdString();
    }
}

TEST(Help, TheHelpBrowserShowsEveryPageWithItsPicturesOnLinesOfTheirOwn)
{
    DatasetSession session;
    TADOModule database(session);
    TfrmMainForm form(session, database);
    form.FormCreate({}, false);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // No opener is set on this form, so F1 goes to the program's own help browser, which is the
    // window searched for next.
    QTest::keyClick(&form, Qt::Key_F1);

    QTextBrowser *view = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == "HelpBrowser" && w->isVisible())
            view = w->findChild<QTextBrowser *>("HelpView");
    }
    ASSERT_NE(view, nullptr) << "F1 opened no help window";
    EXPECT_EQ(view->window()->windowTitle(), "Delvescope Help");

    for (const THelpTopic &topic : THelp::Topics()) {
        view->setSource(QUrl::fromLocalFile(form.help().folder() + "/" + topic.page));
        // The window title follows the page loaded. On opening it was plain "Delvescope Help"; now
        // it must begin with the title of the topic.
        EXPECT_TRUE(view->window()->windowTitle().startsWith(QString::fromLatin1(topic.title))) << topic.page;
        // A picture inline with text is laid out at the end of the text's last line, out of view.
        for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
            // Text of one format forms one fragment, and a picture is a fragment with an image
            // format, so walking the fragments finds pictures anywhere in a paragraph.
            for (auto part = block.begin(); !part.atEnd(); ++part) {
                const QTextFormat format = part.fragment().charFormat();
                if (!format.isImageFormat())
                    continue;
                // Qt stores a picture as one object replacement character. With that and the
                // blanks removed, a paragraph holding a picture alone becomes empty, while "See "
                // followed by a picture leaves "See" and fails.
                const QString text = block.text().remove(QChar::ObjectReplacementCharacter).trimmed();
                EXPECT_TRUE(text.isEmpty()) << topic.page << ": a picture shares its line with \"" << text.toStdString() << "\"";
                // Picture names in a page are relative, so they are resolved against the address
                // of the page on view before the document is asked for the image.
                const QUrl image = view->source().resolved(QUrl(format.toImageFormat().name()));
                EXPECT_FALSE(view->document()->resource(QTextDocument::ImageResource, image).isNull())
                    << topic.page << ": " << image.toString().toStdString();
            }
        }
    }
    view->window()->close();
}
