/*
 * Opens a dataset in steps that can fail, and takes it down again through one shared routine.
 * open() first readies the new project file under its open name and only then closes the dataset
 * before it; openMapProject() loads the map, and loadDataset() adds the category tree and the
 * attribute database. m_hasState pairs opening() with closed(), while m_name is set only after
 * complete success. release() resets the state on ordinary closing and on failure, so a new member
 * that belongs to one dataset must be cleared there.
 */
#include "projects/DatasetSession.h"

#include "projects/DKFilePathHack.h"
#include "projects/FixedLayerNames.h"
#include "projects/uDisplayController.h"
#include "projects/uProjectMessages.h"
#include "projects/uZOrderHandler.h"

#include "categories/uTreeFileReader.h"
#include "common/Job.h"
#include "common/uPathResolver.h"
#include "common/uPlatformFolders.h"
#include "data/uConnectionString.h"
#include "data/uDataError.h"
#include "engine/GisError.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

namespace {

QString withSeparator(const QString &folder)
{
    // An empty folder stays empty, since adding a slash would turn it into the file system root;
    // "data/sites" becomes "data/sites/", and a trailing backslash counts as a separator too.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

/// Where the sample dataset can be had: the program's setting DatasetDownloadAddress.
QString downloadAddress()
{
    return DatasetDownloadAddress();
}

} // namespace

// m_display is declared after the map, the database and the tree, so these exist when the
// controller receives the session and outlive it at destruction.
DatasetSession::DatasetSession(QObject *parent) : QObject(parent), m_display(std::make_unique<TDisplayController>(*this)) {}

DatasetSession::~DatasetSession()
{
    // Receivers may be gone by now: only the session's own state is released.
    m_map.close();
    // The project file gets its installed name back afterwards, when m_rename is destroyed with
    // the other members.
    m_database.close();
}

QString DatasetSession::datasetFile(const QString &fileName) const
{
    return paths::resolve(m_root, fileName);
}

void DatasetSession::setStatusText(const QString &text)
{
    // Stored before the signal, so a receiver that calls statusText() reads the new text.
    m_statusText = text;
    Q_EMIT statusTextChanged(text);
}

gis::GisLayer &DatasetSession::addLayer(std::unique_ptr<gis::GisLayer> created)
{
    const gis::GisMapLock lock(m_map);
    gis::GisLayer *layer = m_map.add(std::move(created));
    if (layer->isRaster())
        PlaceRasterLayer(m_map, *layer);
    m_layerFields.Add(layer->name(), QString());
    return *layer;
}

void DatasetSession::setCurrentLayer(const QString &name)
{
    m_currentLayer = name;
    Q_EMIT currentLayerChanged(name);
}

bool DatasetSession::open(const QString &root, const QString &name, const QString &description)
{
    const QString folder = withSeparator(root);
    const QString installed = paths::resolve(folder, name + QStringLiteral(".ini"));
    const QFileInfo installedInfo(installed);
    // Built from the resolved path, so the open file stays in the same folder; completeBaseName()
    // drops only the last suffix, so "Site.A.ini" gives "Site.A.ttkgp".
    const QString openName = installedInfo.path() + QLatin1Char('/') + installedInfo.completeBaseName() + QStringLiteral(".ttkgp");

    FixProjectPaths(installed);
    QString projectFile;
    if (QFileInfo::exists(installed) && !QFileInfo::exists(openName)) {
        if (!QFile::rename(installed, openName)) {
            Q_EMIT message(RenameFailedMessage(folder + name, openName), false, nullptr);
            return false;
        }
        projectFile = openName;
    } else if (QFileInfo::exists(installed)) {
        // Both names exist here, so the open name is already taken; the dataset open before is
        // still untouched.
        Q_EMIT message(RenameFailedMessage(folder + name, openName), false, nullptr);
        return false;
    } else {
        // Left with its open name by an earlier run.
        const QString leftOpen = paths::resolve(folder, name + QStringLiteral(".ttkgp"));
        if (!QFileInfo::exists(leftOpen)) {
            Q_EMIT message(NotInstalledMessage(downloadAddress()), false, nullptr);
            return false;
        }
        FixProjectPaths(leftOpen);
        projectFile = leftOpen;
    }

    // The new dataset's file is ready: the open one gives way.
    ProjectFileRename rename(projectFile);
    close();
    m_root = folder;
    m_pendingName = name;
    m_description = description;
    try {
        // On failure the local `rename` still owns the file and gives it its installed name back
        // when it goes out of scope; release() answers opening() with closed().
        if (!openMapProject(projectFile)) {
            release();
            return false;
        }
        m_rename = std::move(rename);
        if (!loadDataset()) {
            // The map stays shown as far as it opened; the dataset is not open, and its file
            // has its installed name again.
            m_rename.renameBack();
            return false;
        }
    } catch (...) {
        // The exception may come before or after the hand-over: release() renames back a file held
        // by m_rename, and the local object's destructor one it still holds.
        release();
        throw;
    }
    // Makes isOpen() true; it and the field memory are set before opened(), so receivers of that
    // signal find both ready.
    m_name = name;
    rememberMapLayers();
    Q_EMIT opened();
    return true;
}

bool DatasetSession::openMapProject(const QString &projectFile)
{
    // opening() is sent once until the next release(), even if another project file is opened in
    // between.
    if (!m_hasState) {
        m_hasState = true;
        Q_EMIT opening();
    }
    m_map.close();
    m_projectLayers.clear();

    QString engineError;
    try {
        m_map.open(projectFile);
    } catch (const gis::GisError &error) {
        engineError = error.message();
    }
    if (!engineError.isEmpty()) {
        m_map.close();
        Q_EMIT message(CannotOpenMessage(projectFile, engineError), true, nullptr);
        return false;
    }
    if (m_map.layerCount() == 1 && m_map.projectPath().isEmpty())
        return false; // the file opened as a single layer, not as a project
    // Past this check at least one layer exists, which makes layer(0) below valid.
    if (m_map.layerCount() == 0) {
        Q_EMIT message(NotInstalledMessage(downloadAddress()), false, nullptr);
        return false;
    }
    {
        const gis::GisMapLock locked(m_map);
        for (const auto &layer : m_map.layers())
            layer->setEpsg(kBritishNationalGrid);
        m_map.setEpsg(kBritishNationalGrid);
        // A map with nothing to show gets an extent of its own.
        if (m_map.extent().isEmpty())
            m_map.layer(0)->setExtent({100, 100, 500, 500});
    }
    return true;
}

bool DatasetSession::loadDataset()
{
    if (!m_map.find(layernames::Features))
        return false;
    {
        const gis::GisMapLock locked(m_map);
        // Features was checked above, but Detailed Entities may be absent and is then skipped.
        for (const QString &entityLayer : {layernames::Features, layernames::DetailedEntities}) {
            if (gis::GisLayer *layer = m_map.find(entityLayer)) {
                layer->sections().current().legend = layer->name();
                layer->sections().current().area.showLegend = true;
                m_map.notifyLayerChanged(layer);
            }
        }
    }
    // Recorded before any layer is added from a file, so later additions do not count as the
    // project's own.
    for (const auto &layer : m_map.layers())
        m_projectLayers.add(layer->name());

    Q_EMIT categoryTreeAboutToChange();
    const treefile::TLoadResult tree = treefile::LoadFromFile(datasetFile(m_pendingName + QStringLiteral(".dat")), m_categoryTree);
    // Sent before the result is checked, so that a failed load also ends the change announced
    // above.
    Q_EMIT categoryTreeChanged();
    if (!tree.ok) {
        Q_EMIT message(tree.message, true, nullptr);
        return false;
    }

    const auto failed = [this](const QString &why) {
        // An empty text clears the last progress report before the error is shown.
        Q_EMIT progress(QString());
        Q_EMIT message(QStringLiteral("The attribute database of this dataset cannot be opened.\n%1").arg(why), true, nullptr);
        return false;
    };
    try {
        const QString mdbPath =
            data::AttributeDatabase::databaseFileOf(data::ConnectionString::forDataset(m_root, m_pendingName));
        // The copy is made (or found current) on a job; the session waits for its end in a loop
        // of its own, in which the window paints and the job's reports reach it as progress(),
        // while the user's input waits for the dataset.
        concurrency::Job copying;
        connect(&copying, &concurrency::Job::progress, this,
                [this](const QString &text, qint64, qint64) { Q_EMIT progress(text); });
        // Shared with the job's function, which writes the path of the copy here for use after the
        // wait.
        const auto copy = std::make_shared<QString>();
        copying.start([mdbPath, copy](concurrency::Job::Context &context) {
            *copy = data::AttributeDatabase::ensureCopy(mdbPath, [&context](const QString &table, qint64 rows) {
                context.progress(QStringLiteral("Reading %1 (%2 rows)").arg(table).arg(rows));
            });
        });
        concurrency::Job::Outcome outcome;
        QEventLoop waiting;
        connect(&copying, &concurrency::Job::finished, &waiting, [&outcome, &waiting](const concurrency::Job::Outcome &end) {
            outcome = end;
            waiting.quit();
        });
        if (copying.isRunning())
            waiting.exec(QEventLoop::ExcludeUserInputEvents);
        if (!outcome.done())
            return failed(outcome.error);
        // The job only prepares the copy; the connection is opened here, once the wait is over.
        m_database.openCachedCopy(*copy, mdbPath);
        Q_EMIT progress(QString());
    } catch (const data::DataError &error) {
        return failed(error.message());
    }
    return true;
}

void DatasetSession::clearCategoryTree()
{
    Q_EMIT categoryTreeAboutToChange();
    m_categoryTree.Clear();
    Q_EMIT categoryTreeChanged();
}

void DatasetSession::rememberMapLayers()
{
    for (const auto &layer : m_map.layers())
        m_layerFields.Add(layer->name(), QString());
}

void DatasetSession::close()
{
    if (!m_hasState) {
        release();
        return;
    }
    // Sent while the map, tree and selection are still filled, so receivers can save from them;
    // release() then empties them.
    Q_EMIT closing();
    release();
}

void DatasetSession::release()
{
    // Remembered before the flag is reset, so closed() can go out last, and only when opening()
    // was sent.
    const bool announced = m_hasState;
    m_hasState = false;
    m_name.clear();
    m_pendingName.clear();
    m_map.close();
    m_database.close();
    if (!m_categoryTree.IsEmpty())
        clearCategoryTree();
    m_projectLayers.clear();
    m_currentLayer.clear();
    m_selection.clear();
    m_layerFields.Clear();
    // Runs after the map has been closed, so the project file is not renamed under an open map.
    m_rename.renameBack();
    if (announced)
        Q_EMIT closed();
}
