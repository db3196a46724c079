#pragma once

// The program's one gateway to the attribute database of the open dataset: the connection
// (the dataset session's), the stored database version, and (with the record windows) the
// shared queries.

#include "data/uAttributeDatabase.h"

#include <QObject>
#include <QString>

class DatasetSession;

class TADOModule : public QObject {
    Q_OBJECT
public:
    /// Reads the version of each dataset `session` opens; `session` must outlive the module.
    explicit TADOModule(DatasetSession &session, QObject *parent = nullptr);

    /// Closes an open connection and opens the database of the dataset in `datasetRoot`:
    /// "AttributeData", a separator, `projectName` and ".mdb". Throws data::DataError.
    void ConnectDatabase(const QString &datasetRoot, const QString &projectName, const data::ImportProgress &progress = {});

    /// Reads the version table; the last row wins. A database without the table is version 1;
    /// one that refuses access is 0. Any other failure stores -1 and returns the error's code.
    /// An empty table leaves the stored version as it was.
    int ReadDatabaseVersion();

    /// The stored version (0 until one was read).
    int version() const { return m_version; }
    data::AttributeDatabase &connection();
    const data::AttributeDatabase &connection() const;

private:
    DatasetSession &m_session;
    int m_version = 0;
};
