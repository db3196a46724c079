// The feature record window, used as a user uses it: the narrative of a feature's groups, the
// tabs opened by clicks, the dating chart, the image commands, copying and saving.
#include "FeatureFixture.h"
#include "RecordsFixture.h"

#include "records/uDBText.h"
#include "records/uDatingChart.h"
#include "records/uFeatureNarrative.h"
#include "records/uFeatureRecordWindows.h"
#include "records/ufrmDBbase.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPointer>
#include <QSet>
#include <QAction>
#include <QChartView>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

using recordstest::FeatureSession;
using recordstest::SampleSession;

namespace {

// A small line of RTF: it ends the paragraph, resets paragraph and character formats, then picks
// font 4 at \fs16, which is 8 points because \fs counts half points. The narrative puts it before
// and after its blocks, so it recurs in the expected lines.
const QString kSmall = QStringLiteral("\\par \\pard\\plain\\f4\\fs16 ");

// Holds the feature windows and gathers the messages the session sends, so a test can check that
// nothing was reported. The helpers click tabs and menus with the mouse and read what the grids
// show; widgets are found by object name, so renaming one in the window breaks them.
class FeatureWindow : public FeatureSession {
protected:
    /// Opens the window of `feature` as a select click does.
    TfrmDBText *open(int feature)
    {
        // Takes the newest window to be the last in the list, which suits a number that opens one.
        // Null comes back only when no window is open at all.
        windows.ShowFeatureRecord(QString::number(feature));
        const QList<TfrmDBText *> open = windows.windows();
        return open.isEmpty() ? nullptr : open.back();
    }

    static QTabWidget *tabs(TfrmDBText *w) { return w->findChild<QTabWidget *>("PageControl1"); }
    static void clickTab(TfrmDBText *w, int index)
    {
        QTabBar *bar = tabs(w)->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }
    /// The grids on a tab sheet (their headers left out).
    static QList<QAbstractItemView *> grids(TfrmDBText *w, const char *sheet)
    {
        QList<QAbstractItemView *> found;
        // A QHeaderView is itself a QAbstractItemView, and a table has its headers as children, so
        // without the filter they would be counted as grids.
        for (QAbstractItemView *v : w->findChild<QWidget *>(sheet)->findChildren<QAbstractItemView *>())
            if (!qobject_cast<QHeaderView *>(v))
                found << v;
        return found;
    }
    static QAbstractItemView *grid(TfrmDBText *w, const char *sheet) { return grids(w, sheet).value(0); }
    /// The text a grid shows in column `title` of the row whose `keyTitle` column shows `key`.
    static QString cell(QAbstractItemView *view, const QString &keyTitle, const QString &key, const QString &title)
    {
        const QAbstractItemModel *m = view->model();
        // Columns are looked up by title, so their order in the grid does not matter; of two
        // columns with the same title the last is used. The first row with the key gives the
        // answer, and "(no row)" keeps a missing row apart from an empty cell.
        int keyColumn = -1;
        int column = -1;
        for (int c = 0; c < m->columnCount(); ++c) {
            const QString header = m->headerData(c, Qt::Horizontal).toString();
            keyColumn = header == keyTitle ? c : keyColumn;
            column = header == title ? c : column;
        }
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, keyColumn).data().toString() == key)
                return m->index(r, column).data().toString();
        return QStringLiteral("(no row)");
    }
    /// Picks a command from the window's menu bar with the mouse.
    static void pickFromMenu(TfrmDBText *w, const QString &menuTitle, QAction *action)
    {
        auto *bar = w->findChild<QMenuBar *>("mnuDBText");
        QMenu *menu = nullptr;
        for (QAction *a : bar->actions())
            if (a->text() == menuTitle)
                menu = a->menu();
        // An ASSERT in a helper leaves only the helper: the failure is recorded, and the calling
        // test goes on.
        ASSERT_TRUE(menu) << menuTitle.toStdString();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    }

    void SetUp() override
    {
        FeatureSession::SetUp();
        QObject::connect(&session, &DatasetSession::message, [this](const QString &text, bool) { messages << text; });
    }

    // Constructed with the fixture, so before SetUp() has run, and destroyed before the base's
    // session and module, which it was given.
    TFeatureRecordWindows windows{session, module, nullptr};
    QStringList messages;
};

} // namespace

// Database values are put into the RTF as text. Unescaped, a value such as {\b bold} would open a
// group and change the type, and a lone brace would upset the whole document.
TEST(FeatureNarrative, ValuesCannotChangeTheDocument)
{
    const struct {
        QString value;
        QString escaped;
    } cases[] = {
        {"plain text", "plain text"},
        {"C:\\par", "C:\\\\par"},
        {"{\\b bold} }", "\\{\\\\b bold\\} \\}"},
        {"caf\u00e9 \u20ac", "caf\\'e9 \\'80"},
        {"\u0141\u00f3d\u017a", "\\u321?\\'f3d\\u378?"},
        {"one\r\ntwo\nthree\rfour", "one\\line two\\line three\\line four"},
        {QString("bell\x07") + "tab\t", "belltab\\tab "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(narrative::RtfEscape(c.value), c.escaped) << c.value.toStdString();
}

TEST_F(FeatureWindow, NarrativeHasOneHeadingPerGroupAndTheNullTexts)
{
    TfrmDBText *w = open(10);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Stratigraphic Group Text for Feature: 10");
    EXPECT_FALSE(module.ADOQuery1.isOpen());
    const QStringList lines = w->documentRtf().split("\r\n");
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab720{\\fonttbl{\\f0\\fswiss MS Sans Serif;}"));
    EXPECT_EQ(lines.back(), "\\par }");

    // Rows come by rank: the Null rank first, then -1, then group 11 with its two rows.
    const QStringList group12 = {
        kSmall,
        "\\deflang2057\\pard\\plain\\f2\\fs26\\b SG: 12   Position in feature uncalculated    Interpretation: No keyword   "
        "Dating: Undated \\plain\\f3\\fs16",
        "\\par ",
        kSmall,
        "\\par \\pard\\fi500\\plain\\f2\\fs22\\b Notes\\plain\\f3\\fs16",
        "\\par \\pard\\fi500\\plain\\f4\\fs22 " + narrative::RtfEscape(recordstest::controlCharacterComment()),
        kSmall,
    };
    EXPECT_EQ(lines.mid(2, group12.size()), group12);
    const QString heading11 = "\\deflang2057\\pard\\plain\\f2\\fs26\\b SG: 11    Position in feature: 2   Interpretation: Ditch   "
                              "Dating: Roman\\plain\\f3\\fs16";
    const QString heading13 = "\\deflang2057\\pard\\plain\\f2\\fs26\\b SG: 13    Position in feature: -1   Interpretation: Recut   "
                              "Dating: Medieval\\plain\\f3\\fs16";
    EXPECT_EQ(lines.indexOf(heading13), 2 + int(group12.size()) + 1);
    EXPECT_EQ(lines.count(heading11), 1);
    // Group 11's two rows: one heading, then two theme and comment pairs.
    const int at = int(lines.indexOf(heading11));
    // Counted from the line after the heading: 0 and 1 follow the heading itself, 2 and 3 are the
    // first theme and comment, 4 and 5 small lines, 6 and 7 the second pair.
    const QStringList rest = lines.mid(at + 1);
    const QStringList pairs = {rest.value(2), rest.value(3), rest.value(6), rest.value(7)};
    // Compared as a set, since both rows belong to the same group and rank and either pair may
    // come first.
    EXPECT_EQ(QSet<QString>(pairs.begin(), pairs.end()),
              (QSet<QString>{"\\par \\pard\\fi500\\plain\\f2\\fs22\\b Description\\plain\\f3\\fs16",
                             "\\par \\pard\\fi500\\plain\\f4\\fs22 A dark fill.",
                             "\\par \\pard\\fi500\\plain\\f2\\fs22\\b Dating\\plain\\f3\\fs16",
                             "\\par \\pard\\fi500\\plain\\f4\\fs22 Roman pottery."}));
    EXPECT_EQ(rest.mid(0, 2), (QStringList{"\\par ", kSmall}));
    EXPECT_EQ(rest.value(4), kSmall);
    EXPECT_EQ(rest.value(5), kSmall);

    // The view shows the comment's characters as they are, and its fonts as the document says.
    auto *edit = w->findChild<QTextEdit *>("RichEdit1");
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->verticalScrollBar()->value(), 0) << "the text is shown from its start";
    EXPECT_EQ(edit->cursorForPosition(QPoint(4, 4)).block(), edit->document()->begin());
    QString expectedComment = recordstest::controlCharacterComment();
    // toPlainText() gives each line break as a single LF, so the stored CR LF has to be reduced
    // before the search.
    expectedComment.replace("\r\n", "\n");
    const QString text = edit->toPlainText();
    EXPECT_TRUE(text.contains(expectedComment)) << text.toStdString();
    EXPECT_TRUE(text.contains("Where possible deposits are ranked with upper most fills at the bottom of the page"));
    // These follow from the RTF: \fs counts half points, so \fs26 gives the 13 points of a group
    // heading and \fs22 the 11 of themes and comments. \fi500 gives the first-line indent, which
    // the headings lack, and \b the bold type, which the comments lack.
    const struct {
        QString startsWith;
        QString family;
        double points;
        bool bold;
        bool indented;
    } blocks[] = {
        {"Where possible", "Arial", 11, true, true},
        {"SG: 11", "Arial", 13, true, false},
        {"Notes", "Arial", 11, true, true},
        {"Cut {", "Times New Roman", 11, false, true},
    };
    for (const auto &b : blocks) {
        QTextBlock block = edit->document()->begin();
        while (block.isValid() && !block.text().startsWith(b.startsWith))
            block = block.next();
        ASSERT_TRUE(block.isValid()) << b.startsWith.toStdString();
        const QTextCharFormat f = block.begin().fragment().charFormat();
        EXPECT_EQ(f.fontFamilies().toStringList().value(0), b.family) << b.startsWith.toStdString();
        EXPECT_EQ(f.fontPointSize(), b.points) << b.startsWith.toStdString();
        EXPECT_EQ(f.fontWeight() == QFont::Bold, b.bold) << b.startsWith.toStdString();
        EXPECT_EQ(block.blockFormat().textIndent() > 0, b.indented) << b.startsWith.toStdString();
        // Nothing of the document's markup reaches the text.
        EXPECT_FALSE(block.text().contains("\\plain")) << block.text().toStdString();
    }
}

TEST_F(FeatureWindow, FeatureWithoutNarrativeOrRecord)
{
    // Feature 20 is recorded but has no text, and 99 has no record; both get a document of four
    // lines, the two opening ones and these.
    const QStringList expectedTail = {"There is no text in the database about this feature", "\\par }"};
    for (const int feature : {20, 99}) {
        TfrmDBText *w = open(feature);
        ASSERT_TRUE(w) << feature;
        const QStringList lines = w->documentRtf().split("\r\n");
        EXPECT_EQ(lines.size(), 4) << feature;
        EXPECT_EQ(lines.mid(2), expectedTail) << feature;
    }
    EXPECT_EQ(windows.windows().size(), 2) << "one window per click";
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(FeatureWindow, ImageCommandsFollowTheDatabaseFlags)
{
    // Feature 99 has no flags to read, so both commands start enabled, and using one leaves both
    // disabled. For 10 and 20 the states agree with the flags from the start and stay the same
    // after use.
    const struct {
        int feature;
        bool photos;
        bool sections;
        bool flagsAfterUse; // the states after a use: the flags
    } cases[] = {
        {10, true, false, true},
        {20, false, true, true},  // HasPhotos Null reads as no photographs
        {99, true, true, false},  // not in Features: the designed states, both flags false
    };
    for (const auto &c : cases) {
        TfrmDBText *w = open(c.feature);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->aPhotos->isEnabled(), c.photos) << c.feature;
        EXPECT_EQ(w->aSections->isEnabled(), c.sections) << c.feature;
        auto *toolbar = w->findChild<QToolBar *>("ToolBar1");
        QWidget *photos = toolbar->widgetForAction(w->aPhotos);
        QWidget *sections = toolbar->widgetForAction(w->aSections);
        EXPECT_EQ(photos->isEnabled(), c.photos) << c.feature;
        QSignalSpy asked(&windows, &TFeatureRecordWindows::imagesRequested);
        // Clicks a command that is enabled: Photos for 10 and 99, Sections for 20, whose
        // photographs are off.
        QTest::mouseClick(c.photos ? photos : sections, Qt::LeftButton);
        ASSERT_EQ(asked.size(), 1) << c.feature;
        EXPECT_EQ(asked[0][0].toString(), c.photos ? "Photos" : "Sections");
        EXPECT_EQ(asked[0][1].toInt(), c.feature);
        if (c.flagsAfterUse) {
            EXPECT_EQ(w->aPhotos->isEnabled(), c.photos) << c.feature;
            EXPECT_EQ(w->aSections->isEnabled(), c.sections) << c.feature;
        } else {
            EXPECT_FALSE(w->aPhotos->isEnabled());
            EXPECT_FALSE(w->aSections->isEnabled());
        }
        EXPECT_FALSE(module.ADOEnableImages.isOpen());
    }
}

TEST_F(FeatureWindow, TabsOpenTheirQueriesOnceWhenFirstShown)
{
    TfrmDBText *w = open(10);
    ASSERT_TRUE(w);
    EXPECT_EQ(grid(w, "tbsFinds"), nullptr) << "nothing is opened before its tab";

    clickTab(w, 1);
    EXPECT_EQ(tabs(w)->currentIndex(), 1);
    QAbstractItemView *finds = grid(w, "tbsFinds");
    ASSERT_TRUE(finds);
    EXPECT_EQ(finds->model()->rowCount(), 5);
    EXPECT_EQ(cell(finds, "Context Number", "101", "Material"), "No finds from this context");
    EXPECT_EQ(cell(finds, "Context Number", "103", "Material"), "Bone");
    EXPECT_EQ(cell(finds, "Context Number", "103", "SG Rank"), "") << "the designed title";
    // The grid's columns in their designed order, the typological date before the description.
    auto *header = qobject_cast<QTableView *>(finds)->horizontalHeader();
    QStringList titles;
    // Here v is a place on screen, and logicalIndex() gives the model column shown there. Asking
    // the model by v would give the model's order, not the one the user sees. The check below
    // takes the last 5 of 22 columns, from place 17 on.
    for (int v = 0; v < header->count(); ++v)
        titles << finds->model()->headerData(header->logicalIndex(v), Qt::Horizontal).toString();
    EXPECT_EQ(titles.mid(17), (QStringList{"Weight", "Typological Date", "Description", "Lower Date Value", "Upper Date Value"}));
    auto *findsBrowser = w->findChild<QWidget *>("tbsFinds")->findChild<TfrmDBBase *>();
    ASSERT_TRUE(findsBrowser);
    EXPECT_TRUE(findsBrowser->gridPointer()) << "the wheel pages the finds";
    clickTab(w, 0);
    clickTab(w, 1);
    EXPECT_EQ(w->findChild<QWidget *>("tbsFinds")->findChildren<TfrmDBBase *>().size(), 1) << "one browser";

    clickTab(w, 3);
    QAbstractItemView *samples = grid(w, "tbsSamples");
    ASSERT_TRUE(samples);
    EXPECT_EQ(cell(samples, "Context Number", "102", "Sample Type"), "Bulk");
    EXPECT_EQ(cell(samples, "Context Number", "103", "Sample Type"), "No samples from this context");
    auto *samplesBrowser = w->findChild<QWidget *>("tbsSamples")->findChild<TfrmDBBase *>();
    ASSERT_TRUE(samplesBrowser);

    // Both browsers' buttons are in the window's control bar; only the visible tab's show (one
    // row of grid buttons) and can be used.
    auto *controlBar = w->findChild<QWidget *>("ControlBar1");
    // Counts the visible button rows in the control bar that belong to either browser. Only direct
    // children are looked at, so a row counts once and not again for each of its buttons.
    const auto gridBarsShown = [&]() {
        int shown = 0;
        for (QWidget *child : controlBar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (child->isVisible() && (findsBrowser->ownsControl(child) || samplesBrowser->ownsControl(child)))
                ++shown;
        return shown;
    };
    // Both browsers name their sort action aSortAscending, so the button is told apart by its
    // owner. ownsControl() is asked of the button and of its parent, since either may be the one
    // the browser knows.
    const auto buttonsOf = [&](TfrmDBBase *browser) {
        QList<QToolButton *> found;
        for (QToolButton *b : controlBar->findChildren<QToolButton *>())
            if (b->defaultAction() && b->defaultAction()->objectName() == "aSortAscending" &&
                (browser->ownsControl(b) || browser->ownsControl(b->parent())))
                found << b;
        return found;
    };
    ASSERT_EQ(buttonsOf(findsBrowser).size(), 1);
    ASSERT_EQ(buttonsOf(samplesBrowser).size(), 1);
    QToolButton *findsSort = buttonsOf(findsBrowser).front();
    QToolButton *samplesSort = buttonsOf(samplesBrowser).front();
    EXPECT_FALSE(findsSort->isVisible());
    EXPECT_FALSE(findsSort->isEnabled());
    EXPECT_TRUE(samplesSort->isVisible());
    EXPECT_TRUE(samplesSort->isEnabled());
    EXPECT_EQ(gridBarsShown(), 1);
    clickTab(w, 1);
    EXPECT_TRUE(findsSort->isVisible());
    EXPECT_TRUE(findsSort->isEnabled());
    EXPECT_FALSE(samplesSort->isVisible());
    EXPECT_FALSE(samplesSort->isEnabled());
    EXPECT_EQ(gridBarsShown(), 1);
    // A click on the finds' sort button sorts the finds by the selected column.
    QTest::mouseClick(finds->viewport(), Qt::LeftButton, {}, finds->visualRect(finds->model()->index(0, 6)).center());
    QTest::mouseClick(findsSort, Qt::LeftButton);
    EXPECT_EQ(findsBrowser->recordset()->sort(), "[Material] ASC");
    clickTab(w, 0);
    EXPECT_FALSE(findsSort->isEnabled());
    EXPECT_FALSE(samplesSort->isEnabled());
    EXPECT_FALSE(findsSort->isVisible());
    EXPECT_FALSE(samplesSort->isVisible());
    EXPECT_EQ(gridBarsShown(), 0);

    // The chart: group 11's two dated finds; rank -1 and the Null rank are left out; BC negative.
    clickTab(w, 2);
    auto *view = w->findChild<QChartView *>("DBChartDates");
    ASSERT_TRUE(view);
    auto *chart = dynamic_cast<TDatingChart *>(view->chart());
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->arrowCount(), 2);
    // The label joins the group's position and its number: group 11 at position 2 gives 2.11, the
    // same two numbers as in its narrative heading.
    EXPECT_EQ(chart->rankLabels(), QStringList{"2.11"});
    EXPECT_EQ(chart->dateMin(), -800);
    EXPECT_EQ(chart->dateMax(), 500);
    // Labels every 100 years where they fit, wider steps in a narrow window.
    EXPECT_GT(chart->dateStep(), 100);
    w->resize(1400, 600);
    QTest::qWait(50);
    EXPECT_EQ(chart->dateStep(), 100);
    EXPECT_EQ(chart->title().split("<br>").size(), 3);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(FeatureWindow, OpensShowingItsTabsAndTheGridsTitles)
{
    TfrmDBText *w = open(10);
    ASSERT_TRUE(w);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    // The four tabs side by side: no scroll arrows.
    QTabBar *bar = tabs(w)->tabBar();
    for (QToolButton *arrow : bar->findChildren<QToolButton *>())
        EXPECT_FALSE(arrow->isVisible());
    for (int i = 0; i < bar->count(); ++i)
        EXPECT_LE(bar->tabRect(i).right(), bar->width()) << bar->tabText(i).toStdString();
    // Each grid title whole, values not cut short where their designed width allows.
    for (const auto &[index, sheet] : {std::pair{1, "tbsFinds"}, std::pair{3, "tbsSamples"}}) {
        clickTab(w, index);
        auto *view = qobject_cast<QTableView *>(grid(w, sheet));
        ASSERT_TRUE(view) << sheet;
        QHeaderView *header = view->horizontalHeader();
        for (int c = 0; c < header->count(); ++c) {
            const QString title = view->model()->headerData(c, Qt::Horizontal).toString();
            // Both calls take the model column c, so they speak of the same column whatever its
            // place on screen. The size hint is the width the title needs.
            EXPECT_GE(view->columnWidth(c), header->sectionSizeHint(c)) << sheet << ": " << title.toStdString();
        }
    }
}

TEST_F(FeatureWindow, EscAndCtrlWCloseTheWindowFromAnyTab)
{
    const struct {
        int tab;
        QKeyCombination key;
    } cases[] = {
        {0, QKeyCombination(Qt::Key_Escape)},
        {1, QKeyCombination(Qt::Key_Escape)},
        {3, QKeyCombination(Qt::ControlModifier, Qt::Key_W)},
    };
    for (const auto &c : cases) {
        // QPointer turns null when the window is deleted, which is what the last check looks for.
        QPointer<TfrmDBText> w = open(10);
        ASSERT_TRUE(w);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        clickTab(w, c.tab);
        QApplication::setActiveWindow(w);
        // The key where the focus is: the text, or the grid of the tab.
        QWidget *focus = c.tab == 0 ? w->findChild<QWidget *>("RichEdit1") : grid(w, c.tab == 1 ? "tbsFinds" : "tbsSamples");
        ASSERT_TRUE(focus);
        focus->setFocus();
        QTest::keyClick(focus, c.key.key(), c.key.keyboardModifiers());
        // A window that deletes itself on closing does so through a deferred delete, which waits
        // for the event loop; here it is sent at once.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(w) << "tab " << c.tab << ": " << QKeySequence(c.key).toString().toStdString();
    }
}

TEST(DatingChart, AxisLabelsAndLongRanges)
{
    // Labels show no more decimals than the number needs: 3 stays 3. Thousands are parted by a
    // comma, and 0.1234567 is rounded to 0.123457.
    EXPECT_EQ(TDatingChart::formatRankLabel(2.13), "2.13");
    EXPECT_EQ(TDatingChart::formatRankLabel(1.1234), "1.1234");
    EXPECT_EQ(TDatingChart::formatRankLabel(1234.5), "1,234.5");
    EXPECT_EQ(TDatingChart::formatRankLabel(3), "3");
    EXPECT_EQ(TDatingChart::formatRankLabel(0.1234567), "0.123457");
    TDatingChart chart;
    // Four thousand years: the labels step out so they stay apart.
    chart.setRows({{1.5, true, -4000, -2500}, {2.5, true, 43, 410}, {2.5, false, 0, 0}});
    // Three rows but two arrows: the third is marked false and draws none. It shares rank 2.5 with
    // the second, so the axis has two labels.
    EXPECT_EQ(chart.arrowCount(), 2);
    EXPECT_EQ(chart.rankLabels(), (QStringList{"1.5", "2.5"}));
    EXPECT_EQ(chart.dateMin(), -4000);
    // At 100 years a step, -4000 to 410 would need about 45 labels; at 500 about ten.
    EXPECT_EQ(chart.dateStep(), 500);
}

TEST_F(FeatureWindow, NarrativeAndChartAreCopiedAndSaved)
{
    TfrmDBText *w = open(10);
    ASSERT_TRUE(w);
    QStringList asked;
    QString answer;
    // Takes the place of the file dialog. The variable answer is captured by reference, so each
    // value set below is what the next save gets, and asked records how often a name was wanted.
    w->setFileNameChooser([&](const QString &title, const QString &) {
        asked << title;
        return answer;
    });

    pickFromMenu(w, "Report", w->aCopyText);
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    EXPECT_EQ(QString::fromLatin1(copied->data("text/rtf")), w->documentRtf());
    EXPECT_TRUE(copied->text().contains("Roman pottery."));

    answer = dir.filePath("narrative");
    pickFromMenu(w, "Report", w->aSaveText);
    // The name had no ending, so .rtf was added; the file also gets a CR LF after the document's
    // last line.
    EXPECT_EQ(testsupport::readFile(dir.filePath("narrative.rtf")), w->documentRtf().toLatin1() + "\r\n");

    answer = dir.filePath("chart.svg");
    pickFromMenu(w, "Report", w->aSaveChart);
    EXPECT_EQ(tabs(w)->currentWidget()->objectName(), "tbsDating") << "the chart saved is the one shown";
    QSvgRenderer svg(answer);
    EXPECT_TRUE(svg.isValid());
    EXPECT_EQ(svg.viewBox().size(), w->findChild<QChartView *>("DBChartDates")->size());
    answer = dir.filePath("chart.PNG");
    pickFromMenu(w, "Report", w->aSaveChart);
    EXPECT_TRUE(testsupport::readFile(answer).startsWith("\x89PNG"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

    answer = dir.filePath("chart.gif");
    pickFromMenu(w, "Report", w->aSaveChart);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_FALSE(QFile::exists(answer));
    answer = dir.filePath("no-such-folder/chart.png");
    pickFromMenu(w, "Report", w->aSaveChart);
    EXPECT_EQ(messages.size(), 2);
    // The text's RTF is not written under another kind of name.
    answer = dir.filePath("narrative.txt");
    pickFromMenu(w, "Report", w->aSaveText);
    EXPECT_EQ(messages.size(), 3);
    EXPECT_FALSE(QFile::exists(answer));
    // Two saves of the text and four of the chart asked for a name, the refused ones included;
    // copying did not.
    EXPECT_EQ(asked.size(), 6);
}

TEST_F(SampleSession, FeatureWindowsCloseWithTheirDataset)
{
    TFeatureRecordWindows windows(session, module, nullptr);
    QStringList messages;
    QObject::connect(&session, &DatasetSession::message, [&](const QString &text, bool) { messages << text; });
    // A shapefile may hold the number as a real number.
    for (const char *clicked : {"4", "4.000", " 5"})
        windows.ShowFeatureRecord(QString::fromLatin1(clicked));
    ASSERT_EQ(windows.windows().size(), 3);
    // The text "4.000" is read as 4 and opens a second window for that feature; the space before
    // the 5 does no harm either.
    EXPECT_EQ(windows.windows()[1]->feature(), 4);
    windows.ShowFeatureRecord(QStringLiteral("4.5"));
    EXPECT_EQ(messages.size(), 1) << "no feature number, no window";
    EXPECT_EQ(windows.windows().size(), 3);
    session.close();
    EXPECT_TRUE(windows.windows().isEmpty());
}
