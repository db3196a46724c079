#include "uScreenshotScenes.h"

#include "uTrenchmap.h"
#include "ufrmAbout.h"
#include "enginewidgets/GisViewerWnd.h"
#include "legend/uLegendTreeModel.h"
#include "legend/uThematicDisplay.h"
#include "projects/DatasetSession.h"
#include "projects/uOpenProjectSequence.h"
#include "projects/ufrmOpenProject.h"
#include "records/uRecordActions.h"
#include "records/ufrmLocate.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace {

QImage grabbed(QWidget &widget)
{
    return widget.grab().toImage();
}

/// The main window with `other` (a window of its own) drawn over it where it stands.
QImage windowWith(TfrmMainForm &window, QWidget &other)
{
    QImage picture = grabbed(window);
    QPainter painter(&picture);
    const QPoint place = other.frameGeometry().topLeft() - window.frameGeometry().topLeft();
    painter.drawImage(place, grabbed(other));
    return picture;
}

/// The index of the category tree's node with caption `caption`; invalid when none.
QModelIndex findCaption(const QAbstractItemModel &model, const QString &caption, const QModelIndex &parent = {})
{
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
    static QPointer<TOpenProjectDialog> dialog;
    return dialog;
}

QWidget *locateWindow(TfrmMainForm &window)
{
    return window.recordActions().locateWindow();
}

} // namespace

const std::vector<TScreenshotScene> &ScreenshotScenes()
{
    static const std::vector<TScreenshotScene> scenes = {
        {"main-window", "the main window as the dataset opened", [](TfrmMainForm &) { return true; },
         [](TfrmMainForm &window) { return grabbed(window); }},
        {"map", "the map alone", [](TfrmMainForm &) { return true; },
         [](TfrmMainForm &window) { return grabbed(*window.GIS); }},
        {"categories", "the first three landscapes of the category tree shown on the map",
         [](TfrmMainForm &window) {
             const QAbstractItemModel &model = window.treeModel();
             const QModelIndex landscapes = findCaption(model, QStringLiteral("Landscapes"));
             if (!landscapes.isValid() || model.rowCount(landscapes) == 0)
                 return false;
             window.VST1->expand(landscapes);
             for (int row = 0; row < std::min(3, model.rowCount(landscapes)); ++row)
                 window.thematicDisplay().VST1Click(model.index(row, 0, landscapes));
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
             Q_EMIT window.cboCaptions->activated(interventions);
             return true;
         },
         [](TfrmMainForm &window) { return grabbed(*window.GIS); }},
        {"locate", "the locate window having located feature 1",
         [](TfrmMainForm &window) {
             window.recordActions().aMapLocate->trigger();
             QWidget *locate = locateWindow(window);
             if (!locate)
                 return false;
             locate->move(window.geometry().topLeft() + QPoint(window.width() - locate->width() - 40, 120));
             auto *number = locate->findChild<QLineEdit *>(QStringLiteral("txtSearchTerm"));
             auto *search = locate->findChild<QPushButton *>(QStringLiteral("cmdSearch"));
             auto *results = locate->findChild<QListWidget *>(QStringLiteral("lstResults"));
             auto *ok = locate->findChild<QPushButton *>(QStringLiteral("cmdOk"));
             if (!number || !search || !results || !ok)
                 return false;
             number->setText(QStringLiteral("1"));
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
             QWidget *locate = locateWindow(window);
             return locate ? windowWith(window, *locate) : grabbed(window);
         }},
        {"open-project", "the Open Project dialog listing the other installed datasets",
         [](TfrmMainForm &window) {
             QStringList names, descriptions;
             const TOpenProjectSequence registry(names, window.session().name(), {}, descriptions);
             if (names.isEmpty())
                 return false;
             auto *dialog = new TOpenProjectDialog(&window, names, descriptions);
             dialog->setAttribute(Qt::WA_DeleteOnClose);
             dialog->show();
             openProjectDialog() = dialog;
             return true;
         },
         [](TfrmMainForm &window) {
             return openProjectDialog() ? grabbed(*openProjectDialog()) : grabbed(window);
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
        if (name == QLatin1String(scene.name))
            return &scene;
    }
    return nullptr;
}
