/*
 * Drives the main form and the splash window through their public members and checks texts,
 * enabled states, sizes and colours. A form here is built from a session and a database module on
 * that session, so the declaration order in each test matters: the form goes first at the end of
 * the scope and the session last. No test here opens a dataset, so the expectations describe the
 * state before one opens. Tests that read pixels or click show the form first, while the others
 * work on a hidden one.
 */
#include "app/uSplash.h"
#include "app/uTrenchmap.h"
#include "projects/DatasetSession.h"
#include "projects/uADOModule.h"
#include "support/TestSupport.h"
#include "uikit/uStatusPanels.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Gives nullptr for an unknown name, and the callers dereference the result at once, so a name
// passed here must be in the form's list.
QAction *action(const TfrmMainForm &form, const QString &name)
{
    for (QAction *a : form.ActionList1())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

QStringList enabledActions(const TfrmMainForm &form)
{
    // The names keep the order of the action list, so comparing the result with a list checks the
    // order as well as the names.
    QStringList names;
    for (QAction *a : form.ActionList1())
        if (a->isEnabled())
            names << a->objectName();
    return names;
}

} // namespace

TEST(MainForm, OnlyAboutWorksUntilAProjectOpens)
{
    DatasetSession session;
    TADOModule database(session);
    TfrmMainForm form(session, database);
    form.FormCreate({}, false);
    EXPECT_EQ(enabledActions(form), QStringList{"aAbout"});
    EXPECT_FALSE(form.cboCaptions->isEnabled());
    EXPECT_FALSE(form.tbTransparent->isEnabled());
    EXPECT_FALSE(form.New1->isEnabled());
}

TEST(MainForm, ActionsCarryTheirCaptionsHintsAndMenus)
{
    DatasetSession session;
    TADOModule database(session);
    TfrmMainForm form(session, database);
    EXPECT_EQ(form.ActionList1().size(), 27);
    EXPECT_EQ(action(form, "aExportArchive")->text(), "Export Dataset as Open Archive...");
    EXPECT_EQ(action(form, "aSelect")->statusTip(), "Select a feature for more information ");
    EXPECT_EQ(action(form, "aPrint")->shortcut(), QKeySequence("Ctrl+P"));
    EXPECT_EQ(action(form, "aCaptions")->text(), "No labels to toggle");
    EXPECT_TRUE(action(form, "aShowScaleBar")->isCheckable());
    EXPECT_EQ(form.cboCaptions->count(), 4);
    EXPECT_EQ(form.cboFontSize->currentText(), "7");
    EXPECT_EQ(form.pmnuLegend->actions().size(), 10);
    EXPECT_EQ(form.StatusBar1->panelCount(), 5);
    for (QAction *a : form.tbarmain->actions()) {
        if (!a->isSeparator()) {
            EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
        }
    }
}

TEST(MainForm, CaptionToolbarShowsItsColoursAndFonts)
{
    DatasetSession session;
    TADOModule database(session);
    TfrmMainForm form(session, database);
    form.FormCreate({}, false);
    form.resize(1000, 700);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // What the user sees in the middle of each swatch, before a dataset opens (the tools are
    // disabled) and after.
    const struct { QFrame *swatch; QColor colour; } swatches[] = {
        {form.pnlTextColor, Qt::black},
        {form.pnlLblColor, QColor(255, 255, 202)}, // 13303807 = 0x00CAFFFF, red in the low byte
    };
    for (bool enabled : {false, true}) {
        if (enabled) {
            // As when a dataset has opened.
            form.pnlTextColor->setEnabled(true);
            form.pnlLblColor->setEnabled(true);
        }
        for (const auto &s : swatches) {
            // The whole form is grabbed, not the swatch alone, so the picture holds what is really
            // painted there, including any change a style makes to disabled controls. It is
            // grabbed again for each swatch and state.
            const QImage shown = form.grab().toImage();
            // The grabbed picture uses the form's coordinates, so the centre of the swatch has to
            // be mapped out of its own.
            const QPoint middle = s.swatch->mapTo(&form, s.swatch->rect().center());
            EXPECT_EQ(shown.pixelColor(middle).name(), s.colour.name()) << s.swatch->objectName().toStdString() << " enabled " << enabled;
        }
    }
    // The font names, "Arial" chosen (on Linux the metric-compatible substitute stands in).
    EXPECT_GT(form.cboFontList->count(), 1);
    EXPECT_EQ(form.cboFontList->currentText(), "Arial");
}

TEST(MainForm, LastParameterDecidesNoLabels)
{
    const struct { QStringList args; bool noLabels; } cases[] = {
        {{}, false},
        {{"/nl"}, true},
        {{"/NL"}, true},
        {{"/nl", "other"}, false},
        {{"other", "/Nl"}, true},
    };
    for (const auto &c : cases) {
        DatasetSession session;
        TADOModule database(session);
        TfrmMainForm form(session, database);
        form.ReadCommandLine(c.args);
        EXPECT_EQ(form.FNoLabels, c.noLabels) << c.args.join(' ').toStdString();
    }
}

TEST(MainForm, FitToScreenWidensToolsOnWiderScreens)
{
    // With a form 792 wide, 50 extra means a screen of 842: the captions box grows from 145 to 180
    // and the first status panel stays at 250. At 101 extra, a screen of 893, the panel grows to
    // 300 too.
    const struct { int extra; int captions; int panel0; } cases[] = {{0, 145, 250}, {50, 180, 250}, {101, 180, 300}};
    for (const auto &c : cases) {
        DatasetSession session;
        TADOModule database(session);
        TfrmMainForm form(session, database);
        form.resize(792, 546);
        form.FitToScreen(form.width() + c.extra, 800);
        EXPECT_EQ(form.cboCaptions->width(), c.captions) << c.extra;
        EXPECT_EQ(form.StatusBar1->panelWidth(0), c.panel0) << c.extra;
    }
}

TEST(MainForm, CollapsedLeftPanelComesBackAtOneThird)
{
    DatasetSession session;
    TADOModule database(session);
    TfrmMainForm form(session, database);
    form.resize(900, 600);
    form.show();
    form.RestoreLeftPanel();
    // Gives the left side no width, which is the collapsed state. The resize handler is then
    // called directly, so the restore button's state does not depend on when the splitter reports
    // the change.
    form.Splitter1->setSizes({0, 900});
    form.pnlLeftResize();
    EXPECT_TRUE(form.LegendRestore->isVisible());
    QTest::mouseClick(form.LegendRestore, Qt::LeftButton);
    EXPECT_FALSE(form.LegendRestore->isVisible());
    // One third of 900 is 300. The tolerance of 5 leaves room for the splitter's handle and for
    // rounding.
    EXPECT_NEAR(form.Splitter1->sizes().value(0), 300, 5);
}

TEST(Splash, OpensTheFirstDatasetWhenItsTimerEndsOnly)
{
    // Counts the calls of both splashes, so the last check, still 1, proves that the second one
    // added nothing.
    int opened = 0;
    {
        auto *splash = new TfrmSplash;
        splash->setOnTimedClose([&opened]() { ++opened; });
        splash->Timer1()->setInterval(10);
        splash->Timer1()->start();
        EXPECT_TRUE(QTest::qWaitFor([&opened]() { return opened > 0; }, 3000));
    }
    EXPECT_EQ(opened, 1);

    // A splash that goes before its timer fires (the program ending) opens nothing.
    auto *early = new TfrmSplash;
    early->setOnTimedClose([&opened]() { ++opened; });
    early->Timer1()->start();
    delete early;
    QTest::qWait(20);
    EXPECT_EQ(opened, 1);
}

TEST(Splash, StaysCentredOnTheMainWindowAsItIsMaximisedOrMoved)
{
    DatasetSession session;
    TADOModule database(session);
    TfrmMainForm form(session, database);
    form.setGeometry(0, 0, 700, 522); // where the window was before start-up maximises it
    form.FormCreate({}, true);
    // The pointer turns null if the splash deletes itself, which keeps the delete at the end of
    // the test harmless.
    QPointer<TfrmSplash> splash;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *s = qobject_cast<TfrmSplash *>(w))
            splash = s;
    ASSERT_TRUE(splash);
    ASSERT_TRUE(splash->isVisible());
    const auto expectCentred = [&](const char *when) {
        // Moves and resizes arrive as events, so they are processed before the positions are read.
        QCoreApplication::processEvents();
        // Centres of rectangles are whole pixels, so halves may round differently for the two
        // windows. A summed horizontal and vertical distance of up to 2 passes.
        const QPoint offset = splash->frameGeometry().center() - form.frameGeometry().center();
        EXPECT_LE(offset.manhattanLength(), 2) << when << ": window " << form.frameGeometry().x() << ","
                                               << form.frameGeometry().y() << " " << form.width() << "x" << form.height();
    };
    EXPECT_TRUE(form.isMaximized());
    expectCentred("maximised");
    form.showNormal();
    form.setGeometry(30, 40, 720, 540);
    expectCentred("moved");
    form.close();
    delete splash.data();
}
