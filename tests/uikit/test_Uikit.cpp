/*
 * Checks the font rules on plain widgets and the close hook on a real form, using requested font
 * names so results hold on machines with or without Segoe UI.
 */
#include "uikit/uBaseForm.h"
#include "uikit/uStatusPanels.h"
#include "uikit/uVistaFuncs.h"

#include <QFontInfo>

#include <gtest/gtest.h>

TEST(FontRule, KeepsSegoeUiAndFallsBackToTahomaWhereItIsMissing)
{
    EXPECT_FALSE(IsWindowsVistaOrLater());

    QWidget segoe;
    segoe.setFont(QFont("Segoe UI", 9));
    SetVistaFonts(&segoe);
    EXPECT_EQ(segoe.font().family(), "Segoe UI");
    EXPECT_EQ(segoe.font().pointSize(), 9);

    QWidget arial;
    arial.setFont(QFont("Arial", 8));
    SetVistaFonts(&arial);
    // QFontInfo reports the font actually matched, while QFont::family() only echoes the requested
    // name.
    const bool segoeInstalled = QFontInfo(QFont("Segoe UI")).family() == "Segoe UI";
    EXPECT_EQ(arial.font().family(), segoeInstalled ? "Segoe UI" : "Tahoma");
    EXPECT_EQ(arial.font().pointSize(), segoeInstalled ? 9 : 8);

    // Off Windows the rule leaves a window's designed font alone.
    QWidget designed;
    designed.setFont(QFont("Arial", 8));
    ApplyFontRule(&designed);
    EXPECT_EQ(designed.font().family(), "Arial");
}

TEST(BaseForm, ClosingRunsTheInstalledHook)
{
    int calls = 0;
    TBaseForm::setCloseHook([&calls]() { ++calls; });
    TBaseForm form;
    EXPECT_EQ(form.windowTitle(), "BaseForm");
    form.show();
    form.close();
    EXPECT_EQ(calls, 1);
    // The hook is set on the class and captures the local calls by reference, so it must be
    // cleared before this scope ends.
    TBaseForm::setCloseHook({});
}
