#include "cli/CliCommands.h"

namespace cli {

int runTree(const QStringList &, QTextStream &, QTextStream &err)
{
    err << "delvescope-cli: 'tree' is not available in this build\n";
    return 2;
}

} // namespace cli
