#include "cli/CliCommands.h"

#include "common/ErrorMessage.h"
#include "engine/GisError.h"
#include "engine/GisMap.h"

namespace cli {

bool openProjectMap(gis::GisMap &map, const QString &project, const QString &me, QTextStream &err)
{
    try {
        map.open(project);
    } catch (const gis::GisError &error) {
        if (map.layerCount() == 0) {
            err << me << errorMessage(error) << "\n";
            return false;
        }
        err << me << "some layers could not be read:\n" << errorMessage(error) << "\n";
    }
    return true;
}

} // namespace cli
