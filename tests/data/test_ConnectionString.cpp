// The connection string the program builds, read back for its Data Source.
#include "data/uConnectionString.h"

#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

using data::ConnectionString;

namespace {

TEST(ConnectionString, ReadsTheProgramsOwnString)
{
    // The folder ends in a backslash and the name comes separately; the expected path joins them
    // with AttributeData between and .mdb behind.
    const QString text = ConnectionString::forDataset(QStringLiteral("C:\\Data\\Site\\"), QStringLiteral("Site"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;Data Source=C:\\Data\\Site\\"
                                               "AttributeData\\Site.mdb;Mode=Share Deny None;Extended Properties=\"\";")));
    EXPECT_TRUE(text.endsWith(QStringLiteral(";Jet OLEDB:Compact Without Replica Repair=False;Jet OLEDB:SFP=False")));
    const ConnectionString cs(text);
    // An exact count, so adding or dropping a property in the built string fails here.
    EXPECT_EQ(cs.properties().size(), 20);
    EXPECT_EQ(cs.dataSource(), QStringLiteral("C:\\Data\\Site\\AttributeData\\Site.mdb"));
    // Looked up in lower case although the string writes Provider: property names ignore case.
    EXPECT_EQ(cs.value(QStringLiteral("provider")), QStringLiteral("Microsoft.Jet.OLEDB.4.0"));
    // QString compares null and empty as equal, so this holds for a property with an empty value
    // and for one that is absent.
    EXPECT_EQ(cs.value(QStringLiteral("Jet OLEDB:Database Password")), QString());
    EXPECT_TRUE(cs.contains(QStringLiteral("Extended Properties")));
    EXPECT_EQ(cs.value(QStringLiteral("Jet OLEDB:Don't Copy Locale on Compact")), QStringLiteral("False"));
}

TEST(ConnectionString, TableOfForms)
{
    struct Case {
        const char *text;
        const char *dataSource;
    };
    // Quotes protect semicolons, and a doubled quote inside them stands for one. Without quotes,
    // "semi.mdb" has no equals sign before the next semicolon, so it continues the value instead
    // of starting a property.
    const Case cases[] = {
        {"Data Source=/a/b.mdb", "/a/b.mdb"},
        {"data source = /a/b.mdb ; Mode=Read", "/a/b.mdb"},
        {"Provider=X;Data Source=\"/a/with;semi.mdb\";Mode=Read", "/a/with;semi.mdb"},
        {"Data Source='/a/it''s.mdb'", "/a/it's.mdb"},
        {"Data Source=/a/with;semi.mdb;Mode=Read", "/a/with;semi.mdb"},
        {"Provider=X;;User ID=Admin", ""},
        {"", ""},
        {"garbage without equals", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ConnectionString(QString::fromUtf8(c.text)).dataSource(), QString::fromUtf8(c.dataSource)) << c.text;
}

TEST(ConnectionString, DataSourceWithBackslashesAndOtherCaseIsFound)
{
    testsupport::TempDir dir;
    ASSERT_TRUE(testsupport::writeFile(dir.filePath(QStringLiteral("Site/attributedata/SITE.mdb")), "x"));
    // The folder site, AttributeData and the file name each differ in case from what was created,
    // and all separators are backslashes on every platform. The result must carry the spelling
    // found on disk.
    const QString written = QDir::toNativeSeparators(dir.path()).replace(QLatin1Char('/'), QLatin1Char('\\'))
        + QStringLiteral("\\site\\AttributeData\\Site.mdb");
    const ConnectionString cs(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + written + QStringLiteral(";Mode=Share Deny None"));
    EXPECT_EQ(cs.dataSourcePath(), dir.filePath(QStringLiteral("Site/attributedata/SITE.mdb")));
}

} // namespace
