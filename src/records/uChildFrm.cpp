/*
 * Sets a window up in one of two ways: top-level and deleting itself on close, or laid out inside
 * a host that becomes its parent.
 */
#include "records/uChildFrm.h"

#include "uikit/uVistaFuncs.h"

#include <QLayout>
#include <QVBoxLayout>

TfrmChild::TfrmChild(QWidget *owner) : QWidget(owner, Qt::Window), m_owner(owner)
{
    setAttribute(Qt::WA_DeleteOnClose);
    ApplyFontRule(this);
}

TfrmChild::TfrmChild(QWidget *owner, QWidget *host) : QWidget(host), m_embedded(true), m_host(host), m_owner(owner)
{
    Q_ASSERT(host);
    setWindowFlags(Qt::Widget);
    QLayout *layout = host->layout();
    // A host that already has a layout keeps it, with its margins and spacing.
    if (!layout) {
        layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    layout->addWidget(this);
    ApplyFontRule(this);
}
