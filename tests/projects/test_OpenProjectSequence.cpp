// The registry of installed datasets: its four places, the installed filter, sorting,
// duplicates and the pairing with descriptions.
#include "projects/uOpenProjectSequence.h"
#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

enum class Place { System, Program, User, Common };

/// Moves every registry place into a fresh folder for one test.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *variable : {"DELVESCOPE_SYSTEM_DIR", "XDG_DATA_HOME", "DELVESCOPE_COMMON_DATA_DIR"})
            m_saved.emplace_back(variable, qgetenv(variable));
        qputenv("DELVESCOPE_SYSTEM_DIR", QFile::encodeName(m_dir.filePath("etc")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath("data")));
        qputenv("DELVESCOPE_COMMON_DATA_DIR", QFile::encodeName(m_dir.filePath("common")));
    }
    void TearDown() override
    {
        for (const auto &[variable, value] : m_saved)
            qputenv(variable, value);
    }

    QString exeName() const { return m_dir.filePath("prog/delvescope"); }

    /// A dataset folder holding NAME.dat; returned with a trailing separator.
    QString dataset(const QString &folder, const QString &name)
    {
        const QString root = m_dir.filePath("sets/" + folder);
        EXPECT_TRUE(testsupport::writeFile(root + "/" + name + ".dat", "tree"));
        return root + "/";
    }

    void writeRegistry(Place place, const QByteArray &text, const QString &fileName = "plotwright.ini")
    {
        QString folder;
        switch (place) {
        case Place::System: folder = m_dir.filePath("etc"); break;
        case Place::Program: folder = m_dir.filePath("prog"); break;
        case Place::User: folder = m_dir.filePath("data/QuarnbyArchaeology"); break;
        case Place::Common: folder = m_dir.filePath("common/QuarnbyArchaeology"); break;
        }
        ASSERT_TRUE(testsupport::writeFile(folder + "/" + fileName, text));
    }

    struct Outcome {
        QStringList names;
        QStringList descriptions;
    };
    Outcome run(const QString &current = {})
    {
        Outcome out{{"stale"}, {"stale"}};
        m_sequence = std::make_unique<TOpenProjectSequence>(out.names, current, exeName(), out.descriptions);
        return out;
    }

    testsupport::TempDir m_dir;
    std::unique_ptr<TOpenProjectSequence> m_sequence;

private:
    std::vector<std::pair<const char *, QByteArray>> m_saved;
};

QByteArray registry(const QStringList &projects, const QStringList &details)
{
    QByteArray text = "[Projects]\r\n";
    for (const QString &line : projects)
        text += line.toUtf8() + "\r\n";
    text += "[Details]\r\n";
    for (const QString &line : details)
        text += line.toUtf8() + "\r\n";
    return text;
}

} // namespace

TEST_F(RegistryTest, NothingRegistered)
{
    const Outcome out = run();
    EXPECT_TRUE(out.names.isEmpty());
    EXPECT_TRUE(out.descriptions.isEmpty());
    EXPECT_FALSE(m_sequence->FoundInWindowsDir());
    EXPECT_EQ(m_sequence->HasCurrent(), 0);
}

TEST_F(RegistryTest, ProgramFolderCopyIsReadOnlyWhenTheSystemCopyListsNothing)
{
    const QString wendlow = dataset("w", "Wendlow");
    const QString fen = dataset("f", "Fen");
    writeRegistry(Place::Program, registry({"Fen=" + fen}, {"1=From the program folder"}));

    writeRegistry(Place::System, "[Projects]\r\n[Details]\r\n");
    Outcome out = run();
    EXPECT_TRUE(m_sequence->FoundInWindowsDir());
    EXPECT_EQ(out.names, QStringList{"Fen"});
    EXPECT_EQ(out.descriptions, QStringList{"From the program folder"});

    writeRegistry(Place::System, registry({"Wendlow=" + wendlow}, {"1=From the system folder"}));
    out = run();
    EXPECT_EQ(out.names, QStringList{"Wendlow"});
    EXPECT_EQ(out.descriptions, QStringList{"From the system folder"});
}

TEST_F(RegistryTest, AllPlacesAreReadAndPairedByPositionAcrossFiles)
{
    const QString a = dataset("a", "Alpha");
    const QString b = dataset("b", "beta");
    const QString c = dataset("c", "Gamma");
    const QString d = dataset("d", "Delta");
    // Position 0 and 1 in the system copy, 2 and 3 in the user copy (whose Details line for
    // position 3 is missing), 4 in the all-users copy.
    writeRegistry(Place::System, registry({"Gamma=" + c, "Missing=" + m_dir.filePath("nowhere/")},
                                          {"k=Gamma: a fen edge", "k=Missing one"}));
    writeRegistry(Place::User, registry({"beta=" + b, "Alpha=" + a}, {"x=Beta = second"}), "PlotWright.INI");
    writeRegistry(Place::Common, "[PROJECTS]\r\nDelta=" + d.toUtf8() + "\r\nno equals sign\r\n[details]\r\n; note\r\nz=Delta site\r\n");

    const Outcome out = run();
    EXPECT_EQ(out.names, (QStringList{"Alpha", "beta", "Delta", "Gamma"})); // sorted without regard to case
    // Positions count on from file to file, in both sections: the user copy's only Details
    // line is position 2 (beta), so Alpha (position 3) gets the all-users copy's Details
    // line and Delta (position 4) has none.
    EXPECT_EQ(out.descriptions, (QStringList{"Delta site", "Beta = second", "", "Gamma: a fen edge"}));
    EXPECT_EQ(m_sequence->FilesRead().size(), 3);
    EXPECT_EQ(m_sequence->ProjectPath("ALPHA"), a);
    EXPECT_EQ(m_sequence->ProjectPath("Missing"), QString());
}

TEST_F(RegistryTest, DuplicatesAndSameNameInOtherFolders)
{
    const QString first = dataset("one", "Site");
    const QString second = dataset("two", "Site");
    writeRegistry(Place::System, registry({"Site=" + second}, {"1=Second folder"}));
    writeRegistry(Place::User, registry({"Site=" + second, "Site=" + first}, {"1=Again", "2=First folder"}));

    const Outcome out = run();
    // The same line twice is listed once; one name in two folders is listed twice.
    EXPECT_EQ(out.names, (QStringList{"Site", "Site"}));
    EXPECT_EQ(out.descriptions, (QStringList{"First folder", "Second folder"}));
    // The folder of the line that sorts first.
    EXPECT_EQ(m_sequence->ProjectPath("site"), first);
}

TEST_F(RegistryTest, TheOpenProjectIsLeftOut)
{
    const QString a = dataset("a", "Alpha");
    const QString b = dataset("b", "Beta");
    writeRegistry(Place::User, registry({"Alpha=" + a, "Beta=" + b}, {"1=A", "2=B"}));

    Outcome out = run("Alpha");
    EXPECT_EQ(m_sequence->HasCurrent(), 1);
    EXPECT_EQ(out.names, QStringList{"Beta"});
    EXPECT_EQ(out.descriptions, QStringList{"B"});
    // The comparison with the open project respects case.
    out = run("alpha");
    EXPECT_EQ(out.names, (QStringList{"Alpha", "Beta"}));
}

TEST_F(RegistryTest, InstalledTest)
{
    const QString folder = dataset("plain", "Plain");
    QString withoutDelimiter = folder;
    withoutDelimiter.chop(1);
    QString windowsStyle = dataset("o", "Other");
    windowsStyle.replace('/', '\\');
    writeRegistry(Place::User, registry({"Plain=" + withoutDelimiter, "Other=" + windowsStyle, "Nothing=" + folder,
                                         "../Plain=" + folder + "x/"},
                                        {}));
    const Outcome out = run();
    // A folder without its final separator still counts; backslashes are separators too;
    // a missing tree file, or a name that is a path, does not.
    EXPECT_EQ(out.names, (QStringList{"Other", "Plain"}));
    EXPECT_EQ(m_sequence->ProjectPath("Plain"), withoutDelimiter);
}
