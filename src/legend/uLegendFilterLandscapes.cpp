/*
 * Builds the landscape filter window on top of the base dialog's tree and carries out its two
 * colour commands. The constructor sets up columns, swatch drawing, actions and button before it
 * creates the rows. Both commands write new texts straight into the colour objects the caller
 * passed in, then repaint the rows and run TreeClicked() again. TreeClicked() is the one place
 * that decides which commands are enabled, from the selection and the default colours. Closing the
 * window undoes no colour, so the caller decides whether the changed objects are used.
 */
#include "legend/uLegendFilterLandscapes.h"
#include "uikit/uHelpContext.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Red is the lowest byte here, unlike Qt's 0xRRGGBB, so the value has to pass through ToQColor().
constexpr quint32 kRed = 0x0000FF;

/// The brush of a category colour's swatch: red cross hatching for no colour.
QBrush swatchBrush(const TColorString *colour)
{
    // A row without a colour object, a text that yields no colour and the explicit "no colour"
    // value all end in the same hatching.
    const std::optional<quint32> value = colour ? colour->Color() : std::nullopt;
    if (!value || *value == colortext::kNoColor)
        return QBrush(colortext::ToQColor(kRed), Qt::CrossPattern);
    return QBrush(colortext::ToQColor(*value));
}

/// Draws the "Colour" cells as swatches, whether the row is selected or not.
class SwatchDelegate : public QStyledItemDelegate {
public:
    using Colours = std::function<const TColorString *(const QModelIndex &)>;
    // The colour is looked up through a function at each paint rather than stored with the item,
    // so a repaint is enough to show a changed colour.
    SwatchDelegate(Colours colours, QObject *parent) : QStyledItemDelegate(parent), m_colours(std::move(colours)) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        // The base class's paint is not called, so this fill is what clears the cell, and it uses
        // the plain background for selected rows too.
        painter->fillRect(option.rect, option.palette.base());
        const QRect swatch = option.rect.adjusted(3, 2, -3, -2);
        // The cross pattern paints only its lines; the white underneath fills the gaps between
        // them.
        painter->fillRect(swatch, Qt::white);
        painter->fillRect(swatch, swatchBrush(m_colours(index)));
        painter->setPen(option.palette.color(QPalette::Text));
        // A one pixel outline reaches one pixel beyond the rectangle's width and height. In a 60
        // by 18 cell the swatch is 54 by 14, and drawing 53 by 13 keeps the frame inside it.
        painter->drawRect(swatch.adjusted(0, 0, -1, -1));
        painter->restore();
    }

private:
    Colours m_colours;
};

/// Whether two colour texts name different colours (texts that are no colour compared as
/// texts).
bool differ(const QString &a, const QString &b)
{
    // Comparing values first lets two spellings of one colour count as equal. The text comparison
    // decides as soon as either side is no colour.
    const std::optional<quint32> x = colortext::ColorFromText(a);
    const std::optional<quint32> y = colortext::ColorFromText(b);
    if (x && y)
        return *x != *y;
    return a.compare(b, Qt::CaseInsensitive) != 0;
}

} // namespace

TLegendFilterLandscapes::TLegendFilterLandscapes(QWidget *parent, const QStringList &ticked,
                                                 const std::vector<TCategoryColour> &all, DefaultColourOf defaultColour,
                                                 std::shared_ptr<TLegendDialogs> dialogs)
    : TLegendFilterBase(parent, ticked, all, std::move(dialogs)), FDefaultColour(std::move(defaultColour))
{
    setWindowTitle(QStringLiteral("Filter the landscape legend"));
    help::setHelpContext(this, help::LandscapesFilter);
    markerSizeBox()->hide();
    markerSizeLabel()->hide();

    FTree->setColumnCount(3);
    FTree->setHeaderLabels({QStringLiteral("Visible"), QStringLiteral("Colour"), QStringLiteral("Legend category")});
    QTreeWidgetItem *header = FTree->headerItem();
    header->setToolTip(kVisibleColumn, QStringLiteral("Tick or untick the boxes to \r\ntoggle visiblity in the legend. Ticked \r\nmeans that the category will be visible"));
    header->setToolTip(kColourColumn, QStringLiteral("Double-click to change the colour of \r\nthe selected nodes"));
    FTree->setToolTip(QStringLiteral("Tick/untick the boxes to control visibility\r\nSelect single or multiple categories to change their colours \r\nwith the right click menu pop-up"));
    FTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FTree->header()->setStretchLastSection(true);
    // The fixed widths of the first two columns, or more where the font needs it.
    const QFontMetrics metrics(FTree->header()->font());
    FTree->setColumnWidth(kVisibleColumn, std::max(45, metrics.horizontalAdvance(QStringLiteral("Visible")) + 16));
    FTree->setColumnWidth(kColourColumn, std::max(60, metrics.horizontalAdvance(QStringLiteral("Colour")) + 16));
    // The view does not own a column delegate; the dialog does, as its parent. The rows are all
    // top level, so the index's row is enough to find the item.
    FTree->setItemDelegateForColumn(kColourColumn, new SwatchDelegate(
        [this](const QModelIndex &index) -> const TColorString * {
            const QTreeWidgetItem *item = FTree->topLevelItem(index.row());
            return item ? RowCategory(item).second : nullptr;
        }, this));

    aChangeColours = new QAction(QStringLiteral("Change Colours for selected categories..."), this);
    aChangeColours->setObjectName(QStringLiteral("aChangeColours"));
    aChangeColours->setEnabled(false);
    aDefaultColours = new QAction(QStringLiteral("Reset selected landscapes to their default colours"), this);
    aDefaultColours->setObjectName(QStringLiteral("aDefaultColours"));
    aDefaultColours->setToolTip(QStringLiteral("Click to use the original default colours provided with the data for the selected landscapes"));
    aDefaultColours->setEnabled(false);
    FTree->setContextMenuPolicy(Qt::ActionsContextMenu);
    FTree->addAction(aChangeColours);
    FTree->addAction(aDefaultColours);

    btnDefaultColours = new QPushButton(QStringLiteral("Default Colours"), this);
    btnDefaultColours->setObjectName(QStringLiteral("btnDefaultColours"));
    btnDefaultColours->setAutoDefault(false);
    btnDefaultColours->setToolTip(aDefaultColours->toolTip());
    btnDefaultColours->setEnabled(false);
    FSideBox->addSpacing(12);
    FSideBox->addWidget(btnDefaultColours);
    FSideBox->addStretch(1);
    // Only the action is ever enabled or disabled; the button copies its state from here. A click
    // on the button triggers the action, so menu and button share one path.
    connect(aDefaultColours, &QAction::changed, btnDefaultColours, [this]() { btnDefaultColours->setEnabled(aDefaultColours->isEnabled()); });
    connect(btnDefaultColours, &QPushButton::clicked, aDefaultColours, &QAction::trigger);
    connect(aChangeColours, &QAction::triggered, this, &TLegendFilterLandscapes::ChangeColoursExecute);
    connect(aDefaultColours, &QAction::triggered, this, &TLegendFilterLandscapes::DefaultColoursExecute);
    // The command works on the whole selection, not just the row under the pointer.
    connect(FTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *, int column) {
        if (column == kColourColumn)
            ChangeColoursExecute();
    });

    CreateRows(kVisibleColumn, kCategoryColumn);
    // A size hint on one column is enough, as a row is as high as its tallest cell. The rows must
    // exist by now, so this follows CreateRows().
    const int rowHeight = std::max(18, FTree->fontMetrics().height() + 4);
    for (int row = 0; row < FTree->topLevelItemCount(); ++row)
        FTree->topLevelItem(row)->setSizeHint(kCategoryColumn, QSize(0, rowHeight));
    // Colours can be changed without ticking anything, so OK must also be available with no row
    // ticked.
    SetChanged();
    FitWindow();
}

void TLegendFilterLandscapes::TreeClicked()
{
    // The base class goes first because it refreshes what AnySelected() returns.
    TLegendFilterBase::TreeClicked();
    aChangeColours->setEnabled(AnySelected());
    FDiffersFromDefault = false;
    for (const QTreeWidgetItem *item : FTree->selectedItems()) {
        const TCategoryColour &category = RowCategory(item);
        // A row with no known default never enables the reset, since there is nothing to go back
        // to.
        const std::optional<QString> original = FDefaultColour ? FDefaultColour(category.first) : std::nullopt;
        if (original && category.second && differ(category.second->Text(), *original))
            FDiffersFromDefault = true;
    }
    aDefaultColours->setEnabled(FDiffersFromDefault);
}

void TLegendFilterLandscapes::ChangeColoursExecute()
{
    const QList<QTreeWidgetItem *> selected = FTree->selectedItems();
    if (selected.isEmpty())
        return;
    // The first selected row in the tree's order.
    const auto first = std::min_element(selected.begin(), selected.end(), [this](QTreeWidgetItem *a, QTreeWidgetItem *b) {
        // The selection list comes in no promised order, so the topmost row is found by its
        // position in the tree.
        return FTree->indexOfTopLevelItem(a) < FTree->indexOfTopLevelItem(b);
    });
    const TColorString *start = RowCategory(*first).second;
    const std::optional<quint32> startValue = start ? start->Color() : std::nullopt;
    const QColor initial = startValue ? colortext::ToQColor(*startValue) : QColor();
    // The dialog starts at white when the first row has no colour.
    const QColor chosen = FDialogs->chooseColour(initial.isValid() ? initial : QColor(Qt::white), this);
    // An invalid colour means none was chosen, and every row keeps its own.
    if (!chosen.isValid())
        return;
    const QString text = colortext::ColorToText(colortext::FromQColor(chosen));
    for (const QTreeWidgetItem *item : selected) {
        if (TColorString *colour = RowCategory(item).second)
            colour->SetText(text);
    }
    RepaintRows();
    // No click follows a colour change, so the reset command's state is worked out again here.
    TreeClicked();
}

void TLegendFilterLandscapes::DefaultColoursExecute()
{
    for (const QTreeWidgetItem *item : FTree->selectedItems()) {
        const TCategoryColour &category = RowCategory(item);
        if (!category.second || !FDefaultColour)
            continue;
        // Selected rows without a default keep their present colour.
        if (const std::optional<QString> original = FDefaultColour(category.first))
            category.second->SetText(*original);
    }
    RepaintRows();
    TreeClicked();
}

void TLegendFilterLandscapes::RepaintRows()
{
    // The colours live outside the tree items, so the tree does not notice a change and has to be
    // told to redraw.
    FTree->viewport()->update();
}
