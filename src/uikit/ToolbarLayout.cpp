/*
 * Gives toolbars one fixed, icon-only look, singly or for a whole form.
 */
#include "ToolbarLayout.h"

#include <QToolBar>
#include <QWidget>

void NormaliseToolBar(QToolBar *toolbar)
{
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolbar->setContentsMargins(0, 0, 0, 0);
}

void NormaliseToolbars(QWidget *form)
{
    // Only direct children are taken; toolbars nested deeper keep their look.
    const auto toolbars = form->findChildren<QToolBar *>(QString(), Qt::FindDirectChildrenOnly);
    for (QToolBar *toolbar : toolbars)
        NormaliseToolBar(toolbar);
}
