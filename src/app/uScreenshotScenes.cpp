/*
 * Holds a table of named scenes that put the main window into a given state and take a picture of
 * it or of a window it opened. A scene's first function drives the program through its own
 * commands and widgets and returns false when something it needs is missing; its second grabs the
 * image, so it relies on the first having run. The two share no variables: the second looks the
 * window up again and, where that window may have gone, falls back to the main window. Modal
 * windows are opened from the event loop, so that preparing a scene does not block.
 */
#include "uScreenshotScenes.h"

#include "uTrenchmap.h"
#include "distributionview/uDistributionMaps.h"
#include "ufrmAbout.h"
#include "common/EventWait.h"
#include "enginewidgets/GisViewerWnd.h"
#include "legend/uLegendTreeModel.h"
#include "legend/uThematicDisplay.h"
#include "projects/DatasetSession.h"
#include "projects/uOpenProjectSequence.h"
#include "opening/ufrmOpenProject.h"
#include "data/uAttributeDatabase.h"
#include "data/uRecordset.h"
#include "enginewidgets/GisControlLegend.h"
#include "records/uDBText.h"
#include "records/uFeatureRecordWindows.h"
#include "records/uImageWindows.h"
#include "records/uImages.h"
#include "records/uRecordActions.h"
#include "records/ufrmDBbase.h"
#include "records/ufrmImageWrapper.h"
#include "records/ufrmLocate.h"
#include "records/uDatasetCheckCommand.h"
#include "records/ufrmCheckDataset.h"
#include "records/uExplorePanel.h"
#include "records/uFindExplorer.h"
#include "tools/uDistance.h"
#include "tools/uToolActions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <algorithm>

namespace {

// grab() renders the widget and its children without the window frame. Other top-level windows
// lying over it are not in the picture, which is why windowWith() paints them in.
QImage grabbed(QWidget &widget)
{
    return widget.grab().toImage();
}

/// The main window with `other` (a window of its own) drawn over it where it stands.
QImage windowWith(TfrmMainForm &window, QWidget &other)
{
    QImage picture = grabbed(window);
    QPainter painter(&picture);
    // The offset is taken between the two frames: a main window at (100, 100) and another at (140,
    // 390) give (40, 290). The picture keeps the main window's size, so parts of the other window
    // beyond it are cut off.
    const QPoint place = other.frameGeometry().topLeft() - window.frameGeometry().topLeft();
    painter.drawImage(place, grabbed(other));
    return picture;
}

/// The index of the category tree's node with caption `caption`; invalid when none.
QModelIndex findCaption(const QAbstractItemModel &model, const QString &caption, const QModelIndex &parent = {})
{
    // Depth first: a node is compared before its children, and its whole branch is searched before
    // the next sibling. With duplicate captions the first in that order wins, so pass a parent to
    // search one branch.
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (index.data().toString() == caption)
            return index;
        const QModelIndex below = findCaption(model, caption, index);
        if (below.isValid())
            return below;
    }
    return {};
}

/// The Open Project dialog the scene shows (one at a time).
QPointer<TOpenProjectDialog> &openProjectDialog()
{
    // The dialog deletes itself when closed; the QPointer then reads null and the scene's picture
    // falls back to the main window.
    static QPointer<TOpenProjectDialog> dialog;
    return dialog;
}

QWidget *locateWindow(TfrmMainForm &window)
{
    return window.recordActions().locateWindow();
}

/// Runs the events until `done` holds or `milliseconds` have passed; returns `done()`.
bool waitFor(const std::function<bool()> &done, int milliseconds = 10000)
{
    return concurrency::waitUntil(done, milliseconds);
}

/// The main window's command named `name` (its object name); null when none is.
QAction *command(TfrmMainForm &window, const QString &name)
{
    for (QAction *action : window.ActionList1()) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

/// Makes layer `name` the current layer as a click on it in the layer legend does.
void clickLayer(TfrmMainForm &window, const QString &name)
{
    // Selecting in code is followed by the signal a click would send, so that whatever listens for
    // clicks runs too. The selection comes first, so listeners already find the layer current.
    window.GIS_Legend->setSelectedLayer(name);
    Q_EMIT window.GIS_Legend->layerClicked(name);
}

/// Triggers `action`, which opens a modal window, once the scene is set: the picture is taken
/// while the window waits for the user (see modalPicture()).
void openModal(QAction *action)
{
    // A zero timer runs the trigger once control is back in the event loop. Triggering directly
    // would keep the scene's preparation inside the modal window's own loop until that window
    // closed. With the action as context, the call is dropped if the action is destroyed first.
    QTimer::singleShot(0, action, &QAction::trigger);
}

/// The modal window open now (the main window when none is).
QImage modalPicture(TfrmMainForm &window)
{
    // Taken at the moment of the call, so the event loop must have run since openModal() for the
    // modal window to be found.
    QWidget *modal = QApplication::activeModalWidget();
    return grabbed(modal ? *modal : static_cast<QWidget &>(window));
}

/// The first feature listed by `filter` (a condition on Features) with the most dated finds,
/// as its dating chart draws them; 0 when none has any.
int featureWithMostDatedFinds(TfrmMainForm &window, const QString &filter)
{
    // The inner joins lead from feature to groups, contexts, finds and their permitted dates, so a
    // feature without a dated find gives no row. The count covers the joined rows of all its
    // groups. The first row is the answer: if features 5 and 8 both count 7, the order by number
    // picks 5. The filter is put into the SQL as text, so it has to be a complete condition; "1 =
    // 1" restricts nothing.
    data::DataQuery query(window.session().database());
    query.setSql(QStringLiteral(
                     "SELECT Features.Feature, Count(PermittedDating.[Lower Date Value]) AS Dated "
                     "FROM ((((Features INNER JOIN StratigraphicGroups ON Features.Feature = StratigraphicGroups.Feature) "
                     "INNER JOIN ContextData ON StratigraphicGroups.[SG Number] = ContextData.[SG Number]) "
                     "INNER JOIN FindsSummaries ON ContextData.[Context Number] = FindsSummaries.Deposit) "
                     "INNER JOIN PermittedDating ON FindsSummaries.TypeDate = PermittedDating.[Specific Date]) "
                     "WHERE StratigraphicGroups.SGRank <> -1 AND PermittedDating.[Upper Date Value] Is Not Null AND %1 "
                     "GROUP BY Features.Feature ORDER BY Count(PermittedDating.[Lower Date Value]) DESC, Features.Feature")
                     .arg(filter));
    try {
        // An empty result and a failed query both end as 0, which callers treat as no feature
        // found.
        data::Recordset &rows = query.open();
        return rows.isEof() ? 0 : rows.fieldValue(0).toInt();
    } catch (const std::exception &) {
        return 0;
    }
}

/// The record window of `feature` opened as a select click on the map opens it, at `size`,
/// showing tab `tab`; null when it cannot be opened.
TfrmDBText *openRecord(TfrmMainForm &window, int feature, int tab, QSize size)
{
    // This catches the 0 of featureWithMostDatedFinds(), so callers can pass its result on
    // unchecked.
    if (feature <= 0)
        return nullptr;
    window.featureRecords().ShowFeatureRecord(QString::number(feature));
    const QList<TfrmDBText *> open = window.featureRecords().windows();
    if (open.isEmpty())
        return nullptr;
    // The last window of the list is taken as the one just opened; lastRecord() relies on the same
    // order when the picture is taken.
    TfrmDBText *record = open.back();
    record->resize(size);
    // A missing tab control does not fail the scene; the window then stays on the tab it opened
    // with. The scenes use 0 for the narrative, 1 for the finds and 2 for the dating chart.
    if (auto *tabs = record->findChild<QTabWidget *>(QStringLiteral("PageControl1")))
        tabs->setCurrentIndex(tab);
    return record;
}

TfrmDBText *lastRecord(TfrmMainForm &window)
{
    const QList<TfrmDBText *> open = window.featureRecords().windows();
    return open.isEmpty() ? nullptr : open.back();
}

/// The image window that the record window of the feature with the most dated finds among
/// those with images of `kind` opens from its Images menu; null when none can be opened.
bool openImages(TfrmMainForm &window, const QString &kind)
{
    // A kind other than "Photos" is treated as sections, here and where the command is chosen
    // below.
    const QString flag = kind == QLatin1String("Photos") ? QStringLiteral("Features.HasPhotos = True")
                                                         : QStringLiteral("Features.HasSections = True");
    int feature = featureWithMostDatedFinds(window, flag);
    // With no dated finds among the features that have such images, the first feature with images
    // in number order will do.
    if (feature <= 0) {
        data::DataQuery any(window.session().database());
        any.setSql(QStringLiteral("SELECT Feature FROM Features WHERE %1 ORDER BY Feature").arg(flag));
        try {
            data::Recordset &rows = any.open();
            feature = rows.isEof() ? 0 : rows.fieldValue(0).toInt();
        } catch (const std::exception &) {
            feature = 0;
        }
    }
    TfrmDBText *record = openRecord(window, feature, 0, QSize(411, 440));
    if (!record)
        return false;
    QAction *images = kind == QLatin1String("Photos") ? record->aPhotos : record->aSections;
    // Triggering a disabled action does nothing in Qt, so without this test the scene could go on
    // with an image window opened earlier.
    if (!images->isEnabled())
        return false;
    images->trigger();
    // The record window was needed for its menu command alone. Success is judged by the list of
    // image windows, not by the record.
    record->close();
    return !window.imageWindows().windows().isEmpty();
}

/// The newest image window once its thumbnails are made, the pointer over its first thumbnail
/// so that the information strip shows it.
QImage imagesPicture(TfrmMainForm &window)
{
    const QList<TfrmImageWrapper *> open = window.imageWindows().windows();
    if (open.isEmpty())
        return grabbed(window);
    TfrmImageWrapper *images = open.back();
    // The wait ends after ten seconds at the latest, and the picture is then taken with whatever
    // has been loaded.
    waitFor([images]() { return images->isLoaded(); });
    // With no entries there is no first thumbnail to point at, and the window is grabbed as it is.
    if (images->view()->entryCount() > 0) {
        QWidget *thumbnail = images->view()->thumbnailControl(0);
        const QPointF at = QPointF(thumbnail->rect().center());
        // A move with no button held, sent straight to the thumbnail, so the real pointer stays
        // where it is. The queued events are run afterwards so that updates it sets off are done
        // before the grab.
        QMouseEvent move(QEvent::MouseMove, at, thumbnail->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(thumbnail, &move);
        concurrency::runQueuedEvents();
    }
    return grabbed(*images);
}

/// A left click on the map at `fraction` of its width and height.
void clickMap(TfrmMainForm &window, QPointF fraction)
{
    QWidget *map = window.GIS;
    // Fractions keep the click on the same relative spot at different map sizes: (0.5, 0.25) on a
    // map of 800 by 600 is the point (400, 150).
    const QPointF at(map->width() * fraction.x(), map->height() * fraction.y());
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // As in a real click, the left button counts as held during the press and no longer during
        // the release, while both events name it as the button that changed.
        QMouseEvent event(type, at, map->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(map, &event);
    }
    concurrency::runQueuedEvents();
}

} // namespace

const std::vector<TScreenshotScene> &ScreenshotScenes()
{
    // Built at the first call and kept until the program ends, so pointers to its rows stay valid.
    // The functions capture nothing from outside; what they need comes from the window passed in.
    // FindScreenshotScene() looks rows up by their first string, so names have to be unique.
    static const std::vector<TScreenshotScene> scenes = {
        {"main-window", "the main window as the dataset opened", [](TfrmMainForm &) { return true; },
         [](TfrmMainForm &window) { return grabbed(window); }},
        {"map", "the map alone", [](TfrmMainForm &) { return true; },
         [](TfrmMainForm &window) { return grabbed(*window.GIS); }},
        {"categories", "three landscapes of the category tree shown on the map, zoomed in",
         [](TfrmMainForm &window) {
             const QAbstractItemModel &model = window.treeModel();
             const QModelIndex landscapes = findCaption(model, QStringLiteral("Landscapes"));
             if (!landscapes.isValid() || model.rowCount(landscapes) == 0)
                 return false;
             window.VST1->expand(landscapes);
             // The three landscapes most of the site's features lie in, as three clicks.
             for (const char *caption : {"Peat fen", "Fen edge", "Gravel terrace"}) {
                 // The search starts below the Landscapes node, so the same caption elsewhere in
                 // the tree is not picked. One missing landscape fails the scene, even if earlier
                 // ones have been clicked.
                 const QModelIndex landscape = findCaption(model, QString::fromLatin1(caption), landscapes);
                 if (!landscape.isValid())
                     return false;
                 window.thematicDisplay().VST1Click(landscape);
             }
             // Zoomed in (as a turn of the wheel would), where the features are large enough to
             // show their colours.
             window.GIS->zoomBy(2.0, QPointF(window.GIS->width() * 0.5, window.GIS->height() * 0.5));
             window.GIS_Legend->expandAll();
             return true;
         },
         [](TfrmMainForm &window) { return grabbed(window); }},
        {"labels", "the interventions labelled",
         [](TfrmMainForm &window) {
             const int interventions = window.cboCaptions->findText(QStringLiteral("Label Interventions"));
             if (interventions < 0)
                 return false;
             // As the user's choice from the list.
             window.cboCaptions->setCurrentIndex(interventions);
             // Qt sends activated() for a choice by the user and not for setCurrentIndex(), so it
             // is sent by hand.
             Q_EMIT window.cboCaptions->activated(interventions);
             return true;
         },
         [](TfrmMainForm &window) { return grabbed(*window.GIS); }},
        {"locate", "the locate window having located a photographed ditch",
         [](TfrmMainForm &window) {
             window.recordActions().aMapLocate->trigger();
             QWidget *locate = locateWindow(window);
             if (!locate)
                 return false;
             // Over the category tree, clear of the map.
             locate->move(window.geometry().topLeft() + QPoint(40, 290));
             // The widgets are found by object name. Renaming one in the locate window makes this
             // scene return false, with no error when building.
             auto *number = locate->findChild<QLineEdit *>(QStringLiteral("txtSearchTerm"));
             auto *search = locate->findChild<QPushButton *>(QStringLiteral("cmdSearch"));
             auto *results = locate->findChild<QListWidget *>(QStringLiteral("lstResults"));
             auto *ok = locate->findChild<QPushButton *>(QStringLiteral("cmdOk"));
             if (!number || !search || !results || !ok)
                 return false;
             // A ditch, which shows with the ground round it (a posthole would fill the map).
             const int feature = featureWithMostDatedFinds(window, QStringLiteral("Features.HasPhotos = True"));
             // Without a photographed feature that has dated finds, number 1 is tried, and the
             // scene fails below if the search lists nothing.
             number->setText(QString::number(feature > 0 ? feature : 1));
             // click() runs the connected slots before it returns, so the results can be counted
             // on the next line.
             search->click();
             if (results->count() == 0)
                 return false;
             results->setCurrentRow(0);
             if (ok->isEnabled())
                 ok->click();
             // Locating may close the window; open it again to show it beside the result.
             if (!locateWindow(window))
                 window.recordActions().aMapLocate->trigger();
             return true;
         },
         [](TfrmMainForm &window) {
             // Drawn over the main window, so that the picture shows the map and the search
             // together.
             QWidget *locate = locateWindow(window);
             return locate ? windowWith(window, *locate) : grabbed(window);
         }},
        {"explore", "the Explore panel with the pottery of the fen edge, its interventions shaded on the map",
         [](TfrmMainForm &window) {
             window.recordActions().aExplore->trigger();
             TExplorePanel &panel = window.explorePanel();
             // The first wait is for the index the query needs, and a null index ends the scene.
             // The second, after the query is sent, is for its results, so that the picture is not
             // taken too early.
             panel.explorer().wait();
             if (!panel.explorer().index())
                 return false;
             auto *query = panel.findChild<QLineEdit *>(QStringLiteral("edtQuery"));
             if (!query)
                 return false;
             query->setText(QStringLiteral("Material=Pottery; landscape=Fen edge"));
             // setText() does not send returnPressed(), so the Enter key's signal is sent here to
             // start the query.
             Q_EMIT query->returnPressed();
             panel.explorer().wait();
             return true;
         },
         [](TfrmMainForm &window) { return grabbed(window); }},
        {"open-project", "the Open Project dialog listing the other installed datasets",
         [](TfrmMainForm &window) {
             QStringList names, descriptions;
             // Both lists are empty until this object is constructed with them; the names are
             // tested straight after, and the dialog takes both.
             const TOpenProjectSequence registry(names, window.session().name(), {}, descriptions);
             if (names.isEmpty())
                 return false;
             auto *dialog = new TOpenProjectDialog(&window, names, descriptions);
             dialog->setAttribute(Qt::WA_DeleteOnClose);
             // show() returns at once, where exec() would hold the scene here until the dialog was
             // closed.
             dialog->show();
             openProjectDialog() = dialog;
             return true;
         },
         [](TfrmMainForm &window) {
             return openProjectDialog() ? grabbed(*openProjectDialog()) : grabbed(window);
         }},
        {"feature-record", "the record window of a photographed feature with dated finds, on its narrative",
         [](TfrmMainForm &window) {
             return openRecord(window, featureWithMostDatedFinds(window, QStringLiteral("Features.HasPhotos = True")), 0,
                               QSize(520, 480)) != nullptr;
         },
         [](TfrmMainForm &window) {
             TfrmDBText *record = lastRecord(window);
             return record ? grabbed(*record) : grabbed(window);
         }},
        {"feature-finds", "the same record window on its finds",
         [](TfrmMainForm &window) {
             // The condition is the one of the feature-record scene, so the same feature is
             // chosen; the tab and the size differ.
             return openRecord(window, featureWithMostDatedFinds(window, QStringLiteral("Features.HasPhotos = True")), 1,
                               QSize(760, 440)) != nullptr;
         },
         [](TfrmMainForm &window) {
             TfrmDBText *record = lastRecord(window);
             return record ? grabbed(*record) : grabbed(window);
         }},
        {"dating-chart", "the dating chart of the feature with the most dated finds",
         [](TfrmMainForm &window) {
             return openRecord(window, featureWithMostDatedFinds(window, QStringLiteral("1 = 1")), 2, QSize(600, 440)) !=
                    nullptr;
         },
         [](TfrmMainForm &window) {
             TfrmDBText *record = lastRecord(window);
             return record ? grabbed(*record) : grabbed(window);
         }},
        {"photographs", "the photographs of a feature, the pointer over the first",
         [](TfrmMainForm &window) { return openImages(window, QStringLiteral("Photos")); }, imagesPicture},
        {"sections", "the section drawings of a feature, the pointer over the first",
         [](TfrmMainForm &window) { return openImages(window, QStringLiteral("Sections")); }, imagesPicture},
        {"finds-browser", "all finds, filtered on the material of the first",
         [](TfrmMainForm &window) {
             window.recordActions().aFinds->trigger();
             TfrmDBBase *browser = window.recordActions().findsBrowser();
             auto *grid = browser ? browser->findChild<QTableView *>(QStringLiteral("dbgMain")) : nullptr;
             // The grid may have no model at first, so the condition tests for that before
             // counting rows. If no row arrives within ten seconds, the scene fails.
             if (!grid || !waitFor([grid]() { return grid->model() && grid->model()->rowCount() > 0; }))
                 return false;
             // The column is found by its heading, so the order of the columns does not matter; -1
             // stands for not found.
             int material = -1;
             for (int column = 0; column < grid->model()->columnCount(); ++column) {
                 if (grid->model()->headerData(column, Qt::Horizontal).toString() == QLatin1String("Material"))
                     material = column;
             }
             if (material < 0)
                 return false;
             // As a click on the cell, then the filter button.
             grid->setCurrentIndex(grid->model()->index(0, material));
             // The current cell has to be set before this, as it tells the filter which column and
             // value to use: here the material of the first row.
             browser->aFilter->trigger();
             return true;
         },
         [](TfrmMainForm &window) {
             TfrmDBBase *browser = window.recordActions().findsBrowser();
             return browser ? grabbed(*browser) : grabbed(window);
         }},
        {"legend-filter", "the legend filter of all finds classified by material",
         [](TfrmMainForm &window) {
             const QModelIndex material = findCaption(window.treeModel(), QStringLiteral("Material"));
             QAction *filter = command(window, QStringLiteral("aLegendFilter"));
             if (!material.isValid() || !filter)
                 return false;
             window.VST1->expand(material.parent());
             window.thematicDisplay().VST1Click(material);
             // One command serves both the legend filter and the display properties, and its
             // caption tells which it would open. The test keeps the scene from picturing the
             // other window.
             if (!filter->isEnabled() || !filter->text().startsWith(QLatin1String("Legend Filter")))
                 return false;
             openModal(filter);
             return true;
         },
         modalPicture},
        {"landscapes-filter", "the landscapes filter of the features",
         [](TfrmMainForm &window) {
             QAction *filter = command(window, QStringLiteral("aLegendFilter"));
             if (!filter)
                 return false;
             // The same command as in the legend-filter scene; here the Features layer is made
             // current before its state is tested.
             clickLayer(window, QStringLiteral("Features"));
             if (!filter->isEnabled())
                 return false;
             openModal(filter);
             return true;
         },
         modalPicture},
        {"display-properties", "the display properties of the palaeochannels",
         [](TfrmMainForm &window) {
             const QModelIndex channels = findCaption(window.treeModel(), QStringLiteral("Palaeochannels"));
             QAction *filter = command(window, QStringLiteral("aLegendFilter"));
             if (!channels.isValid() || !filter)
                 return false;
             window.thematicDisplay().VST1Click(channels);
             // The counterpart of the test in the legend-filter scene: after the click on the
             // channels, the command has to offer the display properties.
             if (!filter->isEnabled() || !filter->text().startsWith(QLatin1String("Display Properties")))
                 return false;
             openModal(filter);
             return true;
         },
         modalPicture},
        {"measuring", "four points measured on the map, with their area",
         [](TfrmMainForm &window) {
             QAction *distance = window.toolActions().aDistance;
             distance->trigger();
             // Asked for after the trigger, since the command is what opens the window.
             TfrmDistance *measuring = window.toolActions().distanceWindow();
             if (!measuring)
                 return false;
             // The area is measured from the next point on, once its box is ticked.
             if (auto *area = measuring->findChild<QCheckBox *>(QStringLiteral("EnableArea")))
                 area->click();
             // Four points on open ground, round the features between the channels.
             for (QPointF at : {QPointF(0.338, 0.607), QPointF(0.551, 0.819), QPointF(0.794, 0.868), QPointF(0.763, 0.445)})
                 clickMap(window, at);
             return true;
         },
         [](TfrmMainForm &window) {
             TfrmDistance *measuring = window.toolActions().distanceWindow();
             return measuring ? windowWith(window, *measuring) : grabbed(window);
         }},
        {"distribution", "the distribution window over the map",
         [](TfrmMainForm &window) {
             // The action is not tested for being enabled; if no modal window opens,
             // modalPicture() gives the main window.
             openModal(window.distributionMaps().aDistribution);
             return true;
         },
         modalPicture},
        {"export", "the export dialog with the features as the current layer",
         [](TfrmMainForm &window) {
             clickLayer(window, QStringLiteral("Features"));
             openModal(window.toolActions().aExportLayer);
             return true;
         },
         modalPicture},
        {"check-dataset", "the Check Dataset window having checked the dataset",
         [](TfrmMainForm &window) {
             window.datasetCheck().aCheckDataset->trigger();
             TfrmCheckDataset *check = window.datasetCheck().window();
             if (!check)
                 return false;
             check->move(window.geometry().topLeft() + QPoint(60, 80));
             // Thirty seconds instead of the usual ten. A check still running then makes the scene
             // fail, so a half-finished list is not pictured.
             return waitFor([check]() { return !check->isChecking(); }, 30000);
         },
         [](TfrmMainForm &window) {
             TfrmCheckDataset *check = window.datasetCheck().window();
             return check ? windowWith(window, *check) : grabbed(window);
         }},
        {"about", "the about box", [](TfrmMainForm &window) {
             window.aboutBox().show();
             return true;
         },
         [](TfrmMainForm &window) { return grabbed(window.aboutBox()); }},
    };
    return scenes;
}

const TScreenshotScene *FindScreenshotScene(const QString &name)
{
    for (const TScreenshotScene &scene : ScreenshotScenes()) {
        // The comparison is exact and case-sensitive: "Map" does not find "map", and an unknown
        // name gives null.
        if (name == QLatin1String(scene.name))
            return &scene;
    }
    return nullptr;
}
