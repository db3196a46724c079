#include "cli/CliCommands.h"

namespace cli {

int runSql(const QStringList &, QTextStream &, QTextStream &err)
{
    err << "delvescope-cli: 'sql' is not available in this build\n";
    return 2;
}

} // namespace cli
