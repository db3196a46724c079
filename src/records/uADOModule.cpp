/*
 * Keeps the stored database version in step with the dataset session: its opened signal starts a
 * read of the version table, its closed signal sets the version back to 0. Queries run on the
 * session's own connection, which the module passes on without owning it.
 */
#include "records/uADOModule.h"

#include "data/uConnectionString.h"
#include "projects/DatasetSession.h"

TADOModule::TADOModule(DatasetSession &session, QObject *parent) : QObject(parent), m_session(session)
{
    // With `this` as context, Qt drops both connections when the module dies, so a session that
    // outlives it no longer calls the lambdas.
    connect(&session, &DatasetSession::opened, this, [this]() { ReadDatabaseVersion(); });
    connect(&session, &DatasetSession::closed, this, [this]() { m_version = 0; });
}

data::AttributeDatabase &TADOModule::connection()
{
    return m_session.database();
}

const data::AttributeDatabase &TADOModule::connection() const
{
    return m_session.database();
}

void TADOModule::ConnectDatabase(const QString &datasetRoot, const QString &projectName, const data::ImportProgress &progress)
{
    connection().close();
    connection().open(data::ConnectionString::forDataset(datasetRoot, projectName), progress);
}

int TADOModule::ReadDatabaseVersion()
{
    try {
        const auto rows = connection().openRecordset(QStringLiteral("SELECT tblDLV_Version.DatabaseVersion From tblDLV_Version;"));
        for (rows->first(); !rows->isEof(); rows->next())
            m_version = int(rows->fieldValue(QStringLiteral("DatabaseVersion")).toLongLong());
        return m_version;
    } catch (const data::DataError &error) {
        switch (error.kind()) {
        case data::DataErrorKind::PasswordProtected:
            m_version = 0;
            return 0;
        case data::DataErrorKind::MissingTable:
            m_version = 1;
            return 1;
        default:
            m_version = -1;
            // Here the result and m_version differ: the caller gets an error code, which must not
            // be taken for a version.
            return data::oleErrorCode(error.kind());
        }
    }
}
