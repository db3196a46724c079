#pragma once

// Small databases made by code for the data layer's tests: SQLite files laid out as
// delvescope-mdb-import lays out its copies, holding the tables the program's queries read.

#include <QString>
#include <QStringList>

namespace datatest {

enum class VersionTable { Absent, Empty, Two };

/// Writes an excavation database (features, groups, contexts, finds, samples, images)
/// to `path`. Returns false on failure.
bool makeExcavationCopy(const QString &path, VersionTable version = VersionTable::Two);

/// Runs SQL statements on an SQLite file (made when missing); false on the first failure.
bool execSql(const QString &path, const QStringList &statements);

/// The program's query texts, joined as the program joins them.
QString allFindsSql();
QString allSamplesSql();
QString searchSql();
QString featureFindsSql();
QString featureSamplesSql();
QString featureDatesSql();
QString narrativeSql(int feature);
QString imagesSql(bool photos, bool version1, int feature);

} // namespace datatest
