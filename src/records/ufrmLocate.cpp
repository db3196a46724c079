/*
 * Takes a typed number, lists the records that carry it and asks the module to locate the one
 * chosen. Each edit of the box decides through numberOf whether Search is enabled. A search turns
 * the module's results into list lines, each holding the number to locate by; selecting a line
 * stores that number and its scope in m_number and m_scope. Locate then uses this pair, not the
 * typed text, to pick one of three module calls. Failures thrown by the module are shown as
 * messages and leave the window open.
 */
#include "records/ufrmLocate.h"

#include "projects/DatasetSession.h"
#include "projects/uADOModule.h"
#include "common/ErrorMessage.h"
#include "uikit/CloseKeys.h"
#include "uikit/uHelpContext.h"
#include "uikit/uVistaFuncs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <limits>
#include <optional>

namespace {

const QString kNotNumeric = QStringLiteral("Value must be numeric");

/// The typed text as a number; otherwise what is wrong with it, in the user's words.
std::optional<int> numberOf(const QString &text, QString *problem)
{
    // toInt fails both for text that is no number and for one outside the range of int, so the
    // pattern below tells them apart. "12a" and a lone "-" are not numeric, "2147483648" is too
    // large and "-2147483649" too small. The problem text is written only on failure.
    bool ok = false;
    const int number = text.toInt(&ok);
    if (ok)
        return number;
    // Digits that make too big a number are a number all the same.
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    if (!digits.match(text).hasMatch())
        *problem = kNotNumeric;
    else if (text.startsWith(QLatin1Char('-')))
        *problem = QStringLiteral("The number is too small: numbers go down to %1").arg(std::numeric_limits<int>::min());
    else
        *problem = QStringLiteral("The number is too large: numbers go up to %1").arg(std::numeric_limits<int>::max());
    return std::nullopt;
}

// These strings are compared only within this code: scopeOf returns one of them and cmdOkClick
// chooses the module call by it.
const QString kFeatureScope = QStringLiteral("FeatureToScope");
const QString kInterventionScope = QStringLiteral("InterventionToScope");
const QString kGroupScope = QStringLiteral("SGDepositToScope");

/// The scope a result line of this kind is located in; empty for lines that locate nothing.
QString scopeOf(const QString &kind)
{
    if (kind == QLatin1String("Feature"))
        return kFeatureScope;
    // These four kinds are all located through an intervention number, so they share one scope and
    // end in LocateIntervention.
    if (kind == QLatin1String("Intervention") || kind == QLatin1String("Deposit") || kind == QLatin1String("Object") ||
        kind == QLatin1String("Sample"))
        return kInterventionScope;
    if (kind == QLatin1String("Stratigraphic Group Deposit"))
        return kGroupScope;
    // The comparison is with the whole line text, so a kind with anything appended to it also ends
    // here.
    return {};
}

QLabel *wrappingLabel(const char *name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    return label;
}

QPushButton *button(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // In a dialog an auto-default button would answer Return by itself; here Return is handled by
    // the connections made in the constructor.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TfrmLocate::TfrmLocate(TADOModule &module, QWidget *owner) : TBaseForm(owner), m_module(module)
{
    setObjectName(QStringLiteral("frmLocate"));
    // Closing deletes the window, so it must be created with new and its pointer not used after a
    // close.
    setAttribute(Qt::WA_DeleteOnClose);
    // A single border without border icons, above the main window, not blocking it.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("Locate a number"));
    help::setHelpContext(this, help::LocateWindow);
    setFont(QFont(QStringLiteral("Arial"), 8));
    setFixedSize(225, 369);
    closekeys::addCloseKeys(this, false); // Ctrl+W; Esc is handled with the window's other keys

    Label1 = wrappingLabel("Label1", QStringLiteral("Type the number you wish to locate in the box below"), this);
    txtSearchTerm = new QLineEdit(this);
    txtSearchTerm->setObjectName(QStringLiteral("txtSearchTerm"));
    Label2 = wrappingLabel("Label2", QStringLiteral("Press the search button"), this);
    cmdSearch = button("cmdSearch", QStringLiteral("Search"), this);
    cmdSearch->setEnabled(false);
    Label3 = wrappingLabel("Label3", QStringLiteral("Then select the category on which to search and press locate"), this);
    lstResults = new QListWidget(this);
    lstResults->setObjectName(QStringLiteral("lstResults"));
    lstResults->setSelectionMode(QAbstractItemView::SingleSelection);
    lstResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lblNotMapped = wrappingLabel("lblNotMapped", QString(), this);
    // While hidden, the label takes no room. The window size is fixed, so when the label appears
    // the result list, the only stretching item in the column, gives up the height.
    lblNotMapped->hide();
    cmdOk = button("cmdOk", QStringLiteral("Locate"), this);
    cmdOk->setEnabled(false);
    cmdCancel = button("cmdCancel", QStringLiteral("Cancel"), this);

    ApplyFontRule(this);
    if (IsWindowsVistaOrLater()) {
        for (QLabel *label : {Label1, Label2, Label3, lblNotMapped}) {
            QFont f = label->font();
            f.setPointSize(8);
            label->setFont(f);
        }
    }
    // Bold is added to a copy of the font each widget has now, which keeps the size set above. The
    // search box, the list and lblNotMapped are left out and keep their weight.
    for (QWidget *w : std::initializer_list<QWidget *>{cmdOk, cmdCancel, Label1, Label2, Label3, cmdSearch}) {
        QFont f = w->font();
        f.setBold(true);
        w->setFont(f);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(Label1);
    layout->addWidget(txtSearchTerm);
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(Label2, 1);
    searchRow->addWidget(cmdSearch);
    layout->addLayout(searchRow);
    layout->addWidget(Label3);
    layout->addWidget(lstResults, 1);
    layout->addWidget(lblNotMapped);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);

    connect(txtSearchTerm, &QLineEdit::textChanged, this, &TfrmLocate::txtSearchTermChange);
    connect(cmdSearch, &QPushButton::clicked, this, &TfrmLocate::cmdSearchClick);
    connect(lstResults, &QListWidget::itemSelectionChanged, this, &TfrmLocate::lstResultsSelectItem);
    connect(cmdOk, &QPushButton::clicked, this, &TfrmLocate::cmdOkClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    // The keyboard alone: Return in the box searches, Return on a line locates, Esc closes.
    connect(txtSearchTerm, &QLineEdit::returnPressed, this, [this]() {
        if (cmdSearch->isEnabled())
            cmdSearch->click();
    });
    connect(lstResults, &QListWidget::itemActivated, this, [this]() {
        if (cmdOk->isEnabled())
            cmdOk->click();
    });
}

void TfrmLocate::keyPressEvent(QKeyEvent *event)
{
    // The key gets here when the focused control leaves it unhandled. Returning at once keeps the
    // base class from acting on the same key press.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TBaseForm::keyPressEvent(event);
}

void TfrmLocate::showMessage(const QString &text)
{
    m_module.session().tell(text, false, this);
}

void TfrmLocate::AddResult(const QString &kind, std::optional<int> number)
{
    // The note added for a missing number also stops the line from being located: its text no
    // longer equals a kind known to scopeOf, so selecting it sets no scope. The list takes
    // ownership of the item.
    auto *item = new QListWidgetItem(number ? kind : kind + QStringLiteral(" (in no intervention: cannot be located)"));
    if (number)
        item->setData(Qt::UserRole, *number);
    lstResults->addItem(item);
}

void TfrmLocate::txtSearchTermChange()
{
    // An empty box is no mistake, so it disables Search without a message; numberOf would call it
    // not numeric.
    if (txtSearchTerm->text().isEmpty()) {
        cmdSearch->setEnabled(false);
        return;
    }
    QString problem;
    const bool ok = numberOf(txtSearchTerm->text(), &problem).has_value();
    cmdSearch->setEnabled(ok);
    if (!ok)
        showMessage(problem);
}

void TfrmLocate::cmdSearchClick()
{
    // The old lines and the "not mapped" note belong to the previous search, so they go first,
    // even if this one then fails.
    lstResults->clear();
    lblNotMapped->hide();
    lblNotMapped->clear();
    QString problem;
    const std::optional<int> typed = numberOf(txtSearchTerm->text(), &problem);
    if (!typed) {
        showMessage(problem);
        cmdSearch->setEnabled(false);
        return;
    }
    const int number = *typed;
    try {
        // SearchNumber returns its whole result before the first line is added, so when it throws
        // the list stays empty.
        for (const TSearchResult &line : m_module.SearchNumber(number))
            AddResult(line.kind, line.locateNo);
    } catch (const std::exception &error) {
        showMessage(errorMessage(error));
        return;
    }
    // A single result is selected at once, which runs lstResultsSelectItem and so enables Locate
    // when the line has a scope. With no result or several, Locate is disabled until the user
    // picks a line.
    lstResults->setFocus();
    if (lstResults->count() == 1)
        lstResults->setCurrentRow(0);
    else if (cmdOk->isEnabled())
        cmdOk->setEnabled(false);
}

void TfrmLocate::lstResultsSelectItem()
{
    // The selection signal also comes when a selection is cleared, and front() needs a list that
    // is not empty.
    const QList<QListWidgetItem *> selected = lstResults->selectedItems();
    if (selected.isEmpty())
        return;
    const QListWidgetItem *item = selected.front();
    const QString scope = scopeOf(item->text());
    if (scope.isEmpty())
        return;
    // This is the number AddResult stored with the line, which can differ from the typed one: a
    // search for 57 may give a sample that is located by intervention 12.
    m_number = item->data(Qt::UserRole).toInt();
    m_scope = scope;
    cmdOk->setEnabled(true);
}

void TfrmLocate::cmdOkClick()
{
    if (m_scope.isEmpty())
        return;
    bool found = false;
    try {
        // m_scope holds one of the three scope strings by now, since empty ones are never stored,
        // so the last branch stands for the feature scope.
        if (m_scope == kInterventionScope)
            found = m_module.LocateIntervention(m_number);
        else if (m_scope == kGroupScope)
            found = m_module.LocateSGDeposit(m_number);
        else
            found = m_module.LocateFeature(m_number);
    } catch (const std::exception &error) {
        showMessage(errorMessage(error));
        return;
    }
    if (found) {
        lblNotMapped->clear();
        lblNotMapped->hide();
    } else {
        // The message names both numbers: with 57 in the box and 12 stored it reads "57 is located
        // in 12 which is not mapped". The box is read now, so a later edit of it shows in the
        // text.
        lblNotMapped->setText(txtSearchTerm->text() + QStringLiteral(" is located in ") + QString::number(m_number) +
                              QStringLiteral(" which is not mapped"));
        // The window is 225 wide with margins of 8 on both sides, so 185 fits in the 209 left and
        // longer text wraps.
        lblNotMapped->setFixedWidth(185);
        lblNotMapped->show();
    }
}
