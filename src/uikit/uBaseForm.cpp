/*
 * Gives plain windows a common font and runs one shared hook after an accepted close.
 */
#include "uBaseForm.h"

#include "uVistaFuncs.h"

#include <QCloseEvent>

namespace {
std::function<void()> &closeHook()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

TBaseForm::TBaseForm(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("BaseForm"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    ApplyFontRule(this);
}

void TBaseForm::setCloseHook(std::function<void()> hook)
{
    closeHook() = std::move(hook);
}

void TBaseForm::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // The base handler goes first because the event's final state decides whether the hook runs.
    if (event->isAccepted() && closeHook())
        closeHook()();
}
