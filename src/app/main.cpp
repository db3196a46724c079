// Delvescope: the viewer's entry. Until the main window is built this shows which installed
// datasets the program found.
#include "common/uPlatformFolders.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

struct FoundDataset {
    QString name;
    QString root;
};

/// The datasets of every registry file whose tree file exists.
QList<FoundDataset> installedDatasets()
{
    QList<FoundDataset> found;
    const QString files[] = {
        QDir(platform::WindowsFolder()).filePath(QString::fromLatin1(platform::kRegistryFileName)),
        platform::UserRegistryFile(),
        QDir(platform::CommonAppDataFolder()).filePath(QStringLiteral("QuarnbyArchaeology/plotwright.ini")),
    };
    for (const QString &file : files) {
        if (!QFileInfo::exists(file))
            continue;
        QSettings registry(file, QSettings::IniFormat);
        registry.beginGroup(QStringLiteral("Projects"));
        for (const QString &name : registry.childKeys()) {
            const QString root = registry.value(name).toString();
            if (QFileInfo::exists(QDir(root).filePath(name + QStringLiteral(".dat"))))
                found.push_back({name, root});
        }
    }
    return found;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("GDAL_PAM_ENABLED", "NO");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Delvescope"));
    QApplication::setApplicationVersion(platform::ProgramVersion());

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption dataset(QStringLiteral("dataset"), QStringLiteral("Open the dataset NAME."), QStringLiteral("NAME"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"), QStringLiteral("Save a picture of the window to FILE and exit."), QStringLiteral("FILE"));
    parser.addOptions({dataset, screenshot});
    parser.addPositionalArgument(QStringLiteral("/nl"), QStringLiteral("Open datasets without labels."));
    parser.process(app);

    QList<FoundDataset> datasets = installedDatasets();
    if (parser.isSet(dataset)) {
        datasets.erase(std::remove_if(datasets.begin(), datasets.end(),
                                      [&](const FoundDataset &d) { return d.name != parser.value(dataset); }),
                       datasets.end());
    }

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Delvescope"));
    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    QString text;
    if (datasets.isEmpty()) {
        text = QStringLiteral("No installed dataset was found.");
    } else {
        text = QStringLiteral("<h2>Installed datasets</h2>");
        for (const FoundDataset &d : datasets)
            text += QStringLiteral("<p><b>%1</b><br>%2</p>").arg(d.name.toHtmlEscaped(), QDir::toNativeSeparators(d.root).toHtmlEscaped());
    }
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    window.setCentralWidget(central);
    window.resize(900, 600);
    window.show();

    if (parser.isSet(screenshot)) {
        const QString file = parser.value(screenshot);
        QTimer::singleShot(200, &window, [&window, file]() {
            if (!window.grab().save(file)) {
                std::fprintf(stderr, "delvescope: cannot save the picture to %s\n", qPrintable(file));
                QApplication::exit(1);
                return;
            }
            QApplication::exit(0);
        });
    }
    return app.exec();
}
