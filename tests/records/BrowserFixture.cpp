/*
 * Builds the record browser's test table as a real SQLite file, then opens it through the
 * program's own database and query classes. The SQL is run with the plain sqlite3 interface, that
 * connection is closed, and only then is the file handed to the AttributeDatabase, on which the
 * query of all finds is opened. A separate polling helper answers modal dialogs while the test's
 * own call is blocked inside them.
 */
#include "BrowserFixture.h"

#include "data/uRecordset.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace browsertest {

namespace {

QString findsSql(int extraRows)
{
    QString sql = QStringLiteral(
        "CREATE TABLE Finds (SourceRecID INTEGER, Material VARCHAR(25), \"Context Number\" INTEGER, Weight INTEGER, "
        "FabricGroup VARCHAR(10), Object VARCHAR(100), FindDescription LONGTEXT);"
        "INSERT INTO Finds VALUES (1, 'Bone', 1234, 12, 'Fabric A', 'Pot, rim', 'short memo');"
        "INSERT INTO Finds VALUES (2, 'Pottery', 1234, NULL, NULL, 'He said \"no\"', "
        "'A memo of forty characters and more, to be read in full');"
        "INSERT INTO Finds VALUES (3, 'bone', 1300, 5, 'Fabric B', 'Flint flake', NULL);"
        "INSERT INTO Finds VALUES (4, 'Flint', 1300, 7, NULL, 'Caf\u00e9', 'line 1' || char(13) || char(10) || 'line 2');");
    // The recursive part yields k = 1 even when no rows are wanted, so the final WHERE keeps that
    // row out for extraRows = 0. With 3 it adds SourceRecID 5, 6 and 7 with Weight 1, 2 and 3. The
    // arg call fills both places of %1 and touches this literal only.
    sql += QStringLiteral("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < %1) "
                          "INSERT INTO Finds SELECT 4 + k, 'Extra', 2000, k, NULL, 'Extra find', NULL FROM n WHERE %1 > 0;")
               .arg(extraRows);
    return sql;
}

} // namespace

FindsTable::FindsTable(int extraRows) : FindsTable(findsSql(extraRows))
{
}

FindsTable::FindsTable(const QString &sql)
{
    const QString path = m_dir.filePath(QStringLiteral("finds.sqlite"));
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    char *error = nullptr;
    // A failing statement is recorded as a test failure but does not stop the constructor, so the
    // error text is freed and the connection closed on both paths; sqlite3_free accepts null.
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK)
        ADD_FAILURE() << error;
    sqlite3_free(error);
    sqlite3_close(db);
    m_db.openCopy(path);
    m_query = std::make_unique<data::DataQuery>(m_db);
    m_query->setSql(QStringLiteral("SELECT * FROM Finds"));
    data::Recordset &rows = m_query->open();
    // A table made from a caller's own SQL may lack this column, so the title is set only where
    // the field exists.
    if (rows.fieldIndex(QStringLiteral("FabricGroup")) >= 0)
        rows.fieldByName(QStringLiteral("FabricGroup")).setDisplayLabel(QStringLiteral("Fabric Group"));
}

// Call this before the action that opens the dialog: the action blocks in the dialog's event loop,
// and the timer fires from inside that loop.
void whenModal(std::function<void(QWidget *modal)> answer)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer]() {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // Stopped before the answer runs, because the answer may itself run an event loop, and a
        // timer still going would then answer a second time.
        timer->stop();
        timer->deleteLater();
        answer(modal);
    });
    timer->start();
}

} // namespace browsertest
