#include "cli/CliCommands.h"

namespace cli {

int runInfo(const QStringList &, QTextStream &, QTextStream &err)
{
    err << "delvescope-cli: 'info' is not available in this build\n";
    return 2;
}

} // namespace cli
