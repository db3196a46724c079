// Entry of every test executable: the whole run happens inside a private temporary root,
// so no test can read or change the user's real registry, settings or cache, and a Qt
// application exists for the tests that need fonts, images or widgets.
#include "support/PrivateFolders.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QTemporaryDir root;
    if (!root.isValid())
        return 2;
    testsupport::usePrivateFolders(root);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
