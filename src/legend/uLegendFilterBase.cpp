/*
 * Builds the dialog in which legend categories are ticked and a marker size is chosen. The
 * constructor sorts the categories and lays out the controls but adds no rows; CreateRows() must
 * follow, as it fixes the columns that the tick handling relies on. Ticks set by the user, by
 * CreateRows() or by SetTicks() all arrive at CheckChanged(), which keeps the flag per row, the
 * count and the sorted list of ticked keys in agreement and then renews the OK button. Rows refer
 * to categories by their index in FAll, so FAll must not change once the rows exist.
 */
#include "legend/uLegendFilterBase.h"

#include "uikit/uVistaFuncs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The caption shown in the box and the size stored as the entry's data, by which entries are
// looked up.
struct MarkerSize {
    const char *text;
    int size;
};
constexpr MarkerSize kMarkerSizes[] = {{"Largest", 180}, {"Large", 150}, {"Normal", 120}, {"Small", 90}, {"Smallest", 60}};

const QString kShowAllHint = QStringLiteral("Click to show all categories by putting ticks in the Visible boxes");
const QString kHideAllHint = QStringLiteral("Click to hide all categories by removing ticks from the Visible boxes");
const QString kShowTextHint = QStringLiteral("Click to show categories containing the text");
const QString kHideTextHint = QStringLiteral("Click to hide categories containing the text");

// The one order for categories and ticked keys. Every search here relies on it: a list sorted in
// another way would make lookups miss.
bool lessNoCase(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

/// Inserts `key` into the sorted list unless it is there (any letter case).
void insertSorted(QStringList &list, const QString &key)
{
    // Finds the first entry not below `key`: either the key itself in some letter case or the
    // place where it belongs. In {"Ditch", "Pit"}, "pit" stops at "Pit" and adds nothing, while
    // "Hearth" goes in before "Pit".
    const auto at = std::lower_bound(list.begin(), list.end(), key, lessNoCase);
    if (at == list.end() || QString::compare(*at, key, Qt::CaseInsensitive) != 0)
        list.insert(at, key);
}

void removeSorted(QStringList &list, const QString &key)
{
    // For a key that is not in the list the search stops at the next greater entry, so without the
    // comparison a neighbour would be erased.
    const auto at = std::lower_bound(list.begin(), list.end(), key, lessNoCase);
    if (at != list.end() && QString::compare(*at, key, Qt::CaseInsensitive) == 0)
        list.erase(at);
}

} // namespace

void FillMarkerSizeBox(QComboBox &box)
{
    for (const MarkerSize &item : kMarkerSizes)
        box.addItem(QString::fromLatin1(item.text), item.size);
    // Starts at "Normal", the entry whose size is 120.
    box.setCurrentIndex(box.findData(120));
}

void SetMarkerSizeBox(QComboBox &box, int size)
{
    // A size that is not among the entries, such as 100, leaves the current choice as it is.
    if (const int at = box.findData(size); at >= 0)
        box.setCurrentIndex(at);
}

// Asking for a customised frame with only the title hint drops the default title bar buttons.
TLegendFilterBase::TLegendFilterBase(QWidget *parent, const QStringList &ticked, const std::vector<TCategoryColour> &all,
                                     std::shared_ptr<TLegendDialogs> dialogs)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), FDialogs(TLegendDialogs::orDefault(std::move(dialogs)))
{
    setWindowTitle(QStringLiteral("Filter legend categories"));
    ApplyFontRule(this);

    // All categories, sorted, each key once.
    for (const TCategoryColour &category : all) {
        // Of keys that differ only in letter case the first one given stays, with its colour.
        // Inserting at the found place keeps FAll sorted for the next search.
        const auto at = std::lower_bound(FAll.begin(), FAll.end(), category.first,
                                         [](const TCategoryColour &entry, const QString &key) { return lessNoCase(entry.first, key); });
        if (at == FAll.end() || QString::compare(at->first, category.first, Qt::CaseInsensitive) != 0)
            FAll.insert(at, category);
    }
    // Kept sorted for the binary search in CreateRows(). A ticked key that matches no category
    // gets no row and is never counted.
    for (const QString &key : ticked)
        insertSorted(FInitiallyTicked, key);

    lblTop = new QLabel(QStringLiteral("Select the legend categories that are to be visible and uncheck the legend categories to be hidden"), this);
    lblTop->setWordWrap(true);
    QFont bold = lblTop->font();
    bold.setBold(true);
    lblTop->setFont(bold);

    FTree = new QTreeWidget(this);
    FTree->setObjectName(QStringLiteral("tree"));
    FTree->setRootIsDecorated(false);
    FTree->setUniformRowHeights(true);
    FTree->header()->setMinimumHeight(20);
    FTree->header()->setSectionsClickable(true);

    lblMarkerSize = new QLabel(QStringLiteral("Set the size of the markers"), this);
    lblMarkerSize->setWordWrap(true);
    cboMarkerSize = new QComboBox(this);
    cboMarkerSize->setObjectName(QStringLiteral("cboMarkerSize"));
    FillMarkerSizeBox(*cboMarkerSize);
    lblMarkerSize->setBuddy(cboMarkerSize);
    btnHide = new QPushButton(QStringLiteral("Hide All"), this);
    btnHide->setAutoDefault(false); // Enter is OK wherever the focus is
    btnHide->setObjectName(QStringLiteral("btnHide"));
    btnShow = new QPushButton(QStringLiteral("Show All"), this);
    btnShow->setAutoDefault(false); // Enter is OK wherever the focus is
    btnShow->setObjectName(QStringLiteral("btnShow"));
    edtSeek = new QLineEdit(this);
    edtSeek->setObjectName(QStringLiteral("edtSeek"));
    edtSeek->setToolTip(QStringLiteral("Enter a text value to select or unselect all categories containing the text"));
    // Called directly to give the two buttons their first captions and hints, so both must exist
    // by now.
    SeekChanged(QString());

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setToolTip(QStringLiteral("Click to apply your changes to the display"));
    btnOK->setDefault(true);
    btnOK->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setAutoDefault(false); // Enter is OK wherever the focus is
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setToolTip(QStringLiteral("Click to cancel any changes you have made and leave the display as it is"));

    FSideBox = new QVBoxLayout;
    FSideBox->addWidget(lblMarkerSize);
    FSideBox->addWidget(cboMarkerSize);
    FSideBox->addSpacing(12);
    FSideBox->addWidget(btnHide);
    FSideBox->addWidget(btnShow);
    FSideBox->addWidget(edtSeek);
    auto *centre = new QHBoxLayout;
    centre->addWidget(FTree, 1);
    centre->addLayout(FSideBox);
    FBottom = new QHBoxLayout;
    FBottom->addStretch(1);
    FBottom->addWidget(btnOK);
    FBottom->addWidget(btnCancel);
    // The two inner layouts were made without a parent; adding them here hands them to the
    // dialog's main layout.
    auto *main = new QVBoxLayout(this);
    main->addWidget(lblTop);
    main->addLayout(centre, 1);
    main->addLayout(FBottom);

    // Connected before any row exists, so that the first ticks set by CreateRows() are counted
    // too.
    connect(FTree, &QTreeWidget::itemChanged, this, &TLegendFilterBase::CheckChanged);
    connect(FTree, &QTreeWidget::itemSelectionChanged, this, &TLegendFilterBase::TreeClicked);
    connect(FTree, &QTreeWidget::clicked, this, &TLegendFilterBase::TreeClicked);
    connect(edtSeek, &QLineEdit::textChanged, this, &TLegendFilterBase::SeekChanged);
    connect(btnShow, &QPushButton::clicked, this, [this]() { SetTicks(true); });
    connect(btnHide, &QPushButton::clicked, this, [this]() { SetTicks(false); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(600, 417);
}

void TLegendFilterBase::CreateRows(int checkColumn, int keyColumn)
{
    // The column and the flags per row must be set before the first tick, because CheckChanged()
    // ignores other columns and rows beyond the flags.
    FCheckColumn = checkColumn;
    FKeyColumn = keyColumn;
    FRowTicked.assign(FAll.size(), false);
    for (std::size_t i = 0; i < FAll.size(); ++i) {
        auto *item = new QTreeWidgetItem;
        // The index travels with the item, so a row finds its category whatever its place in the
        // tree.
        item->setData(0, Qt::UserRole, int(i));
        item->setText(keyColumn, FAll[i].first);
        item->setToolTip(keyColumn, QStringLiteral("Legend category: ") + FAll[i].first);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // The item is not in the tree yet, so this raises no check event; it matches the false
        // flag set above.
        item->setCheckState(checkColumn, Qt::Unchecked);
        FTree->addTopLevelItem(item);
    }
    // Ticking the rows raises the check event, as a click would.
    for (int row = 0; row < FTree->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = FTree->topLevelItem(row);
        const QString &key = RowCategory(item).first;
        if (std::binary_search(FInitiallyTicked.begin(), FInitiallyTicked.end(), key, lessNoCase))
            item->setCheckState(checkColumn, Qt::Checked);
    }
    // When no row was ticked no event has renewed the button, so it is done here.
    UpdateOK();
}

const TCategoryColour &TLegendFilterBase::RowCategory(const QTreeWidgetItem *item) const
{
    // An index outside FAll throws. The reference points into FAll and is good only while that
    // stays unchanged.
    return FAll.at(std::size_t(item->data(0, Qt::UserRole).toInt()));
}

int TLegendFilterBase::FilterMarkerSize() const
{
    return cboMarkerSize->currentData().toInt();
}

void TLegendFilterBase::SetChanged()
{
    // Nothing here takes the mark back: once set, OK stays enabled however the ticks change.
    FChanged = true;
    UpdateOK();
}

void TLegendFilterBase::UpdateOK()
{
    // With no category ticked, OK is available only after SetChanged().
    btnOK->setEnabled(FTickedCount != 0 || FChanged);
}

void TLegendFilterBase::TreeClicked()
{
    FAnySelected = !FTree->selectedItems().isEmpty();
}

void TLegendFilterBase::CheckChanged(QTreeWidgetItem *item, int column)
{
    // The tree raises this event for a change of an item's data in any column, not just for ticks.
    if (column != FCheckColumn)
        return;
    const std::size_t row = std::size_t(item->data(0, Qt::UserRole).toInt());
    if (row >= FRowTicked.size())
        return;
    const bool ticked = item->checkState(FCheckColumn) == Qt::Checked;
    // A change in the check column may leave the tick as it was. Without this test the row would
    // be counted twice, and FTickedCount would no longer match the flags.
    if (ticked == FRowTicked[row])
        return;
    FRowTicked[row] = ticked;
    const QString &key = RowCategory(item).first;
    if (ticked) {
        ++FTickedCount;
        insertSorted(FTicked, key);
    } else {
        --FTickedCount;
        removeSorted(FTicked, key);
    }
    UpdateOK();
}

void TLegendFilterBase::SeekChanged(const QString &text)
{
    // Typing changes only the captions and hints; no tick moves until a button is pressed.
    if (text.isEmpty()) {
        btnShow->setText(QStringLiteral("Show All"));
        btnShow->setToolTip(kShowAllHint);
        btnHide->setText(QStringLiteral("Hide All"));
        btnHide->setToolTip(kHideAllHint);
    } else {
        btnShow->setText(QStringLiteral("Show Text"));
        btnShow->setToolTip(kShowTextHint);
        btnHide->setText(QStringLiteral("Hide Text"));
        btnHide->setToolTip(kHideTextHint);
    }
}

void TLegendFilterBase::SetTicks(bool ticked)
{
    // The text is read at the moment of the click and may stand anywhere in the key, in any letter
    // case: "dit" picks "Ditch". Rows that do not contain it keep their ticks, and an empty text
    // takes in every row.
    const QString seek = edtSeek->text();
    for (int row = 0; row < FTree->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = FTree->topLevelItem(row);
        if (seek.isEmpty() || RowCategory(item).first.contains(seek, Qt::CaseInsensitive))
            item->setCheckState(FCheckColumn, ticked ? Qt::Checked : Qt::Unchecked);
    }
}

void TLegendFilterBase::FitWindow()
{
    // The least size is the larger of what the layout needs and 420 by 400, taken for width and
    // height separately. The upper limit is raised with it, so it never falls below the minimum: a
    // layout needing a width of 1100 gives a maximum of 1100 by 800. The window grows if it is too
    // small and is otherwise left alone. Controls added after this call are not allowed for in
    // these limits.
    const QSize least = layout()->minimumSize().expandedTo(QSize(420, 400));
    setMinimumSize(least);
    setMaximumSize(QSize(1000, 800).expandedTo(least));
    resize(size().expandedTo(least));
}
