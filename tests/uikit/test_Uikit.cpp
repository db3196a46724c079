#include "uikit/uFontNames.h"
#include "uikit/uStatusPanels.h"
#include "uikit/uVistaFuncs.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

#include <algorithm>

TEST(FontRule, KeepsSegoeUiAndFallsBackToTahomaWhereItIsMissing)
{
    EXPECT_FALSE(IsWindowsVistaOrLater());

    QWidget segoe;
    segoe.setFont(QFont("Segoe UI", 9));
    SetVistaFonts(&segoe);
    EXPECT_EQ(segoe.font().family(), "Segoe UI");
    EXPECT_EQ(segoe.font().pointSize(), 9);

    QWidget arial;
    arial.setFont(QFont("Arial", 8));
    SetVistaFonts(&arial);
    // QFontInfo reports the font actually matched, while QFont::family() only echoes the requested
    // name.
    const bool segoeInstalled = QFontInfo(QFont("Segoe UI")).family() == "Segoe UI";
    EXPECT_EQ(arial.font().family(), segoeInstalled ? "Segoe UI" : "Tahoma");
    EXPECT_EQ(arial.font().pointSize(), segoeInstalled ? 9 : 8);

    // Off Windows the rule leaves a window's designed font alone.
    QWidget designed;
    designed.setFont(QFont("Arial", 8));
    ApplyFontRule(&designed);
    EXPECT_EQ(designed.font().family(), "Arial");
}

namespace {

/// Liberation Sans renamed "Pictograph Sans" and declaring, as a symbol font or TeX's cmex10
/// does, no script but symbols. Empty when the system has no Liberation Sans.
QByteArray symbolFont()
{
    QFile file(QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    // The table directory: a 12-byte header with the table count at 4, then 16 bytes a table
    // (tag, checksum, offset, length). A symbol font maps no Unicode letters (here: the
    // character map and the glyph names that one could be made from are hidden under other
    // tags) and its OS/2 table names no Unicode range (at 42) and only the symbol code page
    // (at 78).
    const auto u32 = [&bytes](int at) {
        return quint32(uchar(bytes.at(at))) << 24 | quint32(uchar(bytes.at(at + 1))) << 16 | quint32(uchar(bytes.at(at + 2))) << 8 |
               quint32(uchar(bytes.at(at + 3)));
    };
    const int tables = (uchar(bytes.at(4)) << 8) | uchar(bytes.at(5));
    for (int i = 0; i < tables; ++i) {
        if (bytes.mid(12 + 16 * i, 4) == "cmap")
            bytes.replace(12 + 16 * i, 4, "cmaq");
        if (bytes.mid(12 + 16 * i, 4) == "post")
            bytes.replace(12 + 16 * i, 4, "posu");
        if (bytes.mid(12 + 16 * i, 4) == "OS/2") {
            const int table = int(u32(12 + 16 * i + 8));
            bytes.replace(table + 42, 16, QByteArray(16, '\0'));
            bytes.replace(table + 78, 8, QByteArray("\x80\0\0\0\0\0\0\0", 8));
        }
    }
    // The family name, in the name table's 8-bit and UTF-16BE records.
    const auto utf16be = [](const char *text) {
        QByteArray out;
        for (const char *c = text; *c; ++c)
            out.append('\0').append(*c);
        return out;
    };
    bytes.replace("Liberation Sans", "Pictograph Sans");
    bytes.replace(utf16be("Liberation Sans"), utf16be("Pictograph Sans"));
    return bytes;
}

} // namespace

TEST(FontNames, OfferFontsThatShowLettersAndNoneThatCannot)
{
    const QByteArray font = symbolFont();
    if (font.isEmpty())
        GTEST_SKIP() << "Liberation Sans is not installed";
    const int id = QFontDatabase::addApplicationFontFromData(font);
    ASSERT_GE(id, 0);
    ASSERT_TRUE(QFontDatabase::families().contains("Pictograph Sans")) << "the font database lists the symbol font";

    const QStringList names = ScreenFontNames();
    EXPECT_FALSE(names.contains("Pictograph Sans"));
    for (const char *readable : {"Liberation Sans", "Liberation Serif", "Arial", "Courier New"})
        EXPECT_TRUE(names.contains(readable)) << readable;
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(names, sorted);
    QFontDatabase::removeApplicationFont(id);
}
