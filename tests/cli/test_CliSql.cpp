// delvescope-cli sql: CSV out of a real Access file, and its errors.
#include "cli/CliCommands.h"

#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

struct CliRun {
    int code = 0;
    QString out;
    QString err;
};

// Calls the command function in the test process and keeps its return code and both outputs. The
// streams hold pointers to the strings in run, so run is declared before them and outlives them.
CliRun sql(const QStringList &args)
{
    // The variable belongs to the whole process and stays set after the call, so later tests see
    // it too.
    qputenv("DELVESCOPE_MDB_IMPORT", QFile::encodeName(testsupport::builtProgram(QStringLiteral("delvescope-mdb-import"))));
    CliRun run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.code = cli::runSql(args, out, err);
    out.flush();
    err.flush();
    return run;
}

TEST(CliSql, PrintsTheResultAsCsv)
{
    const QString mdb = testsupport::fixturePath(QStringLiteral("access/testAccess2_2000.mdb"));
    // The third column is a quoted constant with the value a, "b". It holds a comma and quotes, so
    // the CSV has to quote it again and double the inner quotes. Row 2 has no date and therefore
    // ends in a bare comma.
    CliRun run = sql({mdb, QStringLiteral("SELECT ID, ShortTextField, \"a, \"\"b\"\"\" AS Quoted, YesNoField, DateField FROM Table1 "
                                       "WHERE ID >= :first ORDER BY ID"),
                   QStringLiteral("first=1")});
    EXPECT_EQ(run.code, 0) << qPrintable(run.err);
    EXPECT_EQ(run.out, QStringLiteral("ID,ShortTextField,Quoted,YesNoField,DateField\n"
                                      "1,the quick,\"a, \"\"b\"\"\",True,2015-06-24\n"
                                      "2,普林斯顿大学,\"a, \"\"b\"\"\",False,\n"));
    // A ? has no name, so its value is given by position: 1=2 sets the first one to 2, and one row
    // has that ID.
    run = sql({mdb, QStringLiteral("SELECT Count(*) AS n FROM Table1 WHERE ID = ?"), QStringLiteral("1=2")});
    EXPECT_EQ(run.out, QStringLiteral("n\n1\n"));
}

TEST(CliSql, ReportsErrorsInItsOwnWords)
{
    const QString mdb = testsupport::fixturePath(QStringLiteral("access/testAccess2_2000.mdb"));
    CliRun run = sql({mdb, QStringLiteral("SELECT * FROM tblDLV_Version")});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("no table or query named tblDLV_Version"))) << qPrintable(run.err);
    run = sql({QStringLiteral("/no/such/file.mdb"), QStringLiteral("SELECT 1")});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("not found")));
    // Code 2 is for unusable arguments, here a missing statement and the value abc, while a failed
    // query or file gives 1.
    EXPECT_EQ(sql({mdb}).code, 2);
    EXPECT_EQ(sql({mdb, QStringLiteral("SELECT 1"), QStringLiteral("x=abc")}).code, 2);
}

} // namespace
