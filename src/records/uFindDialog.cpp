/*
 * Builds a small modal-style form and nothing more: the text and the way of matching stay in the
 * public controls for the caller to read once the dialog is accepted. OK and Cancel go straight to
 * accept and reject, neither of which looks at the text, so an empty search can be accepted too.
 */
#include "records/uFindDialog.h"

#include "uikit/uHelpContext.h"
#include "uikit/uVistaFuncs.h"

#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The font is copied, changed and set back, so the label keeps the family and size it already had
// and only gains weight.
QLabel *boldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

} // namespace

TfrmFindDialog::TfrmFindDialog(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmFindDialog"));
    // A dialog box without border icons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Find in Field: "));
    // F1 here explains the browser the dialog searches.
    help::setHelpContext(this, help::RecordBrowser);
    ApplyFontRule(this);
    setFixedSize(329, 176);

    auto *findLabel = boldLabel(QStringLiteral("Find what:"), this);
    auto *matchLabel = boldLabel(QStringLiteral("Match:"), this);
    edtToFind = new QLineEdit(this);
    edtToFind->setObjectName(QStringLiteral("edtToFind"));
    cboMatch = new QComboBox(this);
    cboMatch->setObjectName(QStringLiteral("cboMatch"));
    cboMatch->addItems({QStringLiteral("Whole field"), QStringLiteral("Start of field"), QStringLiteral("Any part of field")});
    // Index 2 is "Any part of field"; the indexes follow the order of the list above, so
    // reordering it changes this default.
    cboMatch->setCurrentIndex(2);
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // Enter in the text box presses OK.
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *grid = new QGridLayout(this);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(edtToFind, 0, 1);
    grid->addWidget(matchLabel, 1, 0);
    grid->addWidget(cboMatch, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    // The empty row 2 takes the spare height, which keeps the buttons at the bottom.
    grid->setRowStretch(2, 1);
    grid->addLayout(buttons, 3, 0, 1, 2);
    edtToFind->setFocus();
}
