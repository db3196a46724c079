// The grid model over a recordset follows its sort and filter.
#include "data/uAttributeDatabase.h"
#include "data/uRecordsetModel.h"

#include "DataFixtures.h"
#include "support/TestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace data;

TEST(RecordsetModel, ShowsLabelsAndDisplayTextsAndFollowsTheRecordset)
{
    testsupport::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("site.sqlite"));
    ASSERT_TRUE(datatest::makeExcavationCopy(path));
    AttributeDatabase db;
    db.openCopy(path);
    std::shared_ptr<Recordset> finds = db.openRecordset(datatest::allFindsSql());
    finds->fieldByName(QStringLiteral("FabricGroup")).setDisplayLabel(QStringLiteral("Fabric Group"));
    RecordsetModel model(finds);
    EXPECT_EQ(model.rowCount(), 7);
    EXPECT_EQ(model.columnCount(), 32);
    const int fabric = finds->fieldIndex(QStringLiteral("FabricGroup"));
    const int memo = finds->fieldIndex(QStringLiteral("FindDescription"));
    const int number = finds->fieldIndex(QStringLiteral("Object Number"));
    EXPECT_EQ(model.headerData(fabric, Qt::Horizontal).toString(), QStringLiteral("Fabric Group"));
    EXPECT_TRUE(model.data(model.index(1, memo)).toString().endsWith(QStringLiteral(".... Double-click to read more")));
    EXPECT_EQ(model.data(model.index(1, memo), Qt::ToolTipRole).toString(), QStringLiteral("Exactly thirty characters long"));
    EXPECT_EQ(model.data(model.index(0, number), Qt::UserRole), QVariant(qlonglong(9001)));

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    finds->setFilter(QStringLiteral("[Deposit]=103"));
    EXPECT_EQ(model.rowCount(), 2);
    model.sort(number, Qt::DescendingOrder);
    EXPECT_EQ(model.data(model.index(0, number)).toString(), QStringLiteral("9006"));
    model.sort(memo, Qt::AscendingOrder); // memo columns are not sorted
    EXPECT_EQ(model.data(model.index(0, number)).toString(), QStringLiteral("9006"));
    EXPECT_EQ(resets.count(), 2);
    EXPECT_FALSE(model.data(model.index(5, number)).isValid());
}
