#include "cli/CliCommands.h"

namespace cli {

int runRender(const QStringList &, QTextStream &, QTextStream &err)
{
    err << "delvescope-cli: 'render' is not available in this build\n";
    return 2;
}

} // namespace cli
