#pragma once

// The photographs and section drawings of a feature: which files the attribute database names
// (by the kind of image and the database version) and the thumbnails the image viewer shows.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

namespace data {
class AttributeDatabase;
}

namespace imagekinds {
inline const QString Photos = QStringLiteral("Photos");
inline const QString Sections = QStringLiteral("Sections");
} // namespace imagekinds

/// One image of the viewer: its file, its thumbnail and what the information strip shows.
struct TFileEntry {
    QString path;          ///< full path of the image file
    QImage thumbnail;      ///< null until made
    int intervention = 0;  ///< 0 for section drawings
    int feature = 0;       ///< the feature the window was opened for
    QString description;
    QString numberText;    ///< view number of a photograph, section number of a drawing
    QString scale;
    QString viewFrom;
};

/// The four lines of the query that lists the images of `kind` ("Photos" or "Sections") of
/// the stratigraphic group numbered `feature`, for a database of `version` (1, or any other).
QStringList imageQueryLines(const QString &kind, int version, int feature);

/// An image number as its file is named: the shortest decimal text (1234 gives "1234"), a
/// fraction written with the system's decimal separator.
QString imageNumberText(double number);

/// Runs the image query of `kind` for `feature` on `database` (a query of its own, so loads
/// never disturb one another) and gives, in the query's order, one entry without thumbnail
/// for each row whose file exists: `datasetRoot`, the kind, for databases other than version 1
/// the row's site code, and the number with ".jpg", joined as folders (found without regard
/// to case, never outside the dataset). `rowCount`, when given, receives the number of rows
/// the query gave, files found or not. Throws data::DataError.
std::vector<TFileEntry> listImageFiles(const data::AttributeDatabase &database, int version, const QString &datasetRoot,
                                       const QString &kind, int feature, int *rowCount = nullptr);

/// The size of the thumbnail of an image of `size` in a 200 x 200 box: unchanged when it fits,
/// else the longer side 200 and the other in proportion, rounded half to even.
QSize thumbnailSize(QSize size);

/// The thumbnail of the image file `path` (upright as its EXIF orientation says), decoded at
/// reduced scale, without alpha; a null image when the file cannot be read. Safe on any thread.
QImage makeThumbnail(const QString &path);
