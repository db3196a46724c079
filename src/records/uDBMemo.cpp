/*
 * Builds the memo box: a dialog filled edge to edge by one plain text editor, reached from outside
 * through the public member Memo1.
 */
#include "records/uDBMemo.h"

#include "uikit/uVistaFuncs.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmMemo::TfrmMemo(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmMemo"));
    // Always on top, only the system menu icon.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("View memo field text"));
    setWindowIcon(QApplication::windowIcon());
    ApplyFontRule(this);
    resize(262, 144);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // With the scroll bar in place for short texts too, lines wrap at the same width whatever the
    // length.
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo1);
}
