// The four messages of opening a dataset, word for word, with LF CR breaks.
#include "projects/uProjectMessages.h"
#include "support/TestSupport.h"

#include "common/ProgramSettings.h"

#include <gtest/gtest.h>

// The messages are compared as whole strings, so the space before a break and the LF CR order of
// each break count as much as the words.
TEST(ProjectMessages, ExactTexts)
{
    const QString address = QStringLiteral("https://example.net/wf");
    const QString notInstalled =
        "The Delvescope can only be used with associated archaeological datasets which are not yet installed on this "
        "computer\n\rYou can download the Wendlow Fen dataset for the Delvescope \n\rfrom https://example.net/wf";
    EXPECT_EQ(NotInstalledMessage(address), notInstalled);
    // The longer message is the plain one for the same address with two more paragraphs. Building
    // the expected text from notInstalled ties the two together, so a change of wording in one
    // shows up in both checks.
    EXPECT_EQ(NotInstalledWithInstallHintMessage(address),
              notInstalled +
                  "\n\r\n\rAdditionally it seems that there may have been a problem with your installation as the file "
                  "Plotwright.ini in your windows directory is missing or empty.\n\r\n\rPlease attempt a repair of "
                  "your installation using the repair option from the Control Panel");
    // The second argument ends the message on a line of its own, after the three numbered reasons.
    EXPECT_EQ(CannotOpenMessage("/d/W.ttkgp", "Layer missing"),
              "The Delvescope is unable to open the GIS file /d/W.ttkgp\n\r"
              "   1: This may be because the files listed below are not in the location(s) specified\n\r"
              "   2: You are unable to connect to the location(s) specified\n\r"
              "   3: You are using UNC paths with a version of the Delvescope that does not support them\n\r"
              "Layer missing");
    // The two arguments differ in form: the first comes without an extension and the message adds
    // ".ini" to it, while the second is printed as given. Passing "/d/W.ini" first would therefore
    // read "/d/W.ini.ini".
    EXPECT_EQ(RenameFailedMessage("/d/W", "/d/W.ttkgp"),
              "The Delvescope was unable to rename /d/W.ini to /d/W.ttkgp\n\r"
              "Please check that you have the necessary permissions to modify this file");
}

// The order matters: the unset case has to be checked before the test writes an address into the
// program's settings.
TEST(ProjectMessages, DownloadAddressSetting)
{
    // Not set: no address is made up; the message says where else to turn.
    EXPECT_EQ(DatasetDownloadAddress(), QString());
    // Both functions are called here without an argument. The search for "://" catches an address
    // of whatever scheme, not just one known text.
    for (const QString &message : {NotInstalledMessage(), NotInstalledWithInstallHintMessage()}) {
        EXPECT_FALSE(message.contains("://")) << message.toStdString();
        EXPECT_TRUE(message.contains("You can get the Wendlow Fen dataset for the Delvescope \n\rfrom the publisher of the dataset"))
            << message.toStdString();
    }
    // Set in the program's settings file.
    ASSERT_TRUE(settings::setValue(kDatasetDownloadAddressKey, "https://mirror.example/wf"));
    EXPECT_EQ(DatasetDownloadAddress(), "https://mirror.example/wf");
    EXPECT_TRUE(NotInstalledMessage(DatasetDownloadAddress()).endsWith("download the Wendlow Fen dataset for the "
                                                                                "Delvescope \n\rfrom https://mirror.example/wf"));
    // Overwrites the mirror address, which would otherwise stay in the settings for whatever runs
    // next in this program.
    settings::setValue(kDatasetDownloadAddressKey, QString());
}
