/*
 * Makes a separate window, setting its font before ApplyFontRule() sees it.
 */
#include "uBaseForm.h"

#include "uVistaFuncs.h"

TBaseForm::TBaseForm(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("BaseForm"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    ApplyFontRule(this);
}
