/*
 * Builds a whole dataset folder and, on request, enters it in a registry file. The site model is
 * made first and is only read afterwards, which lets the map layers be written on a second thread
 * while the project files, legend tree, database and pictures are written on the calling one.
 * Everything goes into a staging folder that is renamed once both threads have succeeded, and the
 * registry entry follows the rename. Each step reports failure by returning false with a text in
 * `error`, so `error` must not be null.
 */
#include "SampleDataset.h"

#include "AtomicFile.h"
#include "DatasetParts.h"
#include "PictureMaker.h"
#include "common/IniDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

namespace sample {
namespace {

// Holds all that one picture needs, its seed included, so that the pool threads can take the jobs
// in any order.
struct PictureJob {
    QString path;
    PictureSubject subject;
    bool photograph = true;
};

} // namespace

bool writeImages(const SiteModel &site, const QString &root, int layout, std::uint64_t seed, QString *error)
{
    std::vector<PictureJob> jobs;
    // `root` must end in "/". Photograph 1000 of site WF94 goes to Photos/1000.jpg in layout 1 and
    // to Photos/WF94/1000.jpg otherwise. The folder is made here, on the calling thread, before a
    // job needs it.
    const auto folderFor = [&](const QString &kind, const Image &image) {
        QString folder = root + kind + QLatin1Char('/');
        if (layout != 1)
            folder += image.siteCode + QLatin1Char('/');
        QDir().mkpath(folder);
        return folder;
    };
    // Takes the first intervention as the picture's own, so an image must be linked to at least
    // one.
    const auto subjectOf = [&](const Image &image, std::uint64_t pictureSeed) {
        PictureSubject subject;
        subject.number = image.number;
        subject.intervention = image.interventions.front();
        subject.layers = image.layers;
        subject.kind = image.kind;
        subject.landscape = image.landscape;
        subject.siteCode = image.siteCode;
        subject.viewFrom = image.viewFrom;
        subject.seed = pictureSeed;
        return subject;
    };
    // The two multipliers keep the picture seeds of photographs and sections apart: with seed 1,
    // photograph 1000 gets 8919 and section 1 gets 104730.
    for (const Image &p : site.photographs)
        jobs.push_back({folderFor(QStringLiteral("Photos"), p) + QString::number(p.number) + QStringLiteral(".jpg"),
                        subjectOf(p, seed * 7919 + std::uint64_t(p.number)), true});
    for (const Image &s : site.sections)
        jobs.push_back({folderFor(QStringLiteral("Sections"), s) + QString::number(s.number) + QStringLiteral(".jpg"),
                        subjectOf(s, seed * 104729 + std::uint64_t(s.number)), false});

    std::atomic<int> failures{0};
    // Blocks until the last job is done, so `failures` and `jobs` outlive the threads that use
    // them. A failed save is counted and the other pictures are still written.
    QtConcurrent::blockingMap(jobs, [&failures](const PictureJob &job) {
        const QImage image = job.photograph ? makePhotograph(job.subject) : makeSectionDrawing(job.subject);
        if (!image.save(job.path, "JPG", job.photograph ? 72 : 70))
            ++failures;
    });
    if (failures > 0) {
        *error = QStringLiteral("Cannot write %1 of the photographs and section drawings").arg(failures.load());
        return false;
    }
    return true;
}

bool generateSampleDataset(const SampleOptions &options, SampleResult *result, QString *error,
                           const ProgressReport &progress)
{
    const auto report = [&progress](const QString &step) {
        if (progress)
            progress(step);
    };
    if (options.layout != 1 && options.layout != 2) {
        *error = QStringLiteral("The layout must be 1 or 2");
        return false;
    }
    // The name becomes a folder, part of file names and a key in the registry file, where "="
    // would end the key early.
    if (options.name.isEmpty() || options.name.contains(QLatin1Char('=')) || options.name.contains(QLatin1Char('/')) ||
        options.name.contains(QLatin1Char('\\'))) {
        *error = QStringLiteral("The dataset name \"%1\" cannot be used: it must not be empty nor hold \"=\", \"/\" or \"\\\"").arg(options.name);
        return false;
    }
    const QDir outputDir(options.outputDir);
    const QString finalRoot = QDir::cleanPath(outputDir.absoluteFilePath(options.name)) + QLatin1Char('/');
    if (QFileInfo::exists(finalRoot)) {
        *error = QStringLiteral("%1 already exists; choose another folder or name").arg(QDir::toNativeSeparators(finalRoot));
        return false;
    }
    // The staging folder lies beside the final one, so that the last step is a plain rename within
    // one folder. For the name WendlowFen and process 1234 it is ".WendlowFen.partial-1234".
    const QString staging = QDir::cleanPath(outputDir.absoluteFilePath(
                                QStringLiteral(".%1.partial-%2").arg(options.name).arg(QCoreApplication::applicationPid()))) +
                            QLatin1Char('/');
    // Clears what an earlier process with the same number may have left.
    QDir(staging).removeRecursively();
    if (!QDir().mkpath(staging)) {
        *error = QStringLiteral("Cannot make the folder %1").arg(QDir::toNativeSeparators(staging));
        return false;
    }
    const auto fail = [&staging]() {
        QDir(staging).removeRecursively();
        return false;
    };

    report(QStringLiteral("Planning the excavation"));
    const SiteModel site = buildSiteModel(options.seed, options.size);

    // The map layers are written on a thread of their own while the rest is written here.
    for (const char *folder : {"mapping/styles", "spatialdata/Boreholes", "AttributeData"})
        QDir().mkpath(staging + QLatin1String(folder));
    report(QStringLiteral("Writing the map layers, the database and the pictures"));
    QString layersError;
    // The task holds references to locals of this function. Every return below must therefore come
    // after the future has finished, which is what failAfterLayers and layers.result() see to.
    // `layersError` is a string of its own because `error` may be written on this thread
    // meanwhile.
    QFuture<bool> layers = QtConcurrent::run([&site, &staging, &options, &layersError] {
        return writeMapLayers(site, staging, options.seed, &layersError);
    });
    // Waits before deleting, or the other thread would go on writing into a folder that is being
    // removed.
    const auto failAfterLayers = [&]() {
        layers.waitForFinished();
        return fail();
    };
    if (!writeProjectFiles(site, staging, options.name, error))
        return failAfterLayers();
    if (!writeLegendTree(staging + options.name + QStringLiteral(".dat"), categoryTree(site), error))
        return failAfterLayers();
    QDir().mkpath(staging + QStringLiteral("AttributeData"));
    if (!mdbwriter::writeDatabase(attributeDatabase(site, options.layout),
                                  staging + QStringLiteral("AttributeData/") + options.name + QStringLiteral(".mdb"), error))
        return failAfterLayers();
    if (!writeImages(site, staging, options.layout, options.seed, error))
        return failAfterLayers();
    // result() waits for the thread; only after that may `layersError` be read.
    if (!layers.result()) {
        *error = layersError;
        return fail();
    }

    if (!QDir().rename(staging, finalRoot)) {
        *error = QStringLiteral("Cannot move the finished dataset to %1").arg(QDir::toNativeSeparators(finalRoot));
        return fail();
    }

    const QString description = QStringLiteral("%1 excavations, %2 features and %3 finds (sample dataset, seed %4)")
                                    .arg(site.siteName)
                                    .arg(site.features.size())
                                    .arg(site.finds.size())
                                    .arg(options.seed);
    // The registry is touched last, so that it only names a folder already in its final place.
    // From here on `fail` has nothing to remove, as the staging folder is gone.
    if (!options.registryFile.isEmpty()) {
        report(QStringLiteral("Registering the dataset"));
        if (!addRegistryEntry(options.registryFile, options.name, finalRoot, description, error))
            return false;
    }
    if (result) {
        result->root = finalRoot;
        result->projectFile = finalRoot + options.name + QStringLiteral(".ini");
        result->description = description;
    }
    return true;
}

bool addRegistryEntry(const QString &registryFile, const QString &name, const QString &root,
                      const QString &description, QString *error)
{
    // Starts as an empty document, so a registry file that does not exist yet is made by the write
    // at the end.
    std::optional<IniDocument> ini = IniDocument();
    if (QFileInfo::exists(registryFile)) {
        QString why;
        ini = IniDocument::load(registryFile, IniDocument::RepeatedSections::FirstOnly, &why);
        if (!ini) {
            *error = QStringLiteral("Cannot read the registry file %1: %2").arg(registryFile, why);
            return false;
        }
    }

    // Entries pair by position: the k-th line of Details describes the k-th line of
    // Projects. The entry goes into Projects (replacing a line of the same name) and its
    // description into Details at the same position; every other line stays as it was.
    const QString projectsSection = QStringLiteral("Projects");
    const QString detailsSection = QStringLiteral("Details");
    const std::vector<IniDocument::Entry> projects = ini->entries(projectsSection);
    // One past the last entry means "not found": the new line of Projects will get this position.
    std::size_t position = projects.size();
    for (std::size_t k = 0; k < projects.size(); ++k) {
        if (projects[k].key.compare(name, Qt::CaseInsensitive) == 0) {
            ini->setEntry(projects[k].line, name, root);
            position = k;
            break;
        }
    }
    if (position == projects.size())
        ini->addEntry(projectsSection, name, root);
    std::vector<IniDocument::Entry> details = ini->entries(detailsSection);
    // Fills the gap so that the description lands at the right position. With 3 projects and 1
    // detail, a new entry has position 3, so Dataset2 and Dataset3 are added with empty texts
    // before the description goes in as the fourth line. The entries are read again after each
    // addition to count what the document holds.
    while (details.size() < position) {
        ini->addEntry(detailsSection, QStringLiteral("Dataset%1").arg(details.size() + 1), QString());
        details = ini->entries(detailsSection);
    }
    if (details.size() > position)
        ini->setEntry(details[position].line, name, description);
    else
        ini->addEntry(detailsSection, name, description);
    return writeFileAtomically(registryFile, ini->toBytes(), error);
}

} // namespace sample
