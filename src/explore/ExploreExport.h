#pragma once

// Writing what a query found, as files: the facet counts and the date profile as CSV (in the
// record browser's form: Windows-1252, CR LF, a header line), and the finds as GeoJSON, either
// the points of the finds with coordinates or the outlines of the interventions with their
// counts. Every file is written to a temporary file and renamed into place; a failure throws
// ProgramError naming the file and the reason, and leaves no file behind.

#include "explore/DateProfile.h"
#include "explore/FindSearch.h"

#include <QString>

namespace gis {
class GisMap;
}

namespace explore {

/// "Value,Count", then one line per value (facetValues()).
void writeCountsCsv(const std::vector<FacetValue> &values, const QString &path);
/// "First year,Last year,Sum", then one line per bin.
void writeProfileCsv(const std::vector<ProfileBin> &bins, const QString &path);
/// A FeatureCollection of points, one per find of the result with coordinates, with its
/// object number, material, object and date term. Returns the number of points.
int writeFindPointsGeoJson(const FindIndex &index, const SearchResult &result, const QString &path);
/// A FeatureCollection of the outlines of the interventions holding the result's finds (from
/// the map's "Archaeological base mapping"), each with its number and count. Returns the
/// number of outlines.
int writeInterventionsGeoJson(const gis::GisMap &map, const SearchResult &result, const QString &path);

} // namespace explore
