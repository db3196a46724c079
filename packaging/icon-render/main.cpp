// Draws the program's SVG icon as PNG pictures at the sizes the desktop's icon theme asks for.
//
//   delvescope-icon-render ICON.svg OUTPUT_DIR NAME SIZE...
//
// writes OUTPUT_DIR/SIZExSIZE/apps/NAME.png for each size (the hicolor theme's layout).

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // The program's name is args[0], so five entries mean at least one size.
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: delvescope-icon-render ICON.svg OUTPUT_DIR NAME SIZE...\n");
        return 2;
    }
    QSvgRenderer svg(args.at(1));
    if (!svg.isValid()) {
        std::fprintf(stderr, "delvescope-icon-render: cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    for (int i = 4; i < args.size(); ++i) {
        // toInt gives 0 for text that is no number, so the check below rejects words, zero and
        // negatives alike. Sizes before the bad one have already been written.
        const int size = args.at(i).toInt();
        if (size <= 0) {
            std::fprintf(stderr, "delvescope-icon-render: %s is no size\n", qPrintable(args.at(i)));
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, which would show through wherever the icon
        // doesn't paint.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        painter.end();
        // %2 is filled in at both places: size 48 gives OUTPUT_DIR/48x48/apps.
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(args.at(2)).arg(size);
        QDir().mkpath(folder);
        QSaveFile file(QStringLiteral("%1/%2.png").arg(folder, args.at(3)));
        // The picture replaces an earlier one only at commit, so a failed save leaves the old icon
        // in place.
        if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
            std::fprintf(stderr, "delvescope-icon-render: cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    return 0;
}
