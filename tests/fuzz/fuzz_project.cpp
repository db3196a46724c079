// Fuzz target: project files and layer configuration files of any content load or give an
// error; nothing crashes.
#include "FuzzSeeds.h"

#include "common/IniDocument.h"

#include "engine/GisError.h"
#include "engine/GisLayerVector.h"
#include "engine/GisMap.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <unistd.h>

extern "C" const char *const *DelvescopeFuzzSeeds()
{
    static const char *const seeds[] = {
        "[TatukGIS]\nCS.EPSG=27700\nVisibleExtent.XMin=0\nBackgroundColor=0:128:255\n"
        "[TatukGIS Layer1]\nName=A\nPath=spatialdata\\\\a.shp\nConfig=a\n[TatukGIS Layer2]\nPath=\n"
        "[TatukGIS Hierarchy]\nGroup=A\n",
        "[TatukGIS Layer]\nActive=NO\nScope=LANDSCAPE <> 'x'\nArea.Color=RED\nMarker.Size=-3\n"
        "Label.Position=ANY:FLOW\nMinZoom=5\nMaxZoom=1\n[TatukGIS Layer 1]\nQuery=LANDSCAPE In ('a')\nVisible=0\n",
        nullptr};
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // As a layer configuration file.
    const IniDocument ini(bytes, IniDocument::RepeatedSections::Joined);
    gis::GisLayerVector layer(QString(), "fuzz");
    layer.addField({"LANDSCAPE", gis::GisFieldType::String, 20, 0});
    const auto s = layer.createShape(gis::GisShapeType::Point);
    layer.addPoint(s, QPointF(1, 1));
    layer.readConfig(ini);
    layer.drawSections();
    for (const gis::GisSection &section : layer.sections())
        (void)section.keys();

    // As a project file (layers it names may or may not exist).
    static const QString folder = QDir::temp().filePath(QStringLiteral("delvescope-fuzz-%1").arg(::getpid()));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath("p.ttkgp");
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(bytes);
        f.close();
        gis::GisMap map;
        try {
            map.open(path);
        } catch (const gis::GisError &) {
            // reported to the user; not a fault
        }
        (void)map.warnings();
    }
    return 0;
}
