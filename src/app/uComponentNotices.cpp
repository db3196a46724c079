#include "uComponentNotices.h"

#include <QtGlobal>

#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>
#include <sqlite3.h>

#include <openssl/crypto.h>

#ifndef DELVESCOPE_MDBTOOLS_VERSION
// Keeps the file compiling when the build does not pass a version. A value that is passed must be
// a quoted string literal, because it goes to QString::fromLatin1.
#define DELVESCOPE_MDBTOOLS_VERSION ""
#endif

namespace {

// Chaining arg() is harmless here because the inserted values are plain integers and cannot bring
// in new % markers: 3, 11, 1 gives "3.11.1".
QString threePart(int major, int minor, int patch)
{
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
}

QString projVersion()
{
    // The GDAL call returns no status, so the zeros set here are what reveals that no version was
    // filled in: a major of 0 yields a null string instead of "0.0.0".
    int major = 0, minor = 0, patch = 0;
    OSRGetPROJVersion(&major, &minor, &patch);
    return major > 0 ? threePart(major, minor, patch) : QString();
}

QString geosVersion()
{
    int major = 0, minor = 0, patch = 0;
    // GDAL tells the GEOS it was built with; false when it has none.
    if (!OGRGetGEOSVersion(&major, &minor, &patch))
        return {};
    return threePart(major, minor, patch);
}

// Turns <, >, & and double quotes into entities, so that "A & B" becomes "A &amp; B". Apply it
// once per field, as a second pass would escape the & again.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

// The order of the entries is the order on the page. Each entry is a positional list of strings,
// so two swapped texts would still compile; check the order when adding one. Licence paths are
// only shown as text, and nothing here checks that they exist.
std::vector<TComponentNotice> ComponentNotices()
{
    const QString lgpl3 = QStringLiteral("/usr/share/common-licenses/LGPL-3");
    return {
        {QStringLiteral("Qt"), QString::fromLatin1(qVersion()),
         QStringLiteral("windows, drawing, printing, charts and SVG icons (Qt Core, Gui, Widgets, Print Support, "
                        "Concurrent, Charts, Svg)"),
         QStringLiteral("Copyright (C) 2016-2022 The Qt Company Ltd. and other contributors"),
         QStringLiteral("GNU Lesser General Public License version 3 or GNU General Public License version 2 "
                        "(Qt Charts: GNU General Public License version 3 or later)"),
         lgpl3},
        {QStringLiteral("GDAL/OGR"), QString::fromLatin1(GDALVersionInfo("RELEASE_NAME")),
         QStringLiteral("reading and writing shapefiles, rasters and the other GIS formats"),
         QStringLiteral("Copyright (c) 1998-2005 Frank Warmerdam; Copyright (c) 2007-2022 Even Rouault and "
                        "the GDAL contributors"),
         QStringLiteral("MIT/X style (Expat) licence"), {}},
        {QStringLiteral("PROJ"), projVersion(), QStringLiteral("coordinate reference systems (through GDAL)"),
         QStringLiteral("Gerald I. Evenden; Copyright (c) 2000 Frank Warmerdam and the PROJ contributors"),
         QStringLiteral("MIT/X style licence; its EPSG dataset is used under the EPSG terms of use"), {}},
        {QStringLiteral("GEOS"), geosVersion(), QStringLiteral("geometry operations (through GDAL)"),
         QStringLiteral("Copyright (C) 2001-2011 Vivid Solutions Inc., Refractions Research Inc. and the GEOS "
                        "contributors"),
         QStringLiteral("GNU Lesser General Public License version 2.1 or later"),
         QStringLiteral("/usr/share/common-licenses/LGPL-2.1")},
        {QStringLiteral("SQLite"), QString::fromLatin1(sqlite3_libversion()),
         QStringLiteral("the copy of the attribute database the program reads"),
         QStringLiteral("D. Richard Hipp and the SQLite authors, who have dedicated the code to the public domain"),
         QStringLiteral("Public domain"), {}},
        {QStringLiteral("OpenSSL"), QString::fromLatin1(OpenSSL_version(OPENSSL_VERSION_STRING)),
         QStringLiteral("the SHA-256 checksums of the open archive (its libcrypto)"),
         QStringLiteral("Copyright (c) 1998-2023 The OpenSSL Project Authors; Copyright (c) 1995-1998 Eric A. Young, "
                        "Tim J. Hudson"),
         QStringLiteral("Apache License 2.0"), QStringLiteral("/usr/share/common-licenses/Apache-2.0")},
        {QStringLiteral("mdbtools"), QString::fromLatin1(DELVESCOPE_MDBTOOLS_VERSION),
         QStringLiteral("reading the Microsoft Access attribute database"),
         QStringLiteral("Copyright (C) 2000-2016 Brian Bruns and the mdbtools contributors"),
         QStringLiteral("GNU Lesser General Public License version 2 or later (the library)"),
         QStringLiteral("/usr/share/common-licenses/LGPL-2")},
        {QStringLiteral("GLib"), {}, QStringLiteral("used by mdbtools"),
         QStringLiteral("Copyright (C) 1995-1998 Peter Mattis, Spencer Kimball, Josh MacDonald and the GLib "
                        "contributors"),
         QStringLiteral("GNU Lesser General Public License version 2.1 or later"),
         QStringLiteral("/usr/share/common-licenses/LGPL-2.1")},
        {QStringLiteral("Liberation fonts"), {},
         QStringLiteral("the metric-compatible stand-in for Arial that the windows ask for"),
         QStringLiteral("Copyright (c) 2012 Red Hat, Inc."), QStringLiteral("SIL Open Font License 1.1"), {}},
    };
}

QString NoticesPage()
{
    QString page;
    page += QStringLiteral("<html><body style=\"font-family: Arial; font-size: 9pt\">");
    // This literal enters the page as markup without passing through escaped(), hence the
    // hand-written entities around "package".
    page += QStringLiteral(
        "<h3>Acknowledgements</h3>"
        "<p>Delvescope is built on free software. Thanks to the developers of the components below, "
        "whose work draws the maps and reads the excavation records.</p>"
        "<p>The libraries are linked dynamically and come from the operating system's packages, "
        "which carry each component's full copyright file (/usr/share/doc/&lt;package&gt;/copyright). "
        "The versions are those this copy of Delvescope is running with.</p>");
    page += QStringLiteral("<h3>Licence notices</h3>");
    for (const TComponentNotice &component : ComponentNotices()) {
        page += QStringLiteral("<p><b>%1</b>").arg(escaped(component.name));
        if (!component.version.isEmpty())
            page += QStringLiteral(" %1").arg(escaped(component.version));
        page += QStringLiteral(": %1.<br>%2.<br>Licence: %3")
                    .arg(escaped(component.role), escaped(component.copyright), escaped(component.licence));
        if (!component.licenceFile.isEmpty())
            page += QStringLiteral(" (full text in %1)").arg(escaped(component.licenceFile));
        // The full stop is added last so that it follows the licence file when there is one: "...
        // Licence: Apache License 2.0 (full text in /usr/share/common-licenses/Apache-2.0)."
        page += QStringLiteral(".</p>");
    }
    page += QStringLiteral("</body></html>");
    return page;
}
