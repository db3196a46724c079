// The one INI model: the registry, project and layer configuration files are read through it,
// the project file's paths rewritten and the sample generator's files written with it.
#include "common/IniDocument.h"

#include <gtest/gtest.h>

namespace {

using Repeated = IniDocument::RepeatedSections;

QStringList keysOf(const std::vector<IniDocument::Entry> &entries)
{
    QStringList keys;
    for (const IniDocument::Entry &e : entries)
        keys << e.key + QLatin1Char('=') + e.value;
    return keys;
}

} // namespace

TEST(IniDocument, ReadsAsWindowsDoes)
{
    const IniDocument ini(QByteArray("\xEF\xBB\xBF[Projects]\r\n"
                                     "  Wendlow = /data/w/ \r\n"
                                     "; Old=/gone/\r\n"
                                     "# also a comment\r\n"
                                     "no equals sign\r\n"
                                     "Quoted=\"  spaced  \"\r\n"
                                     "Wendlow=/second/\r\n"
                                     "[ details ]\r\n"
                                     "1=Caf\xE9 = by the fen\r\n"
                                     "[PROJECTS]\r\n"
                                     "Later=/ignored/\r\n"));
    EXPECT_EQ(ini.sectionNames(), (QStringList{"Projects", "details"}));
    const auto projects = ini.entries("projects");
    ASSERT_EQ(projects.size(), 3u);
    EXPECT_EQ(projects[0].key, "Wendlow");
    EXPECT_EQ(projects[0].value, "/data/w/");
    EXPECT_EQ(projects[1].value, "  spaced  ");
    EXPECT_EQ(projects[2].value, "/second/"); // a repeated key is a line of its own
    EXPECT_EQ(ini.value("PROJECTS", "wendlow"), "/data/w/"); // the first one wins a look-up
    EXPECT_EQ(ini.value("Details", "1"), QStringLiteral("Caf\u00E9 = by the fen")); // not UTF-8: Windows-1252
    EXPECT_EQ(ini.value("Projects", "Later"), std::nullopt); // only the first section of a name counts
    EXPECT_EQ(ini.value("Nothing", "x"), std::nullopt);
    EXPECT_EQ(IniDocument(QByteArray("[A]\nk=Caf\xC3\xA9\n")).value("A", "k"), QStringLiteral("Caf\u00E9"));
}

TEST(IniDocument, JoinedSectionsReadAsOneAndUniqueEntriesKeepTheFirstOfEachKey)
{
    // As the map engine reads a project: a repeated section adds to the first; of repeated
    // keys the first counts; an empty key and lines before any section are no entries.
    const QByteArray text("Before=1\n"
                          "[TatukGIS Layer]\n"
                          "Caption=Features\n"
                          "=no key\n"
                          "caption=Second\n"
                          "[Other]\n"
                          "x=1\n"
                          "[TATUKGIS LAYER]\n"
                          "Legend=F\n"
                          "CAPTION=Third\n");
    const IniDocument joined(text, Repeated::Joined);
    EXPECT_EQ(keysOf(joined.uniqueEntries("tatukgis layer")), (QStringList{"Caption=Features", "Legend=F"}));
    EXPECT_EQ(joined.entries("TatukGIS Layer").size(), 5u);
    EXPECT_EQ(joined.value("TatukGIS Layer", "legend"), "F");
    EXPECT_EQ(joined.sectionName("tatukgis layer"), "TatukGIS Layer");
    EXPECT_EQ(joined.sectionNames(), (QStringList{"TatukGIS Layer", "Other"}));
    EXPECT_EQ(joined.sectionName("None"), QString());
    EXPECT_FALSE(joined.hasSection(QString()));

    const IniDocument first(text);
    EXPECT_EQ(first.value("TatukGIS Layer", "Legend"), std::nullopt);
    EXPECT_EQ(keysOf(first.uniqueEntries("TatukGIS Layer")), (QStringList{"Caption=Features"}));
}

TEST(IniDocument, LineEndsHeadersAndEncodings)
{
    // A lone CR ends a line; an unclosed header names its section; blanks are spaces and tabs.
    const IniDocument ini(QByteArray("[A]\rk=1\r[B\n\tv = 'q' \r\n[C]\nempty=\nx=\"\"\n"));
    EXPECT_EQ(ini.value("A", "k"), "1");
    EXPECT_EQ(ini.value("B", "v"), "q");
    EXPECT_EQ(ini.value("C", "empty"), "");
    EXPECT_EQ(ini.value("C", "x"), "");
    EXPECT_FALSE(ini.isUtf8());
    EXPECT_TRUE(IniDocument(QByteArray("\xEF\xBB\xBF[A]\n")).isUtf8());
    // Bytes that are not UTF-8 are Windows-1252, in names too.
    const IniDocument ansi(QByteArray("[Caf\xE9]\nN\xE9=\x80\n"));
    EXPECT_EQ(ansi.value(QStringLiteral("CAF\u00C9"), QStringLiteral("n\u00E9")), QStringLiteral("\u20AC"));
}

TEST(IniDocument, UnchangedTextWritesBackByteForByte)
{
    for (const QByteArray &text : {QByteArray("[A]\r\nk = v\n\r\n  ; c\rx\r\n[B]\r\nlast=1"), QByteArray(),
                                   QByteArray("\xEF\xBB\xBF[A]\nk=1\n"), QByteArray("\n\n\r"), QByteArray("junk\0x", 6)}) {
        EXPECT_EQ(IniDocument(text).toBytes(), text);
        EXPECT_EQ(IniDocument(text, Repeated::Joined).toBytes(), text);
    }
}

TEST(IniDocument, WritesAsWindowsProgramsDo)
{
    // A new document: sections in order with an empty line between, CR LF, Windows-1252.
    IniDocument ini;
    ini.setValue("TatukGIS", "Name", QStringLiteral("Caf\u00E9"));
    ini.setValue("TatukGIS Layer1", "Path", "a.shp");
    ini.setValue("TatukGIS", "Size", "3"); // into the first section, after its last key
    ini.setValue("tatukgis", "NAME", "Fen"); // replaces the line
    EXPECT_EQ(ini.toBytes(), QByteArray("[TatukGIS]\r\nNAME=Fen\r\nSize=3\r\n\r\n[TatukGIS Layer1]\r\nPath=a.shp\r\n"));

    // An existing file keeps its line ends and code; added keys go after the last key line,
    // before comments and blank lines that follow it.
    IniDocument file(QByteArray("[Projects]\nA=/a/\n\n; end\n[Details]\nA=First"));
    const int added = file.addEntry("Projects", "A", "/again/");
    EXPECT_EQ(added, 2);
    EXPECT_TRUE(file.setEntry(file.entries("Details")[0].line, "B", "Second"));
    EXPECT_FALSE(file.setEntry(3, "x", "y")); // a comment is no key line
    file.addEntry("Details", "C", "Third");
    file.addEntry("New", "k", "v");
    EXPECT_EQ(file.toBytes(), QByteArray("[Projects]\nA=/a/\nA=/again/\n\n; end\n[Details]\nB=Second\nC=Third\n\n[New]\nk=v"));

    // A UTF-8 file gets UTF-8 text.
    IniDocument utf8(QByteArray("[A]\r\nk=Caf\xC3\xA9\r\n"));
    utf8.setValue("A", "m", QStringLiteral("\u00E9"));
    EXPECT_EQ(utf8.toBytes(), QByteArray("[A]\r\nk=Caf\xC3\xA9\r\nm=\xC3\xA9\r\n"));
}

TEST(IniDocument, MoveKeyToEndKeepsEveryOtherByte)
{
    struct Case {
        const char *before;
        const char *after;
    };
    const Case cases[] = {
        {"[L1]\r\nPath=a\\b\r\nName=x\r\n[L2]\r\nName=y\r\n", "[L1]\r\nName=x\r\nPath=a\\\\b\r\n[L2]\r\nName=y\r\n"},
        // the moved key was the file's last line, without a break: the file still ends without one
        {"[L1]\nName=x\nPath=a\\b", "[L1]\nName=x\nPath=a\\\\b"},
        {"[L1]\nPath=a\\b\nName=x", "[L1]\nName=x\nPath=a\\\\b"},
        // no such key: added after the last key line, before the trailing comment
        {"[L1]\nName=x\n; note\n", "[L1]\nName=x\nPath=a\\\\b\n; note\n"},
    };
    for (const Case &c : cases) {
        IniDocument ini{QByteArray(c.before)};
        EXPECT_TRUE(ini.moveKeyToEnd("l1", "Path", "a\\\\b"));
        EXPECT_EQ(ini.toBytes(), QByteArray(c.after)) << c.before;
        EXPECT_EQ(ini.value("L1", "path"), "a\\\\b");
    }
    IniDocument none(QByteArray("[L1]\n"));
    EXPECT_FALSE(none.moveKeyToEnd("L2", "Path", "x"));
    EXPECT_EQ(none.toBytes(), QByteArray("[L1]\n"));
}
