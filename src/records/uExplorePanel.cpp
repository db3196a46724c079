/*
 * Shows the find query and its result in a dock and turns the user's actions into new queries. A
 * control's handler copies the explorer's query, changes its own part and hands it back with
 * setQuery(); the explorer's signals then refresh the panel, queryChanged the fields and chips,
 * resultChanged also the lists, counts, charts and grid. m_showing is set while the code itself
 * writes to the controls, so that their signals start no new query. The grid is a view on the
 * module's finds cut down to the result, and rows picked there are marked in the charts and on the
 * map.
 */
#include "records/uExplorePanel.h"

#include "common/ErrorMessage.h"
#include "common/uPlatformFolders.h"
#include "data/uAttributeDatabase.h"
#include "data/uRecordset.h"
#include "engine/GisLayerVector.h"
#include "engine/GisMap.h"
#include "enginewidgets/GisViewerWnd.h"
#include "engine/GisQueryText.h"
#include "explore/ExploreExport.h"
#include "projects/DatasetSession.h"
#include "projects/FixedLayerNames.h"
#include "projects/ModalState.h"
#include "projects/uADOModule.h"
#include "records/uAreaSelectTool.h"
#include "records/uExploreCharts.h"
#include "records/uExploreOverlay.h"
#include "records/uFindExplorer.h"
#include "records/ufrmDBbase.h"
#include "uikit/uHelpContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QScopedValueRollback>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using explore::Facet;

// The years the date boxes accept. One below the lowest, -12001, is the box's own minimum and
// stands for "any".
constexpr int kLowestYear = -12000;
constexpr int kHighestYear = 3000;

/// Index of a range facet among the three.
std::size_t rangeSlot(Facet f)
{
    // Relies on the range facets standing together in Facet with Date first, so that Date gives
    // slot 0.
    return std::size_t(int(f) - int(Facet::Date));
}

// For display only. The handlers read the bare value from the item's data and never take this text
// apart.
QString itemText(const QString &value, std::uint32_t count)
{
    return QStringLiteral("%1 (%2)").arg(value).arg(count);
}

} // namespace

// The overlay is made from *m_explorer, so the explorer must be initialised first. build() runs
// before the signals are connected because their handlers write to the widgets it makes, and the
// closing showResult() fills the panel for the first time.
TExplorePanel::TExplorePanel(DatasetSession &session, TADOModule &module, QWidget *parent)
    : QDockWidget(tr("Explore Finds"), parent),
      m_session(session),
      m_module(module),
      m_explorer(std::make_unique<TFindExplorer>(session)),
      m_overlay(std::make_unique<TExploreOverlay>(session, *m_explorer))
{
    setObjectName(QStringLiteral("dockExplore"));
    help::setHelpContext(this, help::ExplorePanel);
    build();
    connect(m_explorer.get(), &TFindExplorer::resultChanged, this, &TExplorePanel::showResult);
    connect(m_explorer.get(), &TFindExplorer::queryChanged, this, &TExplorePanel::showQuery);
    // Kept queries are stored under the dataset's name, so their list is read again together with
    // the index.
    connect(m_explorer.get(), &TFindExplorer::indexChanged, this, [this]() {
        fillKeptQueries();
        showResult();
    });
    connect(m_explorer.get(), &TFindExplorer::busyChanged, this, [this](bool busy) {
        // Only while there is no index yet: during a recount the earlier count stays until
        // showResult() writes the new one.
        if (busy && !m_explorer->index())
            lblCount->setText(tr("Reading the finds..."));
        // The Distribution button depends on whether a count is running, so it follows each change
        // of the busy state.
        updateDistribution();
    });
    connect(m_explorer.get(), &TFindExplorer::message, this, [this](const QString &text) { lblQueryMessage->setText(text); });
    connect(&session, &DatasetSession::closing, this, &TExplorePanel::datasetClosing);
    // What holds the window (measuring) holds the panel's map tool and its Distribution too.
    connect(&session.modalState(), &ModalState::changed, this, [this]() {
        updateAreaTool();
        updateDistribution();
    });
    // The panel closes with the dataset.
    connect(&session, &DatasetSession::closed, this, [this]() { hide(); });
    showResult();
}

TExplorePanel::~TExplorePanel()
{
    // The grid goes before the rows it shows.
    delete m_grid;
    m_grid = nullptr;
}

void TExplorePanel::build()
{
    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);

    edtSearch = new QLineEdit(body);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    edtSearch->setPlaceholderText(tr("Search the finds' object, subgroup, type and description"));
    edtSearch->setClearButtonEnabled(true);
    layout->addWidget(edtSearch);
    // textEdited comes from typing only, not from setText(), so showQuery() can write to this
    // field without starting a query.
    connect(edtSearch, &QLineEdit::textEdited, this, [this](const QString &text) {
        explore::FindQuery query = m_explorer->query();
        query.text = text;
        m_explorer->setQuery(query);
    });

    auto *queryRow = new QHBoxLayout;
    edtQuery = new QLineEdit(body);
    edtQuery->setObjectName(QStringLiteral("edtQuery"));
    edtQuery->setToolTip(tr("The query as text: copy it, or paste one and press Enter"));
    connect(edtQuery, &QLineEdit::returnPressed, this, &TExplorePanel::queryTextEntered);
    cboKept = new QComboBox(body);
    cboKept->setObjectName(QStringLiteral("cboKept"));
    cboKept->setToolTip(tr("Queries kept for this dataset"));
    connect(cboKept, &QComboBox::activated, this, &TExplorePanel::useKeptQuery);
    btnKeep = new QToolButton(body);
    btnKeep->setObjectName(QStringLiteral("btnKeep"));
    btnKeep->setText(tr("Keep..."));
    btnKeep->setToolTip(tr("Keep this query under a name"));
    connect(btnKeep, &QToolButton::clicked, this, &TExplorePanel::keepQuery);
    queryRow->addWidget(edtQuery, 1);
    queryRow->addWidget(cboKept);
    queryRow->addWidget(btnKeep);
    layout->addLayout(queryRow);
    lblQueryMessage = new QLabel(body);
    lblQueryMessage->setObjectName(QStringLiteral("lblQueryMessage"));
    lblQueryMessage->setWordWrap(true);
    lblQueryMessage->setStyleSheet(QStringLiteral("color: #a00000"));
    layout->addWidget(lblQueryMessage);

    pnlChips = new QWidget(body);
    pnlChips->setObjectName(QStringLiteral("pnlChips"));
    // The chips never widen the panel.
    pnlChips->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_chipsLayout = new QHBoxLayout(pnlChips);
    m_chipsLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch and the three buttons after it are the four fixed items at the end of this row.
    // showChips() counts on that number and puts the chips before them; another fixed item means
    // changing the number there.
    m_chipsLayout->addStretch(1);
    btnClearAll = new QToolButton(pnlChips);
    btnClearAll->setObjectName(QStringLiteral("btnClearAll"));
    btnClearAll->setText(tr("Clear all"));
    m_chipsLayout->addWidget(btnClearAll);
    connect(btnClearAll, &QToolButton::clicked, this, [this]() { m_explorer->setQuery({}); });
    btnSelectArea = new QToolButton(pnlChips);
    btnSelectArea->setObjectName(QStringLiteral("btnSelectArea"));
    btnSelectArea->setText(tr("Select area"));
    btnSelectArea->setToolTip(tr("Drag a rectangle on the map (or click) to narrow the query to the interventions there"));
    btnSelectArea->setCheckable(true);
    // Stays disabled until setViewer() has given the panel a map to select on.
    btnSelectArea->setEnabled(false);
    m_chipsLayout->addWidget(btnSelectArea);
    btnDistribution = new QToolButton(pnlChips);
    btnDistribution->setObjectName(QStringLiteral("btnDistribution"));
    btnDistribution->setText(tr("Distribution..."));
    btnDistribution->setToolTip(tr("Map how many of the query's finds each feature, intervention or square holds"));
    btnDistribution->setEnabled(false);
    m_chipsLayout->addWidget(btnDistribution);
    connect(btnDistribution, &QToolButton::clicked, this, &TExplorePanel::requestDistribution);
    layout->addWidget(pnlChips);

    lblCount = new QLabel(body);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lblUnplaced = new QLabel(body);
    lblUnplaced->setObjectName(QStringLiteral("lblUnplaced"));
    lblUnplaced->setWordWrap(true);
    lblLegend = new QLabel(body);
    lblLegend->setObjectName(QStringLiteral("lblLegend"));
    QStringList legend;
    for (const TExploreOverlay::Shade &shade : TExploreOverlay::shades()) {
        // The colour is stored as 0x00BBGGRR, so red is the lowest byte: 0xA0EDFF becomes
        // rgb(255,237,160).
        const gis::GisColor c = shade.color;
        legend << QStringLiteral("<span style=\"background-color: rgb(%1,%2,%3)\">&nbsp;&nbsp;&nbsp;</span> %4")
                      .arg(c & 0xFF).arg((c >> 8) & 0xFF).arg((c >> 16) & 0xFF).arg(tr(shade.caption));
    }
    lblLegend->setText(tr("On the map, interventions holding: ") + legend.join(QStringLiteral(" &nbsp; ")));
    lblLegend->setWordWrap(true);
    chkPoints = new QCheckBox(tr("Show the finds with coordinates as points"), body);
    chkPoints->setObjectName(QStringLiteral("chkPoints"));
    connect(chkPoints, &QCheckBox::toggled, this, [this](bool on) { m_explorer->setShowPoints(on); });
    layout->addWidget(lblCount);
    layout->addWidget(lblUnplaced);
    layout->addWidget(lblLegend);
    layout->addWidget(chkPoints);

    auto *splitter = new QSplitter(Qt::Vertical, body);
    auto *facetArea = new QScrollArea(splitter);
    facetArea->setWidgetResizable(true);
    auto *facets = new QWidget;
    auto *facetLayout = new QVBoxLayout(facets);
    facetLayout->setContentsMargins(0, 0, 0, 0);
    for (int f = 0; f < explore::kFacets; ++f) {
        // Each facet is either a list of values to tick or a pair of limits. The box is kept by
        // facet number so that showResult() can hide the facets the index does not offer.
        QGroupBox *box = explore::isValueFacet(Facet(f)) ? makeValueFacet(Facet(f)) : makeRangeFacet(Facet(f));
        m_boxes[std::size_t(f)] = box;
        facetLayout->addWidget(box);
    }
    facetLayout->addStretch(1);
    facetArea->setWidget(facets);

    tabResult = new QTabWidget(splitter);
    tabResult->setObjectName(QStringLiteral("tabResult"));
    pnlGrid = new QWidget;
    pnlGrid->setObjectName(QStringLiteral("pnlGrid"));
    auto *gridLayout = new QVBoxLayout(pnlGrid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    // The grid has no rows yet; applyToGrid() binds them once the finds are loaded.
    m_grid = new TfrmDBBase(m_session, this, pnlGrid);
    tabResult->addTab(pnlGrid, tr("Finds"));
    auto *chartPage = new QWidget;
    auto *chartLayout = new QVBoxLayout(chartPage);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    m_charts = new TExploreCharts(chartPage);
    chartLayout->addWidget(m_charts, 1);
    auto *exports = new QHBoxLayout;
    btnExportGeoJson = new QToolButton(chartPage);
    btnExportGeoJson->setObjectName(QStringLiteral("btnExportGeoJson"));
    btnExportGeoJson->setText(tr("Export GeoJSON..."));
    btnExportCharts = new QToolButton(chartPage);
    btnExportCharts->setObjectName(QStringLiteral("btnExportCharts"));
    btnExportCharts->setText(tr("Save charts as PNG..."));
    exports->addWidget(btnExportGeoJson);
    exports->addWidget(btnExportCharts);
    exports->addStretch(1);
    chartLayout->addLayout(exports);
    tabResult->addTab(chartPage, tr("Charts"));
    connect(btnExportGeoJson, &QToolButton::clicked, this, &TExplorePanel::exportGeoJson);
    connect(btnExportCharts, &QToolButton::clicked, this, &TExplorePanel::exportCharts);
    connect(m_charts, &TExploreCharts::barClicked, this, [this](Facet facet, const QString &value) {
        explore::FindQuery query = m_explorer->query();
        if (facet == Facet::Date) {
            // A date term's bar narrows the date to the term's years.
            const auto *index = m_explorer->index();
            const auto term = index ? index->dateTerms.find(value) : std::nullopt;
            // A term that is not in the vocabulary, or has no known years, cannot become a range.
            // Its bar asks for the undated finds instead, and an earlier date range is dropped.
            if (!term || !index->termSpans[*term].known) {
                query.date.reset();
                query.undated = true;
            } else {
                query.date = explore::Range{index->termSpans[*term].lower, index->termSpans[*term].upper};
                query.undated = false;
            }
        } else {
            // The clicked value replaces the values ticked for this facet; it is not added to
            // them.
            query.valuesOf(facet) = QStringList{value};
        }
        m_explorer->setQuery(query);
    });
    splitter->addWidget(facetArea);
    splitter->addWidget(tabResult);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 1);
    setWidget(body);
}

// Makes the tick list of one facet. It stays empty here: showResult() fills it from the index and
// m_lists finds it again by facet number.
QGroupBox *TExplorePanel::makeValueFacet(Facet facet)
{
    auto *box = new QGroupBox(explore::facetCaption(facet));
    box->setObjectName(QStringLiteral("box") + explore::facetKey(facet));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(3, 3, 3, 3);
    auto *list = new QListWidget(box);
    list->setObjectName(QStringLiteral("lst") + explore::facetKey(facet));
    list->setMaximumHeight(110);
    list->setUniformItemSizes(true);
    m_lists[std::size_t(facet)] = list;
    auto *clear = new QToolButton(box);
    clear->setObjectName(QStringLiteral("btnClear") + explore::facetKey(facet));
    clear->setText(tr("Clear"));
    layout->addWidget(list);
    layout->addWidget(clear, 0, Qt::AlignRight);
    // itemChanged is sent for changes made by code as well, so itemTicked() has to check
    // m_showing.
    connect(list, &QListWidget::itemChanged, this, [this, facet](QListWidgetItem *item) { itemTicked(facet, item); });
    // Clears the query's part, not the ticks themselves; the list follows when the new result is
    // shown.
    connect(clear, &QToolButton::clicked, this, [this, facet]() {
        explore::FindQuery query = m_explorer->query();
        query.clear(facet);
        m_explorer->setQuery(query);
    });
    return box;
}

// Makes the two limits of a range facet, and for dates the box for undated finds. The controls are
// stored in m_ranges, where rangeChanged() and showQuery() read and write them; undated is set for
// the date facet only.
QGroupBox *TExplorePanel::makeRangeFacet(Facet facet)
{
    auto *box = new QGroupBox(explore::facetCaption(facet) + (facet == Facet::Date ? tr(" (years, BC negative)") : QString()));
    box->setObjectName(QStringLiteral("box") + explore::facetKey(facet));
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(3, 3, 3, 3);
    RangeControls &controls = m_ranges[rangeSlot(facet)];
    // The box's minimum lies one below this value and is shown as "any", so the lowest real limit
    // can still be entered. For weight and object count that minimum is -2.
    const int lowest = facet == Facet::Date ? kLowestYear : -1;
    const int highest = facet == Facet::Date ? kHighestYear : 100000000;
    for (QSpinBox **spin : {&controls.from, &controls.to}) {
        *spin = new QSpinBox(box);
        (*spin)->setRange(lowest - 1, highest);
        (*spin)->setSpecialValueText(tr("any"));
        (*spin)->setValue(lowest - 1);
        (*spin)->setKeyboardTracking(false);
        // Connected after the first setValue(), which therefore starts no query. With keyboard
        // tracking off, typing 1500 gives one change at the end and not one for each digit.
        connect(*spin, &QSpinBox::valueChanged, this, [this, facet]() { rangeChanged(facet); });
    }
    controls.from->setObjectName(QStringLiteral("spnFrom") + explore::facetKey(facet));
    controls.to->setObjectName(QStringLiteral("spnTo") + explore::facetKey(facet));
    layout->addWidget(new QLabel(tr("from"), box));
    layout->addWidget(controls.from, 1);
    layout->addWidget(new QLabel(tr("to"), box));
    layout->addWidget(controls.to, 1);
    if (facet == Facet::Date) {
        controls.undated = new QCheckBox(tr("no date"), box);
        controls.undated->setObjectName(QStringLiteral("chkUndated"));
        layout->addWidget(controls.undated);
        connect(controls.undated, &QCheckBox::toggled, this, [this, facet]() { rangeChanged(facet); });
    }
    auto *clear = new QToolButton(box);
    clear->setObjectName(QStringLiteral("btnClear") + explore::facetKey(facet));
    clear->setText(tr("Clear"));
    layout->addWidget(clear);
    connect(clear, &QToolButton::clicked, this, [this, facet]() {
        explore::FindQuery query = m_explorer->query();
        query.clear(facet);
        m_explorer->setQuery(query);
    });
    return box;
}

// Marks the selection change that follows a press as the user's own. The grid selects while the
// press is being handled, so gridRowsPicked() still finds m_userPicking set; the timer clears it
// on a later turn of the event loop.
bool TExplorePanel::eventFilter(QObject *watched, QEvent *event)
{
    // A press of a key or a button in the grid: the selection it makes is the user's pick.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress) {
        // One timer is enough for several presses in the same turn, so it is started only when the
        // flag was clear.
        if (!m_userPicking)
            QTimer::singleShot(0, this, [this]() { m_userPicking = false; });
        m_userPicking = true;
    }
    // The press is only observed. It goes on to the grid, which still has to act on it.
    return QDockWidget::eventFilter(watched, event);
}

// The explorer is activated when the panel is shown with an open database, so a hidden panel does
// not ask for the finds.
void TExplorePanel::showEvent(QShowEvent *event)
{
    QDockWidget::showEvent(event);
    if (m_session.database().isOpen())
        m_explorer->activate();
}

void TExplorePanel::itemTicked(Facet facet, QListWidgetItem *item)
{
    // showResult() sets check states while it fills the lists, and each of them arrives here.
    // Without this check every refill would send queries of its own.
    if (m_showing)
        return;
    explore::FindQuery query = m_explorer->query();
    QStringList &values = query.valuesOf(facet);
    // The bare value, not the shown text, which has the count behind it.
    const QString value = item->data(Qt::UserRole).toString();
    if (item->checkState() == Qt::Checked) {
        if (!values.contains(value))
            values << value;
    } else {
        values.removeAll(value);
    }
    // The lists are rebuilt when the counts arrive, never inside this handler.
    m_explorer->setQuery(query);
}

// Reads both limits and, for dates, the undated box anew, whichever of them changed, and replaces
// the facet's whole part of the query.
void TExplorePanel::rangeChanged(Facet facet)
{
    if (m_showing)
        return;
    const RangeControls &controls = m_ranges[rangeSlot(facet)];
    explore::Range range;
    // A box at its minimum shows "any" and leaves that side of the range open.
    if (controls.from->value() != controls.from->minimum())
        range.low = controls.from->value();
    if (controls.to->value() != controls.to->minimum())
        range.high = controls.to->value();
    // Limits entered the wrong way round are exchanged: from 300 to 100 is asked as 100 to 300.
    if (range.low && range.high && *range.low > *range.high)
        std::swap(range.low, range.high);
    // With both sides open there is no range at all. An empty optional says so, not a range
    // without limits.
    const std::optional<explore::Range> limit = (range.low || range.high) ? std::optional<explore::Range>(range) : std::nullopt;
    explore::FindQuery query = m_explorer->query();
    if (facet == Facet::Date) {
        query.date = limit;
        query.undated = controls.undated->isChecked();
    } else if (facet == Facet::Weight) {
        query.weight = limit;
    } else {
        query.objectCount = limit;
    }
    m_explorer->setQuery(query);
}

// Takes the typed or pasted text as the query. On an error the message is shown and the text is
// left in the field to be corrected; otherwise showQuery() writes the query back in its printed
// form.
void TExplorePanel::queryTextEntered()
{
    const QString error = m_explorer->setQueryText(edtQuery->text());
    lblQueryMessage->setText(error);
    if (!error.isEmpty())
        return;
    showQuery();
}

// Writes the explorer's query into the search field, the query text, the range controls and the
// chips. The tick lists are not touched here, as showResult() fills them along with their counts.
// It also clears the message line, so a message meant to last has to be set after it.
void TExplorePanel::showQuery()
{
    const explore::FindQuery &query = m_explorer->query();
    // Setting the range controls sends their change signals. Without the flag, rangeChanged()
    // would answer the first of them with a query read from controls that are only half updated.
    m_showing = true;
    lblQueryMessage->clear();
    // Written only when it differs: setText() moves the cursor to the end, which would disturb
    // someone typing in the middle of the text.
    if (edtSearch->text() != query.text)
        edtSearch->setText(query.text);
    // A field that has the focus and already shows this text is left alone, so its cursor and
    // selection stay.
    if (!edtQuery->hasFocus() || edtQuery->text().isEmpty() || explore::printQuery(query) != edtQuery->text())
        edtQuery->setText(explore::printQuery(query));
    for (Facet f : {Facet::Date, Facet::Weight, Facet::ObjectCount}) {
        const RangeControls &controls = m_ranges[rangeSlot(f)];
        const std::optional<explore::Range> &range = f == Facet::Date ? query.date : f == Facet::Weight ? query.weight : query.objectCount;
        // A missing range or an open side goes back to the minimum, which the box shows as "any";
        // rangeChanged() reads it the same way.
        controls.from->setValue(range && range->low ? *range->low : controls.from->minimum());
        controls.to->setValue(range && range->high ? *range->high : controls.to->minimum());
        if (controls.undated)
            controls.undated->setChecked(query.undated);
    }
    m_showing = false;
    showChips();
}

void TExplorePanel::showChips()
{
    // Every narrowing is a chip; a click removes it.
    while (m_chipsLayout->count() > 4) {
        // takeAt() hands the layout item to the caller, so it is deleted here. Its widget goes by
        // deleteLater(), because the chip may be the very one whose click led to this call.
        QLayoutItem *item = m_chipsLayout->takeAt(0);
        item->widget()->deleteLater();
        delete item;
    }
    const explore::FindQuery &query = m_explorer->query();
    int at = 0;
    // Adds one chip before the stretch, in the order of the calls. remove takes the chip's part
    // out of a query; it is applied to the query as it is at the click, so changes made since to
    // other parts are kept.
    const auto addChip = [&](const QString &key, const QString &text, std::function<void(explore::FindQuery &)> remove) {
        auto *chip = new QToolButton(pnlChips);
        chip->setObjectName(QStringLiteral("chip") + key);
        // A long part (the interventions of an area, say) is cut short; its tip tells it all.
        constexpr int kLongest = 40;
        // A text of more than 40 characters keeps its first 39 and ends in an ellipsis, 40 in all;
        // one of exactly 40 is shown whole.
        chip->setText((text.size() > kLongest ? text.left(kLongest - 1) + QChar(0x2026) : text) + QStringLiteral("  \u00D7"));
        chip->setToolTip(tr("Remove this part of the query: %1").arg(text));
        connect(chip, &QToolButton::clicked, this, [this, remove]() {
            explore::FindQuery q = m_explorer->query();
            remove(q);
            m_explorer->setQuery(q);
        });
        m_chipsLayout->insertWidget(at++, chip);
    };
    for (int f = 0; f < explore::kFacets; ++f) {
        if (!query.narrows(Facet(f)))
            continue;
        // A query holding this one part, so that printQuery() writes the chip's text in the same
        // form as the query field.
        explore::FindQuery alone;
        if (explore::isValueFacet(Facet(f)))
            alone.valuesOf(Facet(f)) = query.valuesOf(Facet(f));
        else if (Facet(f) == Facet::Date) {
            alone.date = query.date;
            alone.undated = query.undated;
        } else if (Facet(f) == Facet::Weight)
            alone.weight = query.weight;
        else
            alone.objectCount = query.objectCount;
        addChip(explore::facetKey(Facet(f)), explore::printQuery(alone), [f](explore::FindQuery &q) { q.clear(Facet(f)); });
    }
    // Interventions and features are no facets with a box of their own, so they get their chips
    // here.
    if (!query.interventions.isEmpty()) {
        explore::FindQuery alone;
        alone.interventions = query.interventions;
        addChip(QStringLiteral("intervention"), explore::printQuery(alone), [](explore::FindQuery &q) { q.interventions.clear(); });
    }
    if (!query.features.isEmpty()) {
        explore::FindQuery alone;
        alone.features = query.features;
        addChip(QStringLiteral("feature"), explore::printQuery(alone), [](explore::FindQuery &q) { q.features.clear(); });
    }
    // Decided by the words, not the raw text: a search field holding only blanks makes no chip.
    if (!query.words().isEmpty())
        addChip(QStringLiteral("text"), tr("text=%1").arg(query.text.simplified()), [](explore::FindQuery &q) { q.text.clear(); });
    btnClearAll->setEnabled(!query.isEmpty());
}

// Refills the facet lists and counts at once and leaves the charts and the grid to later turns of
// the event loop. It also runs without an index, before the finds are read; the lists are then
// empty and the count line says whether reading is under way.
void TExplorePanel::showResult()
{
    const explore::FindIndex *index = m_explorer->index();
    const explore::SearchResult &result = m_explorer->result();
    const explore::FindQuery &query = m_explorer->query();
    m_showing = true;
    // Without an index no facet can be ruled out, so all the boxes are shown.
    for (int f = 0; f < explore::kFacets; ++f)
        m_boxes[std::size_t(f)]->setVisible(!index || index->offers(Facet(f)));
    // The value facets are taken to be the first kValueFacets numbers of Facet.
    for (int f = 0; f < explore::kValueFacets; ++f) {
        QListWidget *list = m_lists[std::size_t(f)];
        list->clear();
        if (!index)
            continue;
        // A copy from which add() strikes each value it shows. What is left after the loop over
        // the counted values is ticked but has no finds.
        QStringList ticked = query.values[std::size_t(f)];
        const auto add = [&](const QString &value, std::uint32_t count) {
            auto *item = new QListWidgetItem(itemText(value, count), list);
            item->setData(Qt::UserRole, value);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            item->setCheckState(ticked.contains(value) ? Qt::Checked : Qt::Unchecked);
            ticked.removeAll(value);
        };
        for (const explore::FacetValue &v : explore::facetValues(*index, result, Facet(f)))
            add(v.value, v.count);
        // A ticked value no find has now stays, so that it can be unticked.
        for (const QString &value : QStringList(ticked))
            add(value, 0);
    }
    // Cleared before showQuery() below, which sets and clears the same flag; it is a plain flag
    // and does not count nested uses.
    m_showing = false;
    if (index) {
        lblCount->setText(tr("%1 of %2 finds").arg(result.rows.size()).arg(index->size()));
        QStringList unplaced;
        // Says why the map can show fewer finds than the count does. Finds without a date are
        // mentioned only when the dataset has a date vocabulary to look them up in.
        if (result.unplaced() > 0)
            unplaced << tr("%1 could not be placed on the map (%2 in no context, %3 in an intervention without a shape)")
                            .arg(result.unplaced()).arg(result.noContext).arg(result.noShape);
        if (result.undated > 0 && index->hasDateVocabulary)
            unplaced << tr("%1 have no date in the vocabulary").arg(result.undated);
        lblUnplaced->setText(unplaced.join(QStringLiteral("; ")));
    } else {
        lblCount->setText(m_explorer->isLoading() ? tr("Reading the finds...") : tr("No finds to explore"));
        lblUnplaced->clear();
    }
    showQuery();
    updateDistribution();
    // The charts and the grid on the next turns of the event loop, each a piece of its own,
    // unless a newer result came meanwhile.
    const std::uint64_t generation = m_explorer->resultGeneration();
    QTimer::singleShot(0, this, [this, generation]() {
        if (generation == m_explorer->resultGeneration())
            m_charts->show(m_explorer->index(), m_explorer->result(), m_explorer->profile());
    });
    QTimer::singleShot(0, this, [this, generation]() {
        if (generation == m_explorer->resultGeneration())
            applyToGrid();
    });
}

// Cuts the grid down to the query's finds. The first call binds the grid to a view on the module's
// finds, or waits for them to load and is called again. After that each result is applied as a
// mask when a fitting one is there, and otherwise by object numbers.
void TExplorePanel::applyToGrid()
{
    // The grid moves its own cursor while it takes the rows: no pick of the user's.
    const QScopedValueRollback<bool> applying(m_applyingGrid, true);
    if (!m_explorer->index() || !m_session.database().isOpen())
        return;
    if (!m_gridRows) {
        try {
            // The module's finds, as the finds browser shows them (its fields, labels and
            // widths): the grid shows a view of its own on their values, not a copy, made once
            // every row is in, never by waiting for them here.
            data::Recordset &all = m_module.openAllFinds(true);
            // While the rows are still arriving, one connection waits for them; m_gridWaiting
            // keeps further results from adding more. The call made on loading reads the
            // explorer's state at that time, so results that came meanwhile are not lost.
            if (all.isLoading()) {
                if (!m_gridWaiting) {
                    m_gridWaiting = true;
                    connect(&all, &data::Recordset::loaded, this, [this]() {
                        m_gridWaiting = false;
                        applyToGrid();
                    }, Qt::SingleShotConnection);
                }
                return;
            }
            // Kept in m_gridRows, so this block is passed over until datasetClosing() drops the
            // view.
            m_gridRows = all.view();
            m_grid->setDataSource(*m_gridRows);
            // The rows picked there, by mouse or keys, are marked (the grid's model, and with
            // it its selection, is made when it binds the rows).
            if (auto *table = m_grid->findChild<QTableView *>(QStringLiteral("dbgMain")); table && table->selectionModel()) {
                // This block runs again after datasetClosing(). The unique connection keeps
                // gridRowsPicked() from being called twice for one selection, and installing the
                // same event filter again does not double it either.
                connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TExplorePanel::gridRowsPicked,
                        Qt::UniqueConnection);
                // Key presses arrive at the table and mouse presses at its viewport, so both are
                // watched.
                table->installEventFilter(this);
                table->viewport()->installEventFilter(this);
            }
        } catch (...) {
            lblQueryMessage->setText(errorMessage(std::current_exception()));
            return;
        }
    }
    data::Recordset &rows = *m_gridRows;
    const int field = rows.fieldIndex(QStringLiteral("Object Number"));
    if (field < 0)
        return;
    // An empty query keeps every find, so a subset left by an earlier query is lifted and nothing
    // is looked up.
    if (m_explorer->query().isEmpty()) {
        if (rows.hasKeySubset())
            rows.setKeySubset(field, std::nullopt);
        return;
    }
    // The rows to keep come flagged from the recount once it knows the grid's rows.
    if (const auto mask = m_explorer->gridMask(); mask && mask->size() == std::size_t(rows.totalRecordCount())) {
        rows.setRowMask(mask);
        return;
    }
    // The slower way, used until a fitting mask exists: rows are matched by object number. The
    // grid's own numbers, in the order of arrival, are then given to the explorer once, from which
    // later recounts can make the mask.
    rows.setKeySubset(field, m_explorer->resultNumbers());
    if (!m_explorer->hasGridNumbers())
        m_explorer->setGridNumbers(std::make_shared<const std::vector<qint64>>(rows.arrivalIntegers(field, -1)));
}

// Carries the grid's selection over to the charts and the map. The picked rows are read as object
// numbers and matched against the result's rows, because the grid can be sorted in another order
// than the index.
void TExplorePanel::gridRowsPicked()
{
    // Only what the user picks: the grid also moves its cursor as rows arrive or reorder.
    if (m_applyingGrid || !m_userPicking)
        return;
    const explore::FindIndex *index = m_explorer->index();
    auto *table = m_grid->findChild<QTableView *>(QStringLiteral("dbgMain"));
    if (!index || !table || !table->selectionModel() || !m_gridRows)
        return;
    data::Recordset &rows = *m_gridRows;
    const int field = rows.fieldIndex(QStringLiteral("Object Number"));
    if (field < 0)
        return;
    // By the selection's ranges: a whole grid picked is one range, not a cell each.
    QSet<qint64> picked;
    for (const QItemSelectionRange &range : table->selectionModel()->selection()) {
        // Bounded by recordCount() as well, since a range can reach past the rows the view has
        // now.
        for (int row = range.top(); row <= range.bottom() && row < rows.recordCount(); ++row)
            picked.insert(rows.value(row, field).toLongLong());
    }
    std::vector<std::uint32_t> marked;
    std::vector<std::int64_t> interventions;
    // Goes through the result, not the picks, so a picked find outside the result is neither
    // marked nor highlighted. Finds that are not placed are marked in the charts but give the map
    // no intervention.
    for (std::uint32_t row : m_explorer->result().rows) {
        if (picked.contains(index->objectNumber[row])) {
            marked.push_back(row);
            if (index->placement[row] == explore::Placement::Placed)
                interventions.push_back(index->intervention[row]);
        }
    }
    // An empty selection also comes this far; it removes the marks and, below, the highlight.
    m_charts->mark(marked);
    const gis::GisMapLock locked(m_session.map());
    m_module.ClearHighlight();
    if (!interventions.empty())
        m_module.HighlightShapes(gis::queryIn(QStringLiteral("Context_ID"), interventions), layernames::BaseMapping, false);
}

// One group per dataset name, so datasets of the same name share their kept queries.
QString TExplorePanel::settingsGroup() const
{
    return QStringLiteral("ExploreQueries/") + m_session.name();
}

// Fills the list from the settings file. Item 0 is a caption without a query; each later item
// shows the name and carries the query's text as its data.
void TExplorePanel::fillKeptQueries()
{
    cboKept->clear();
    cboKept->addItem(tr("Kept queries"));
    QSettings settings(platform::ProgramSettingsFile(), QSettings::IniFormat);
    settings.beginGroup(settingsGroup());
    for (const QString &name : settings.childKeys())
        cboKept->addItem(name, settings.value(name).toString());
}

void TExplorePanel::keepQuery()
{
    // An empty query is recognised by its empty printed text.
    const QString text = explore::printQuery(m_explorer->query());
    if (text.isEmpty()) {
        lblQueryMessage->setText(tr("There is nothing to keep: the query narrows nothing."));
        return;
    }
    QString name;
    if (m_chooseName)
        name = m_chooseName(text);
    else
        name = QInputDialog::getText(this, tr("Keep the query"), tr("Name:"), QLineEdit::Normal, text);
    // A slash in a settings key opens a subgroup, and childKeys() would then not list the query.
    // "pins/brooches" is therefore kept as "pins-brooches". A name already in use gets the new
    // query.
    name = name.trimmed().replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('\\'), QLatin1Char('-'));
    // Also the way out when the dialog is cancelled, as it then gives no name.
    if (name.isEmpty())
        return;
    QSettings settings(platform::ProgramSettingsFile(), QSettings::IniFormat);
    settings.beginGroup(settingsGroup());
    settings.setValue(name, text);
    settings.endGroup();
    // setValue() alone may stay in memory. The status tells whether the file could be written only
    // after sync().
    settings.sync();
    if (settings.status() != QSettings::NoError)
        lblQueryMessage->setText(tr("The query could not be kept: the settings file cannot be written."));
    fillKeptQueries();
}

// Puts the kept text in the query field and takes it in as if it had been typed, so text that no
// longer parses is reported like any other. Index 0 is the caption and asks for nothing.
void TExplorePanel::useKeptQuery(int index)
{
    if (index <= 0)
        return;
    edtQuery->setText(cboKept->itemData(index).toString());
    queryTextEntered();
    // Back to the caption, so the same query can be chosen again. activated is sent for the user's
    // choices only, so this does not call the method once more.
    cboKept->setCurrentIndex(0);
}

// Writes the finds as points or the interventions with their counts, according to the filter
// chosen. Both work on the explorer's result at that moment, and a failure is shown in the message
// line.
void TExplorePanel::exportGeoJson()
{
    const explore::FindIndex *index = m_explorer->index();
    if (!index)
        return;
    const QString filter = tr("Finds as points (*.geojson);;Interventions with their counts (*.geojson)");
    QString path;
    QString chosenFilter;
    if (m_chooseFile) {
        path = m_chooseFile(tr("Export the finds as GeoJSON"), filter);
        // A replaced chooser returns no filter, so the file name decides: one containing
        // "interventions" exports interventions, others points.
        chosenFilter = path.contains(QLatin1String("interventions"), Qt::CaseInsensitive) ? tr("Interventions") : QString();
    } else {
        path = QFileDialog::getSaveFileName(this, tr("Export the finds as GeoJSON"), QString(), filter, &chosenFilter);
    }
    if (path.isEmpty())
        return;
    // A name without an extension gets one, "finds" becoming "finds.geojson"; "finds.json" is left
    // as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".geojson");
    try {
        // Compares the beginning of the translated filter, so a translation of the filter's second
        // part must begin with the translation of "Interventions".
        if (chosenFilter.startsWith(tr("Interventions"))) {
            const int n = explore::writeInterventionsGeoJson(m_session.map(), m_explorer->result(), path);
            lblQueryMessage->setText(tr("%1 interventions written to %2").arg(n).arg(path));
        } else {
            const int n = explore::writeFindPointsGeoJson(*index, m_explorer->result(), path);
            lblQueryMessage->setText(tr("%1 finds with coordinates written to %2").arg(n).arg(path));
        }
    } catch (...) {
        lblQueryMessage->setText(errorMessage(std::current_exception()));
    }
}

void TExplorePanel::exportCharts()
{
    QString path = m_chooseFile ? m_chooseFile(tr("Save the charts as PNG"), tr("PNG pictures (*.png)"))
                                : QFileDialog::getSaveFileName(this, tr("Save the charts as PNG"), QString(), tr("PNG pictures (*.png)"));
    if (path.isEmpty())
        return;
    // One picture per chart: NAME-facet.png and NAME-profile.png.
    const QFileInfo file(path);
    // completeBaseName() drops the last extension only: "site.v2.png" gives "site.v2-facet.png"
    // and "site.v2-profile.png".
    const QString stem = file.absolutePath() + QLatin1Char('/') + file.completeBaseName();
    const QString bars = stem + QStringLiteral("-facet.png");
    const QString profile = stem + QStringLiteral("-profile.png");
    // The second picture is tried only after the first was written; if the second fails, the first
    // stays on disk.
    if (!TExploreCharts::savePng(m_charts->barView(), bars) || !TExploreCharts::savePng(m_charts->profileView(), profile)) {
        lblQueryMessage->setText(tr("The charts could not be written to %1").arg(file.absolutePath()));
        return;
    }
    lblQueryMessage->setText(tr("The charts were written to %1 and %2").arg(bars, profile));
}

// Gives up what belongs to the closing dataset. Unchecking the button also takes the area tool off
// the map, and without m_gridRows the next applyToGrid() asks the module for its finds again.
void TExplorePanel::datasetClosing()
{
    m_gridWaiting = false;
    btnSelectArea->setChecked(false);
    m_gridRows.reset();
}

// Connects the panel to the map. To be called once: a second call would make another tool and
// connect the signals again. The viewer becomes the tool's parent and deletes it.
void TExplorePanel::setViewer(gis::GisViewerWnd *viewer)
{
    m_viewer = viewer;
    m_areaTool = new TAreaSelectTool(*viewer);
    m_areaTool->setParent(viewer);
    updateAreaTool();
    connect(m_areaTool, &TAreaSelectTool::areaSelected, this, &TExplorePanel::areaSelected);
    connect(&viewer->selectTool(), &gis::GisSelectTool::shapeSelected, this, &TExplorePanel::featureClicked);
    // Releasing the button clears the viewer's tool only if it is still this one; a tool that has
    // taken its place is left in use.
    connect(btnSelectArea, &QToolButton::toggled, this, [this](bool on) {
        if (on)
            m_viewer->setTool(m_areaTool);
        else if (m_viewer->tool() == m_areaTool)
            m_viewer->setTool(nullptr);
    });
}

// Narrows the query to the numbers of the shapes in the rectangle. They replace the interventions
// (or features) asked for before, while the other parts of the query stay.
void TExplorePanel::areaSelected(const gis::GisExtent &extent)
{
    // The interventions drawn there; without the base mapping, the features.
    const gis::GisMap &map = m_session.map();
    QList<qint64> numbers;
    bool interventions = true;
    // The first layer that exists and has its field decides, even if nothing lies in the area;
    // features are used only when the base mapping cannot be.
    for (const auto &[layerName, field] : {std::pair{layernames::BaseMapping, QStringLiteral("Context_ID")},
                                          std::pair{layernames::Features, QStringLiteral("Feature")}}) {
        const auto *layer = dynamic_cast<const gis::GisLayerVector *>(map.find(layerName));
        const int id = layer ? layer->attributes().fieldIndex(field) : -1;
        if (id < 0) {
            interventions = false;
            continue;
        }
        std::vector<std::uint32_t> shapes;
        layer->shapesIn(extent, shapes);
        for (std::uint32_t s : shapes) {
            // Several shapes can share a number and some have none: shapes with 12, 12 and 0 give
            // the single number 12.
            const auto number = SelectionModel::numberOf(layer->attributes().text(s, id));
            if (number && *number != 0 && !numbers.contains(*number))
                numbers << *number;
        }
        break;
    }
    if (numbers.isEmpty()) {
        lblQueryMessage->setText(tr("No intervention lies there: the query stays as it was."));
        return;
    }
    explore::FindQuery query = m_explorer->query();
    (interventions ? query.interventions : query.features) = numbers;
    m_explorer->setQuery(query);
}

void TExplorePanel::updateDistribution()
{
    // The session's selection is the query's only once its count is in.
    btnDistribution->setEnabled(m_explorer->index() && !m_explorer->isCounting() && m_session.modalState().allowsCommands());
}

// Unchecks before disabling. Unchecking runs the handler set in setViewer(), which takes the area
// tool off the viewer if it is still there.
void TExplorePanel::updateAreaTool()
{
    const bool allowed = m_viewer && m_session.modalState().allowsCommands();
    // A modal tool took the map: the area tool gives way (it is no longer the viewer's tool).
    if (!allowed && btnSelectArea->isChecked())
        btnSelectArea->setChecked(false);
    btnSelectArea->setEnabled(allowed);
}

void TExplorePanel::requestDistribution()
{
    // Checked again here, as the method does not rely on the button's state.
    if (!m_explorer->index() || m_explorer->isCounting())
        return;
    const explore::FindQuery &query = m_explorer->query();
    // An empty query is let through even without rows and is sent as an empty text; only a query
    // that narrows to nothing is refused with a message.
    if (!query.isEmpty() && m_explorer->result().rows.empty()) {
        lblQueryMessage->setText(tr("No find matches the query: there is nothing to map."));
        return;
    }
    Q_EMIT distributionRequested(query.isEmpty() ? QString() : explore::printQuery(query));
}

// Called for each shape the select tool reports, and acts only on Ctrl+click once the finds are
// read.
void TExplorePanel::featureClicked(const gis::GisLayerVector &layer, std::uint32_t shape, Qt::KeyboardModifiers modifiers)
{
    // Ctrl+click on a feature adds its finds to the query's features, or takes them out again.
    if (!modifiers.testFlag(Qt::ControlModifier) || !m_explorer->index())
        return;
    const int field = layer.attributes().fieldIndex(QStringLiteral("Feature"));
    // A layer without a Feature field, a text that is no number and the number 0 are all treated
    // as no feature.
    const auto number = field >= 0 ? SelectionModel::numberOf(layer.attributes().text(shape, field)) : std::nullopt;
    if (!number || *number == 0) {
        lblQueryMessage->setText(tr("The feature clicked has no feature number: the query stays as it was."));
        return;
    }
    explore::FindQuery query = m_explorer->query();
    // removeOne() tells whether the number was there. A first Ctrl+click on feature 42 adds it, a
    // second takes it out again.
    if (!query.features.removeOne(*number))
        query.features << *number;
    m_explorer->setQuery(query);
    // The click can come while the panel is hidden; it is shown so that the changed query can be
    // seen.
    if (!isVisible())
        show();
}
