/*
 * Lets the user tick which legend categories of a layer show, and writes the ticks back into its
 * display sections. Fill turns the sections into list items, reading visibility from the visible
 * flag for a configured layer, from the marker for a point layer and from the area otherwise.
 * ApplyFilter matches items to sections by caption and sets the same fields, so the two methods
 * must agree on what counts as hidden. The OK button's enabled state is the gate: accept does
 * nothing while it is off.
 */
#include "legend/ufrmLegendFilter.h"
#include "uikit/uHelpContext.h"

#include "engine/GisLayerVector.h"
#include "engine/GisMap.h"
#include "legend/uLegendFilterBase.h"
#include "projects/FixedLayerNames.h"
#include "uikit/OverrideCursor.h"
#include "uikit/uVistaFuncs.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// In a point layer without a configuration, this size identifies the category that gets special
// treatment. Fill recognises it by the size, and ApplyFilter writes the size back whether ticked
// or not, so that the next Fill finds it again.
constexpr int kOtherMarkerSize = 20;
const QString kOther = QStringLiteral("Other");
const QString kUnexcavated = QStringLiteral("Unexcavated");

/// A configured marker size scaled for the chosen size (120 is the size the layer was made for).
int scaledSize(int size, int filterSize)
{
    // A filter size not listed below keeps the factor at 1. With 90, a marker of 100 becomes 75;
    // with 60, a marker of 5 gives 2.5 and ends at 2, while one of 15 gives 7.5 and ends at 8.
    double factor = 1.0;
    switch (filterSize) {
    case 60: factor = 0.5; break;
    case 90: factor = 0.75; break;
    case 150: factor = 1.5; break;
    case 180: factor = 2.0; break;
    default: break;
    }
    // Halves to even, as the current rounding mode (to nearest) does.
    return int(std::nearbyint(size * factor));
}

} // namespace

TfrmLegendFilter::TfrmLegendFilter(QWidget *parent, gis::GisMap &map, gis::GisLayerVector &layer,
                                   std::function<void()> removeLegend)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), FMap(map), FLayer(layer),
      FRemoveLegend(std::move(removeLegend)), FPoints(layer.isPointLayer())
{
    setWindowTitle(QStringLiteral("Filter legend categories"));
    help::setHelpContext(this, help::LegendFilter);
    ApplyFontRule(this);

    lblTop = new QLabel(QStringLiteral("Select the legend categories that are to be visible and uncheck the legend categories to be hidden"), this);
    lblTop->setWordWrap(true);
    QFont bold = lblTop->font();
    bold.setBold(true);
    lblTop->setFont(bold);
    lstCategories = new QListWidget(this);
    lstCategories->setObjectName(QStringLiteral("lstCategories"));
    btnUnselect = new QPushButton(QStringLiteral("Unselect All"), this);
    btnUnselect->setAutoDefault(false); // Enter is OK wherever the focus is
    btnUnselect->setObjectName(QStringLiteral("btnUnselect"));
    btnSelect = new QPushButton(QStringLiteral("Select All"), this);
    btnSelect->setAutoDefault(false); // Enter is OK wherever the focus is
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnRemoveLegend = new QPushButton(QStringLiteral("Remove Legend"), this);
    btnRemoveLegend->setAutoDefault(false); // Enter is OK wherever the focus is
    btnRemoveLegend->setObjectName(QStringLiteral("btnRemoveLegend"));
    btnRemoveLegend->setToolTip(QStringLiteral("Click to remove all the legend categories"));
    lblMarkerSize = new QLabel(QStringLiteral("Set the size of the markers"), this);
    lblMarkerSize->setWordWrap(true);
    cboMarkerSize = new QComboBox(this);
    cboMarkerSize->setObjectName(QStringLiteral("cboMarkerSize"));
    // The sizes must be in the box before Fill runs, because Fill selects one of them.
    FillMarkerSizeBox(*cboMarkerSize);
    lblMarkerSize->setBuddy(cboMarkerSize);
    edtSeek = new QLineEdit(this);
    edtSeek->setObjectName(QStringLiteral("edtSeek"));
    edtSeek->setToolTip(QStringLiteral("Enter a text value to select or unselect all categories containing the text"));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setAutoDefault(false); // Enter is OK wherever the focus is
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *side = new QVBoxLayout;
    side->addWidget(btnUnselect);
    side->addWidget(btnSelect);
    side->addWidget(btnRemoveLegend);
    side->addSpacing(12);
    side->addWidget(lblMarkerSize);
    side->addWidget(cboMarkerSize);
    side->addSpacing(12);
    side->addWidget(edtSeek);
    side->addStretch(1);
    auto *centre = new QHBoxLayout;
    centre->addWidget(lstCategories, 1);
    centre->addLayout(side);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    auto *main = new QVBoxLayout(this);
    main->addWidget(lblTop);
    main->addLayout(centre, 1);
    main->addLayout(bottom);

    // Filled before the signals are connected, so building the list does not run UpdateOK for the
    // items.
    Fill();
    // Gives the two buttons their captions for an empty search text.
    SeekChanged(QString());

    connect(edtSeek, &QLineEdit::textChanged, this, &TfrmLegendFilter::SeekChanged);
    connect(btnSelect, &QPushButton::clicked, this, [this]() { SetTicks(true); });
    connect(btnUnselect, &QPushButton::clicked, this, [this]() { SetTicks(false); });
    connect(lstCategories, &QListWidget::itemChanged, this, &TfrmLegendFilter::UpdateOK);
    // Closing through reject() skips ApplyFilter, so the ticks are not written to the layer after
    // the callback has cleared its categories.
    connect(btnRemoveLegend, &QPushButton::clicked, this, [this]() {
        if (FRemoveLegend)
            FRemoveLegend();
        reject();
    });
    connect(btnOK, &QPushButton::clicked, this, &TfrmLegendFilter::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    const QSize least = layout()->minimumSize().expandedTo(QSize(420, 400));
    setMinimumSize(least);
    resize(QSize(520, 420).expandedTo(least));
}

void TfrmLegendFilter::Fill()
{
    const bool configured = FLayer.useConfig();
    for (const gis::GisSection &section : FLayer.sections()) {
        // A section without a caption gets no item, and ApplyFilter therefore leaves it alone.
        if (section.legend.isEmpty())
            continue;
        bool ticked = false;
        if (configured) {
            // Left out of the list for a configured layer, so its section keeps its visible flag
            // whatever the user ticks.
            if (section.legend == kOther)
                continue;
            ticked = section.visible;
        } else if (!FPoints) {
            ticked = section.area.showLegend;
        } else {
            const int size = section.marker.size;
            // A hidden point category has size 0. The one of size 20 keeps its size when hidden,
            // so for it a transparent pattern is the sign instead.
            ticked = size != 0 && !(size == kOtherMarkerSize && section.marker.pattern == gis::GisPattern::Transparent);
            if (size == kOtherMarkerSize)
                FOtherCaption = section.legend;
            SetMarkerSizeBox(*cboMarkerSize, size);
        }
        auto *item = new QListWidgetItem(section.legend, lstCategories);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    // Marker sizes mean something only for points, and the legend can be removed only from a layer
    // that is neither a point layer nor configured.
    lblMarkerSize->setEnabled(FPoints);
    cboMarkerSize->setEnabled(FPoints);
    btnRemoveLegend->setEnabled(!FPoints && !configured);
}

int TfrmLegendFilter::FilterMarkerSize() const
{
    // With nothing selected the data is an invalid variant, which converts to 0.
    return cboMarkerSize->currentData().toInt();
}

void TfrmLegendFilter::SeekChanged(const QString &text)
{
    // The captions follow what SetTicks will do: with a search text it changes only the matching
    // rows.
    btnSelect->setText(text.isEmpty() ? QStringLiteral("Select All") : QStringLiteral("Select Text"));
    btnUnselect->setText(text.isEmpty() ? QStringLiteral("Unselect All") : QStringLiteral("Unselect Text"));
}

void TfrmLegendFilter::SetTicks(bool ticked)
{
    const QString seek = edtSeek->text();
    {
        // Without the blocker each changed row would emit itemChanged, and UpdateOK would walk the
        // list again for every one. The button is therefore set by hand below.
        const QSignalBlocker quiet(lstCategories);
        for (int row = 0; row < lstCategories->count(); ++row) {
            QListWidgetItem *item = lstCategories->item(row);
            // The match ignores case and may fall anywhere in the caption: "pit" finds both "Pit
            // fill" and "Cesspit".
            if (seek.isEmpty() || item->text().contains(seek, Qt::CaseInsensitive))
                item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        }
    }
    lstCategories->viewport()->update();
    // Clearing by a search text can leave other rows ticked, so that case counts them; clearing
    // without one leaves none.
    if (ticked)
        btnOK->setEnabled(true);
    else if (seek.isEmpty())
        btnOK->setEnabled(false);
    else
        UpdateOK();
}

bool TfrmLegendFilter::AnyTicked() const
{
    for (int row = 0; row < lstCategories->count(); ++row) {
        if (lstCategories->item(row)->checkState() == Qt::Checked)
            return true;
    }
    return false;
}

void TfrmLegendFilter::UpdateOK()
{
    btnOK->setEnabled(AnyTicked());
}

void TfrmLegendFilter::accept()
{
    // accept() can be reached without the button, so the rule that something must be ticked is
    // checked here as well.
    if (!btnOK->isEnabled())
        return;
    {
        const OverrideCursor busy;
        ApplyFilter();
    }
    QDialog::accept();
}

void TfrmLegendFilter::ApplyFilter()
{
    // Held until the method returns, so it covers the section changes and the notification at the
    // end.
    const gis::GisMapLock lock(FMap);
    const bool configured = FLayer.useConfig();
    const int filterSize = FilterMarkerSize();
    gis::GisSectionList &sections = FLayer.sections();
    for (int row = 0; row < lstCategories->count(); ++row) {
        const QListWidgetItem *item = lstCategories->item(row);
        const bool ticked = item->checkState() == Qt::Checked;
        // The caption is stored by Fill only for a point layer without a configuration; for other
        // layers it stays empty and this is false.
        const bool other = !FOtherCaption.isEmpty() && item->text() == FOtherCaption;
        for (int i = 0; i < sections.count(); ++i) {
            gis::GisSection &section = sections[i];
            // The scan does not stop at a match, so sections that share a caption all take the
            // item's state.
            if (section.legend != item->text())
                continue;
            if (ticked) {
                if (other) {
                    if (FPoints)
                        section.marker.size = kOtherMarkerSize;
                } else if (FPoints) {
                    if (configured) {
                        section.visible = true;
                        section.marker.size = scaledSize(section.marker.size, filterSize);
                    } else {
                        // Gives a size back to a category that was hidden with size 0.
                        section.marker.size = filterSize;
                    }
                }
                if (configured) {
                    section.visible = true;
                } else if (FPoints) {
                    // Size alone is not enough: hiding also made the pattern transparent and
                    // cleared the outline, so both are restored.
                    section.marker.showLegend = true;
                    section.marker.pattern = gis::GisPattern::Solid;
                    section.marker.outlineStyle = gis::GisPenStyle::Solid;
                } else {
                    section.area.showLegend = true;
                    section.area.outlineStyle = gis::GisPenStyle::Solid;
                    // This one category of the base mapping is drawn as an outline even when
                    // ticked, in the colour held by its marker. Other areas get a solid fill and a
                    // black outline.
                    if (section.legend == kUnexcavated && FLayer.name() == layernames::BaseMapping) {
                        section.area.pattern = gis::GisPattern::Transparent;
                        section.area.outlineColor = section.marker.color;
                    } else {
                        section.area.pattern = gis::GisPattern::Solid;
                        section.area.outlineColor = 0;
                    }
                }
            } else {
                if (other) {
                    if (FPoints)
                        section.marker.size = kOtherMarkerSize;
                } else if (FPoints) {
                    if (configured)
                        section.visible = false;
                    else
                        section.marker.size = 0;
                }
                if (configured) {
                    section.visible = false;
                } else if (FPoints) {
                    section.marker.showLegend = false;
                    // For the category that keeps size 20, this pattern is what Fill later reads
                    // as unticked.
                    section.marker.pattern = gis::GisPattern::Transparent;
                    section.marker.outlineStyle = gis::GisPenStyle::Clear;
                } else {
                    // The category stays as outlines only.
                    section.area.pattern = gis::GisPattern::Transparent;
                    // The outline takes the marker's colour, and area.showLegend below is the flag
                    // Fill reads back as the tick.
                    section.area.outlineColor = section.marker.color;
                    section.area.outlineStyle = gis::GisPenStyle::Solid;
                    section.area.showLegend = false;
                }
            }
        }
    }
    FMap.notifyLayerChanged(&FLayer);
}
