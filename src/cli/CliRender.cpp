// delvescope-cli render PROJECT --out FILE.png [--size WxH] [--extent XMIN,YMIN,XMAX,YMAX]
//                       [--category FIELD=VALUE[:COLOUR]]... [--classify LAYER:FIELD]...
// The categories and classifications are the clicks a user makes in the category tree, made
// in the order given through the same display controller.
#include "cli/CliCommands.h"

#include "engine/GisError.h"
#include "engine/GisMap.h"
#include "engine/GisViewport.h"
#include "projects/uDisplayController.h"
#include "projects/DatasetSession.h"

#include <QFileInfo>

#include <map>
#include <utility>
#include <vector>

namespace cli {
namespace {

// Accepts 1 to 20000 pixels for each side, with a small or capital x: "1920X1080" passes, "0x100"
// and "20001x10" do not. The size is overwritten even when the result is false, so a caller must
// not go on with it then.
bool parseSize(const QString &text, QSize &size)
{
    const QStringList parts = text.toLower().split(QLatin1Char('x'));
    if (parts.size() != 2)
        return false;
    bool okW = false, okH = false;
    size = QSize(parts[0].toInt(&okW), parts[1].toInt(&okH));
    return okW && okH && size.width() > 0 && size.height() > 0 && size.width() <= 20000 && size.height() <= 20000;
}

// Takes four numbers in the order XMIN,YMIN,XMAX,YMAX, with blanks around them allowed.
// "0,0,100,50" gives a width of 100 and a height of 50; "100,0,0,50" is refused because its width
// is not positive. The decimal sign is a point in any locale, which leaves the comma free as
// separator.
bool parseExtent(const QString &text, gis::GisExtent &extent)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toDouble(&ok);
        if (!ok)
            return false;
    }
    extent = {v[0], v[1], v[2], v[3]};
    return !extent.isEmpty() && extent.width() > 0 && extent.height() > 0;
}

} // namespace

/// "FIELD=VALUE[:COLOUR]" as the record of a category node; false when it has no field or value.
bool parseCategory(const QString &text, TMyRec &rec)
{
    // The first equals sign divides field from value, so the value may contain more of them.
    // Position 0 means an empty field and -1 no sign at all; both are refused.
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals <= 0 || equals + 1 >= text.size())
        return false;
    rec.FieldName = text.left(equals);
    rec.CategoryValue = text.mid(equals + 1);
    // The last colon divides value from colour: "LANDSCAPE=FEN:clRed" gives the value FEN and the
    // colour text clRed. A value that has a colon of its own therefore needs a closing one:
    // "A=b:c:" gives the value "b:c" and an empty colour text.
    if (const qsizetype colon = rec.CategoryValue.lastIndexOf(QLatin1Char(':')); colon >= 0) {
        rec.ColorText = rec.CategoryValue.mid(colon + 1);
        rec.CategoryValue.truncate(colon);
    }
    // Catches "FIELD=:clRed", where nothing is left once the colour has been cut off.
    return !rec.CategoryValue.isEmpty();
}

/// "LAYER:FIELD" as the record of a classification node.
bool parseClassify(const QString &text, TMyRec &rec)
{
    // Searched from the end, so the layer part may hold colons itself:
    // "C:/maps/finds.shp:Material" gives the layer "C:/maps/finds.shp" and the field "Material".
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0 || colon + 1 >= text.size())
        return false;
    rec.LayerRef = text.left(colon);
    rec.FieldName = text.mid(colon + 1);
    return true;
}

// Works in two stages: the arguments are first turned into a size, an extent and a list of clicks,
// then the project is opened, the clicks are replayed and the picture is written. Returns 2 for an
// error in the first stage and 1 for one in the second.
int runRender(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString project;
    QString output;
    QSize size(1600, 1000);
    gis::GisExtent extent;
    // Categories and classifications share one list, so their order on the command line is kept
    // even when the two kinds are mixed.
    std::vector<TMyRec> clicks;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--out") && hasValue) {
            output = args[++i];
        } else if (a == QLatin1String("--size") && hasValue) {
            if (!parseSize(args[++i], size)) {
                err << "delvescope-cli render: the size must be WIDTHxHEIGHT, for example 1920x1080\n";
                return 2;
            }
        } else if (a == QLatin1String("--extent") && hasValue) {
            if (!parseExtent(args[++i], extent)) {
                err << "delvescope-cli render: the extent must be XMIN,YMIN,XMAX,YMAX with XMIN < XMAX and YMIN < YMAX\n";
                return 2;
            }
        } else if (a == QLatin1String("--category") && hasValue) {
            TMyRec rec;
            if (!parseCategory(args[++i], rec)) {
                err << "delvescope-cli render: a category must be FIELD=VALUE or FIELD=VALUE:COLOUR, for example LANDSCAPE=FEN:clRed\n";
                return 2;
            }
            clicks.push_back(rec);
        } else if (a == QLatin1String("--classify") && hasValue) {
            TMyRec rec;
            if (!parseClassify(args[++i], rec)) {
                err << "delvescope-cli render: a classification must be LAYER:FIELD, for example allfinds.shp:Material\n";
                return 2;
            }
            clicks.push_back(rec);
        } else if (project.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            project = a;
        } else {
            err << "delvescope-cli render: unexpected argument '" << a << "'\n";
            return 2;
        }
    }
    if (project.isEmpty() || output.isEmpty()) {
        err << "Usage: delvescope-cli render PROJECT --out FILE.png [--size WxH] [--extent XMIN,YMIN,XMAX,YMAX]"
               " [--category FIELD=VALUE[:COLOUR]]... [--classify LAYER:FIELD]...\n";
        return 2;
    }

    DatasetSession session;
    gis::GisMap &map = session.map();
    if (!openProjectMap(map, project, QStringLiteral("delvescope-cli render: "), err))
        return 1;
    // What the project shows first, or the whole map; or the extent asked for.
    gis::GisViewport view;
    view.setSize(size);
    // The order of these calls matters: the whole map is the starting view, the project's initial
    // extent is applied over it, and an extent from the command line comes last so that it wins.
    view.showWhole(map.extent());
    view.setVisibleExtent(map.initialExtent());
    // parseExtent refuses empty extents, so an empty one here can only mean that --extent was not
    // given.
    if (!extent.isEmpty())
        view.setVisibleExtent(extent);

    // The display: each click as the category tree makes it, each layer's field remembered in
    // the session's memory, as in the window.
    session.rememberMapLayers();
    TDisplayController &display = session.display();
    try {
        // The hooks are installed before the first click and before the drawing, where
        // writeMapPicture hands the map's hooks to the renderer.
        display.InstallHooks();
        for (const TMyRec &click : clicks) {
            // The first click whose layer is not found ends the command, so no picture is written
            // with only part of the display applied.
            if (!display.NodeClicked(click)) {
                err << "delvescope-cli render: the layer '" << click.LayerRef
                    << "' is neither in the map nor in the project's spatialdata folder\n";
                return 1;
            }
        }
    } catch (const std::exception &error) {
        err << "delvescope-cli render: " << errorMessage(error) << "\n";
        return 1;
    }

    if (!writeMapPicture(map, view, output, QStringLiteral("delvescope-cli render: "), err))
        return 1;
    out << "Wrote " << output << " (" << size.width() << "x" << size.height() << ")\n";
    return 0;
}

} // namespace cli
