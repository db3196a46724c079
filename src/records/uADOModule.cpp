#include "records/uADOModule.h"

#include "data/uConnectionString.h"

void TADOModule::ConnectDatabase(const QString &datasetRoot, const QString &projectName, const data::ImportProgress &progress)
{
    m_connection.close();
    m_connection.open(data::ConnectionString::forDataset(datasetRoot, projectName), progress);
}

int TADOModule::ReadDatabaseVersion()
{
    try {
        const auto rows = m_connection.openRecordset(QStringLiteral("SELECT tblDLV_Version.DatabaseVersion From tblDLV_Version;"));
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
            return data::oleErrorCode(error.kind());
        }
    }
}
