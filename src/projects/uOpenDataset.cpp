/*
 * Runs the open command: it works out which datasets are installed, picks one and brings it up in
 * the map viewer. aOpenExecute decides by the number of datasets, OpenDataset finds the project
 * file and gives it its .ttkgp name, OpenMapProject reads that file into the map, and LoadDataset
 * then brings in the category tree and the database. Much of this goes through optional hooks, and
 * an unset one is skipped. m_state carries the folder, name and layers between the steps; the
 * folder must be set before LoadDataset, which looks up the tree file there.
 */
#include "projects/uOpenDataset.h"

#include "projects/DKFilePathHack.h"
#include "projects/uOpenProjectSequence.h"
#include "projects/uProjectMessages.h"

#include "common/uPathResolver.h"
#include "common/uPlatformFolders.h"
#include "engine/GisError.h"
#include "engine/GisLayerVector.h"
#include "enginewidgets/GisViewerWnd.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

// EPSG code given to each layer and to the map itself, so that they share one coordinate system.
constexpr int kBritishNationalGrid = 27700;

// Runs a hook if one is set. Its return value is dropped, so hooks that report an error or a
// choice are tested and called directly instead.
template <typename Hook, typename... Args>
void call(const Hook &hook, Args &&...args)
{
    if (hook)
        hook(std::forward<Args>(args)...);
}

/// The folder ending in a separator, so that file names can be appended to it.
QString withSeparator(const QString &folder)
{
    // An empty folder stays empty, since a lone slash would name the root of the file system.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

/// Where the sample dataset can be had: the program's setting DatasetDownloadAddress.
QString downloadAddress()
{
    const QSettings settings(platform::ProgramSettingsFile(), QSettings::IniFormat);
    return DatasetDownloadAddress(&settings);
}

/// A file of the dataset folder, found without regard to letter case when needed.
QString datasetFile(const QString &root, const QString &fileName)
{
    return paths::resolve(root, fileName);
}

} // namespace

TDatasetOpener::TDatasetOpener(gis::GisViewerWnd &viewer, TProjectState &state, TDatasetOpenerHooks hooks)
    : m_viewer(viewer), m_state(state), m_hooks(std::move(hooks))
{
}

void TDatasetOpener::message(const QString &text, bool isError) const
{
    call(m_hooks.showMessage, text, isError);
}

void TDatasetOpener::pump() const
{
    if (m_hooks.pumpMessages)
        m_hooks.pumpMessages();
}

void TDatasetOpener::aOpenExecute()
{
    pump();
    QStringList names;
    QStringList descriptions;
    const QString programFile = m_programFile.isEmpty() ? QCoreApplication::applicationFilePath() : m_programFile;
    const TOpenProjectSequence sequence(names, m_state.FProjectName, programFile, descriptions);
    // The open dataset is left out of names, so HasCurrent adds it back. With one open and one
    // other installed the total is 1 + 1 = 2 and the user chooses; with none open and one
    // installed it is 1 and no question is asked.
    const int total = int(names.size()) + sequence.HasCurrent();

    if (total >= 2) {
        call(m_hooks.setOpenEnabled, true);
        QString name;
        QString details;
        if (m_hooks.chooseDataset && m_hooks.chooseDataset(names, descriptions, &name, &details))
            OpenDataset(sequence.ProjectPath(name), name, details);
    } else if (total == 1) {
        call(m_hooks.setOpenEnabled, false);
        // The list is empty when the single dataset counted is the one already open; nothing is
        // opened then.
        if (!names.isEmpty()) {
            QString description = descriptions.value(0);
            const qsizetype equals = description.indexOf(QLatin1Char('='));
            if (equals >= 0)
                description = description.mid(equals + 1);
            pump();
            OpenDataset(sequence.ProjectPath(names.first()), names.first(), description);
        }
    } else {
        // Reached when no dataset is open and no installed one was found. The repair hint is added
        // only when the system folder has no registry file.
        message(sequence.FoundInWindowsDir() ? NotInstalledMessage(downloadAddress()) : NotInstalledWithInstallHintMessage(downloadAddress()), false);
    }
}

void TDatasetOpener::OpenDataset(const QString &root, const QString &name, const QString &description)
{
    m_state.FDatasetRoot = withSeparator(root);
    const QString installed = datasetFile(m_state.FDatasetRoot, name + QStringLiteral(".ini"));
    // Built from the path that was found, so the project file keeps its folder and letter case:
    // fen.ini found for Fen becomes fen.ttkgp.
    const QString open = QFileInfo(installed).path() + QLatin1Char('/') + QFileInfo(installed).completeBaseName() +
                         QStringLiteral(".ttkgp");

    FixProjectPaths(installed);
    // The rename stands last in the test, so it is tried only when the .ini exists and no .ttkgp
    // is in its way.
    if (QFileInfo::exists(installed) && !QFileInfo::exists(open) && QFile::rename(installed, open)) {
        LoadDataset(name, open, description);
        return;
    }
    // An .ini still here means that a .ttkgp already exists beside it or that the rename failed;
    // both cases get the same message.
    if (QFileInfo::exists(installed)) {
        message(RenameFailedMessage(m_state.FDatasetRoot + name, open), false);
        return;
    }
    // Without an .ini the dataset may already carry its .ttkgp name, as it does once the rename
    // above has been made.
    const QString leftOpen = datasetFile(m_state.FDatasetRoot, name + QStringLiteral(".ttkgp"));
    if (QFileInfo::exists(leftOpen)) {
        FixProjectPaths(leftOpen);
        LoadDataset(name, leftOpen, description);
        return;
    }
    message(NotInstalledMessage(downloadAddress()), false);
}

bool TDatasetOpener::OpenMapProject(const QString &projectFile)
{
    gis::GisMap &map = m_viewer.map();
    call(m_hooks.clearSelection);
    map.close();
    call(m_hooks.repaintLegend);
    // Cleared before the new file is tried, so that a failed open leaves no layer names of the
    // previous dataset. LoadDataset fills it again.
    m_state.FProjectLayers.clear();

    // The error text is carried out of the catch block, so that the map is unlocked and the legend
    // repainted before the message is shown.
    QString engineError;
    map.lock();
    try {
        map.open(projectFile);
    } catch (const gis::GisError &error) {
        engineError = QString::fromLocal8Bit(error.what());
    }
    map.unlock();
    call(m_hooks.repaintLegend);
    if (!engineError.isEmpty()) {
        message(CannotOpenMessage(projectFile, engineError), true);
        return false;
    }
    if (map.layerCount() == 1 && map.projectPath().isEmpty())
        return false; // the file opened as a single layer, not as a project
    if (map.layerCount() == 0) {
        message(NotInstalledMessage(downloadAddress()), false);
        return false;
    }
    for (const auto &layer : map.layers()) {
        call(m_hooks.addCurrentField, layer->name());
        layer->setEpsg(kBritishNationalGrid);
    }
    map.setEpsg(kBritishNationalGrid);
    EnsureMapExtent();
    map.fullExtent();
    m_state.FProjectFilePath = projectFile;
    call(m_hooks.setCaption, projectFile);
    return true;
}

void TDatasetOpener::EnsureMapExtent()
{
    gis::GisMap &map = m_viewer.map();
    // A map with an empty extent gives fullExtent no area to show, so the first layer gets a fixed
    // one. The layer count is tested because layer(0) needs a layer to exist.
    if (map.extent().isEmpty() && map.layerCount() > 0)
        map.layer(0)->setExtent({100, 100, 500, 500});
    map.fullExtent();
}

void TDatasetOpener::LoadDataset(const QString &name, const QString &projectFile, const QString &description)
{
    pump();
    if (!OpenMapProject(projectFile))
        return;
    call(m_hooks.saveColours);
    CloseProject();
    pump();

    gis::GisMap &map = m_viewer.map();
    // A map without a Features layer stays open but goes no further: no tree, no database and no
    // project name.
    if (!map.find(QStringLiteral("Features")))
        return;
    for (const char *entityLayer : {"Features", "Detailed Entities"}) {
        if (gis::GisLayer *layer = map.find(QString::fromLatin1(entityLayer))) {
            layer->sections().current().legend = layer->name();
            layer->sections().current().area.showLegend = true;
            map.notifyLayerChanged(layer);
        }
    }
    call(m_hooks.installDrawingHooks);
    for (const auto &layer : map.layers())
        m_state.FProjectLayers.add(layer->name());
    pump();

    // This hook and connectDatabase return an error text, where empty means success. Either error
    // ends the loading before FProjectName is set.
    if (m_hooks.loadTree) {
        const QString error = m_hooks.loadTree(datasetFile(m_state.FDatasetRoot, name + QStringLiteral(".dat")));
        if (!error.isEmpty()) {
            message(error, true);
            return;
        }
    }
    pump();
    if (m_hooks.connectDatabase) {
        const QString error = m_hooks.connectDatabase(m_state.FDatasetRoot, name);
        if (!error.isEmpty()) {
            message(error, true);
            return;
        }
    }
    call(m_hooks.setCaption, description);
    pump();
    call(m_hooks.applyLabelChoice, m_state.FNoLabels);
    // Set only once tree and database are loaded. The next aOpenExecute passes this name on, which
    // leaves the dataset out of the choice and counts it as the open one.
    m_state.FProjectName = name;
    call(m_hooks.createUserSettings, name);
    call(m_hooks.enableProjectActions);
    call(m_hooks.setStatusText, 1, QStringLiteral("Scale bar visible: right click the map to hide it"));
}

// Clears what surrounds the map through the hooks. The map and m_state are not touched, which lets
// LoadDataset call this after the new map is already open.
void TDatasetOpener::CloseProject()
{
    call(m_hooks.clearTree);
    call(m_hooks.releaseSettings);
    call(m_hooks.clearSelection);
    call(m_hooks.clearCurrentLayer);
    call(m_hooks.clearCurrentFields);
}
