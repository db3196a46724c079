#pragma once

// A sample dataset to break: the small sample written once per layout for the test program,
// copied afresh for each test, with the copy of its attribute database, its shapefiles, its
// pictures and its category tree open to edits.

#include "categories/uMyRec.h"
#include "checks/DatasetCheck.h"
#include "support/TestSupport.h"

#include <QMap>
#include <QString>

#include <memory>

struct sqlite3;

namespace checktest {

/// The folder of the small sample dataset of `layout` (1 or 2), written on first use.
QString sampleRoot(int layout);
inline const QString kName = QStringLiteral("WendlowFen");

/// Every file under `root` with the SHA-256 of its bytes, by path relative to `root`.
QMap<QString, QByteArray> checksums(const QString &root);

class DatasetCopy {
public:
    /// A fresh copy of the sample of `layout`, its database copied into SQLite beside it.
    explicit DatasetCopy(int layout = 1);
    ~DatasetCopy();

    QString root() const { return m_dir.path() + QStringLiteral("/") + kName + QLatin1Char('/'); }
    QString file(const QString &relative) const { return root() + relative; }
    QString projectFile() const { return file(kName + QStringLiteral(".ini")); }

    /// Runs SQL on the database copy (fails the test on an error).
    void exec(const QString &sql);
    /// The first column of the first row of a query (0 when none).
    qint64 number(const QString &sql);
    /// Adds a shape to the shapefile `relative`: a copy of its first shape with `field` := `value`.
    void addShape(const QString &relative, const QString &field, qint64 value);
    /// Adds `offset` to `field` of every shape of the shapefile `relative`.
    void shiftShapes(const QString &relative, const QString &field, qint64 offset);
    /// Deletes the shapes of the shapefile `relative` whose `field` is `value`.
    void removeShapes(const QString &relative, const QString &field, qint64 value);
    /// Writes `bytes` over the file `relative`.
    void overwrite(const QString &relative, const QByteArray &bytes);
    void remove(const QString &relative);

    /// The category tree's records as the viewer reads them, with `extra` added.
    std::vector<TMyRec> treeRecords(const std::vector<TMyRec> &extra = {}) const;

    /// What the window would check: the edited database copy, the tree as given.
    checks::CheckSource source(std::optional<std::vector<TMyRec>> tree = std::nullopt) const;

private:
    testsupport::TempDir m_dir;
    QString m_copy;
    sqlite3 *m_db = nullptr;
};

} // namespace checktest
