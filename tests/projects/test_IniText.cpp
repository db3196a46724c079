// The INI reading the registry and the project file rewrite share.
#include "projects/uIniText.h"

#include <gtest/gtest.h>

TEST(IniText, ReadsAsWindowsDoes)
{
    const TIniText ini(QByteArray("\xEF\xBB\xBF[Projects]\r\n"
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
    EXPECT_EQ(ini.SectionNames(), (QStringList{"Projects", "details"}));
    const auto projects = ini.Entries("projects");
    ASSERT_EQ(projects.size(), 3u);
    EXPECT_EQ(projects[0].Key, "Wendlow");
    EXPECT_EQ(projects[0].Value, "/data/w/");
    EXPECT_EQ(projects[1].Value, "  spaced  ");
    EXPECT_EQ(projects[2].Value, "/second/"); // a repeated key is a line of its own
    EXPECT_EQ(ini.Value("PROJECTS", "wendlow"), "/data/w/"); // the first one wins a look-up
    EXPECT_EQ(ini.Value("Details", "1"), QStringLiteral("Caf\u00E9 = by the fen")); // not UTF-8: Windows-1252
    EXPECT_EQ(ini.Value("Projects", "Later"), std::nullopt); // only the first section of a name counts
    EXPECT_EQ(ini.Value("Nothing", "x"), std::nullopt);
    EXPECT_EQ(TIniText(QByteArray("[A]\nk=Caf\xC3\xA9\n")).Value("A", "k"), QStringLiteral("Caf\u00E9"));
}

TEST(IniText, UnchangedTextWritesBackByteForByte)
{
    const QByteArray text("[A]\r\nk = v\n\r\n  ; c\rx\r\n[B]\r\nlast=1");
    EXPECT_EQ(TIniText(text).ToBytes(), text);
    EXPECT_EQ(TIniText(QByteArray()).ToBytes(), QByteArray());
}
