#include "cli/CliCommands.h"

namespace cli {

int runExport(const QStringList &, QTextStream &, QTextStream &err)
{
    err << "delvescope-cli: 'export' is not available in this build\n";
    return 2;
}

} // namespace cli
