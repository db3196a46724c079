#pragma once

// The importer's reading of one Access table through libmdb (see uMdbImporter.h): its columns
// as the copy declares them, and its rows as cells, either all of them in the order libmdb
// walks the table or only those on a run of its data pages, so that several readers, each on
// a handle of its own, can share one table.

#include <QString>

#include <glib.h>
// glib first: mdbtools.h includes it inside extern "C".
#include <mdbtools.h>

#include <memory>
#include <string>
#include <vector>

namespace data::mdbimport {

/// One value read from a row.
struct Cell {
    enum Kind { Null, Int, Real, Text, Blob } kind = Null;
    qint64 i = 0;
    double d = 0;
    std::string bytes; ///< UTF-8 text or blob bytes
};

/// How one Access column is read and declared.
struct ColumnReader {
    MdbColumn *col = nullptr;
    int index = 0;
    QString name;
    QString declaredType;
    bool text = false; ///< Text or Memo (collated without case)
    bool wholeNumber = false; ///< Byte, Integer or Long Integer
    std::vector<char> buffer;
    int length = 0;
};

/// A failure of the import: one of MdbImportExit and its message.
class ImportFailure {
public:
    ImportFailure(int code, QString message) : code(code), message(std::move(message)) {}
    int code;
    QString message;
};

struct MdbCloser {
    void operator()(MdbHandle *h) const { mdb_close(h); }
};
struct TableFreer {
    void operator()(MdbTableDef *t) const { mdb_free_tabledef(t); }
};
using MdbPtr = std::unique_ptr<MdbHandle, MdbCloser>;
using TablePtr = std::unique_ptr<MdbTableDef, TableFreer>;

/// Opens the Access file read-only with its catalogue read; throws ImportFailure.
MdbPtr openAccessFile(const QString &mdbPath);

/// The user tables of an opened file, as indexes into its catalogue, in catalogue order.
std::vector<unsigned int> userTables(MdbHandle *mdb);

/// Reads the rows of one Access table.
class TableReader {
public:
    /// Throws ImportFailure when the table or its columns cannot be read.
    TableReader(MdbHandle *mdb, MdbCatalogEntry *entry);

    const std::vector<ColumnReader> &columns() const { return m_columns; }

    /// The table's data pages in the order libmdb reads them (none past the first that lies
    /// beyond `fileSize` bytes). False when its usage map is of a kind libmdb reads only by
    /// searching the file page by page.
    bool dataPages(qint64 fileSize, std::vector<guint32> *pages) const;

    /// From now on next() reads only the rows on these data pages (from dataPages()), as
    /// libmdb's own walk reads them there.
    void restrictToPages(const guint32 *first, const guint32 *last);

    /// Reads the next row into cells(); false at the end of the table (or of its pages).
    bool next();

    /// Whether reading ended because a page could not be read (the rest of the table is lost,
    /// as in libmdb's own walk).
    bool pageFailed() const { return m_pageFailed; }

    std::vector<Cell> &cells() { return m_cells; }

private:
    static bool needsBinding(int type);
    bool nextOnPages();
    void readNullMask();
    void readCell(ColumnReader &c, Cell &cell, bool emptyTextIsNull);

    MdbHandle *m_mdb;
    TablePtr m_table;
    std::vector<ColumnReader> m_columns;
    std::vector<Cell> m_cells;
    std::vector<unsigned char> m_nulls;
    std::vector<MdbField> m_fields;
    bool m_paged = false;
    const guint32 *m_page = nullptr;
    const guint32 *m_pagesEnd = nullptr;
    unsigned int m_pageRows = 0;
    unsigned int m_nextRow = 0;
    bool m_pageFailed = false;
};

} // namespace data::mdbimport
