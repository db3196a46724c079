// delvescope-cli sql DATABASE.mdb "SELECT ..." [NAME=VALUE ...]
//
// Runs one Jet SQL query on an Access database (through the same cached copy the viewer
// uses) and prints the result as CSV: a header line of field names, then one line per
// row. Parameters are given as NAME=VALUE (":NAME" in the text) or N=VALUE (by position,
// from 1), whole numbers only.
#include "cli/CliCommands.h"

#include "data/uAttributeDatabase.h"
#include "data/uDataError.h"

#include <QFileInfo>

namespace cli {
namespace {

QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

int runSql(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.size() < 2) {
        err << "Usage: delvescope-cli sql DATABASE.mdb \"SELECT ...\" [NAME=VALUE ...]\n";
        return 2;
    }
    data::QueryParameters parameters;
    for (const QString &assignment : args.mid(2)) {
        const qsizetype eq = assignment.indexOf(QLatin1Char('='));
        bool ok = false;
        const qint64 value = eq > 0 ? assignment.mid(eq + 1).toLongLong(&ok) : 0;
        if (!ok) {
            err << "delvescope-cli: a parameter must be NAME=WHOLE-NUMBER, not '" << assignment << "'\n";
            return 2;
        }
        const QString name = assignment.left(eq);
        bool positional = false;
        const int position = name.toInt(&positional);
        if (positional)
            parameters.set(position - 1, value);
        else
            parameters.set(name.startsWith(QLatin1Char(':')) ? name.mid(1) : name, value);
    }
    try {
        data::AttributeDatabase db;
        const QString path = args[0];
        if (QFileInfo(path).suffix().compare(QLatin1String("sqlite"), Qt::CaseInsensitive) == 0)
            db.openCopy(path);
        else
            db.openFile(path);
        const auto rs = db.openRecordset(args[1], parameters);
        QStringList line;
        for (int f = 0; f < rs->fieldCount(); ++f)
            line << csvField(rs->field(f).name());
        out << line.join(QLatin1Char(',')) << '\n';
        for (int r = 0; r < rs->recordCount(); ++r) {
            line.clear();
            for (int f = 0; f < rs->fieldCount(); ++f) {
                const bool blob = rs->field(f).type() == data::FieldType::Binary;
                line << csvField(blob && !rs->isNull(r, f) ? QString::fromLatin1(rs->value(r, f).toByteArray().toHex())
                                                           : rs->text(r, f));
            }
            out << line.join(QLatin1Char(',')) << '\n';
        }
        out.flush();
        return 0;
    } catch (const data::DataError &error) {
        err << "delvescope-cli: " << error.message() << '\n';
        return 1;
    }
}

} // namespace cli
