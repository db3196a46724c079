// The legend model over a map: rows that follow the map's changes one by one, the project's
// layer groups, ticks, section entries and drops. No widgets: the model is checked as any
// view would use it, with Qt's model tester watching every change.

#include "EngineFixtures.h"

#include "engine/GisError.h"
#include "engine/GisLayerVector.h"
#include "engine/GisLegendModel.h"
#include "engine/GisMap.h"
#include "support/TestSupport.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using namespace gis;
using testsupport::TempDir;

namespace {

using Lines = std::vector<std::pair<QString, QString>>;

/// Collects what Qt's model tester reports while it lives.
class ModelChecker {
public:
    // The order matters: the list and the handler must be in place before the tester exists, since
    // the tester already checks the model while it is being made. In Warning mode it reports a
    // failure as a log message, which handle() picks up, instead of ending the program.
    explicit ModelChecker(QAbstractItemModel *model)
    {
        s_failures = &m_failures;
        m_previous = qInstallMessageHandler(&ModelChecker::handle);
        m_tester = std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    // Undoes the constructor in reverse. The tester goes first, while its messages can still be
    // collected; then the earlier handler returns, and last the shared pointer is cleared, so it
    // can't point to a list that is gone.
    ~ModelChecker()
    {
        m_tester.reset();
        qInstallMessageHandler(m_previous);
        s_failures = nullptr;
    }
    const QStringList &failures() const { return m_failures; }

private:
    // Keeps the messages of the model tester, known by their category, and passes nothing on:
    // other Qt messages are not printed while a checker lives.
    static void handle(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        if (s_failures && context.category && QByteArray(context.category) == "qt.modeltest")
            s_failures->append(message);
    }
    // Qt's message handler is a plain function without a context argument, so it reaches the list
    // through this static pointer. That allows one live checker at a time; a second would take
    // over the messages of the first.
    static inline QStringList *s_failures = nullptr;
    QStringList m_failures;
    QtMessageHandler m_previous = nullptr;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

/// The structural signals a model sends.
struct RowSignals {
    // Counting starts when this object is made. Tests create it after their preparations, so that
    // the counts cover just the changes under test.
    explicit RowSignals(QAbstractItemModel &m)
        : inserted(&m, &QAbstractItemModel::rowsInserted), removed(&m, &QAbstractItemModel::rowsRemoved),
          moved(&m, &QAbstractItemModel::rowsMoved), reset(&m, &QAbstractItemModel::modelReset),
          layout(&m, &QAbstractItemModel::layoutChanged)
    {
    }
    QSignalSpy inserted, removed, moved, reset, layout;
};

// Gives each test an empty map with a legend model on it, under the eyes of the model tester.
// Tests change the map or the model and compare the rows as text. Structural mistakes in the
// model, such as a row change that is announced wrongly, fail the test at its end even if no
// expectation looked for them.
class LegendModelTest : public ::testing::Test {
protected:
    // The checker is already at work here, so attaching the map to the model is watched as well.
    void SetUp() override { model.setMap(&map); }
    void TearDown() override { EXPECT_TRUE(checker.failures().isEmpty()) << checker.failures().join('\n').toStdString(); }

    // Adds a layer with a name and no file on top of the drawing order. The map owns it and the
    // returned pointer is borrowed. The cast holds because the object was made as a GisLayerVector
    // in the same line.
    GisLayerVector *add(const QString &name)
    {
        return static_cast<GisLayerVector *>(map.add(std::make_unique<GisLayerVector>(QString(), name)));
    }
    /// The rows as text, top first: top-level rows joined by " | ", a group's layers in
    /// parentheses; "-" marks an unticked row, "~" a partly ticked group.
    QString outline(const QModelIndex &parent = {}) const
    {
        // Goes down into groups but not into layers, whose section entries are left to entries().
        // For example, "C | ~Site(B, -A)" is a layer C above a group in which B is ticked and A is
        // not.
        QStringList rows;
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex i = model.index(row, 0, parent);
            const int check = i.data(Qt::CheckStateRole).toInt();
            QString text = (check == Qt::Unchecked ? "-" : check == Qt::PartiallyChecked ? "~" : "") + i.data().toString();
            if (model.kind(i) == GisLegendModel::RowKind::Group)
                text += "(" + outline(i) + ")";
            rows << text;
        }
        return rows.join(parent.isValid() ? ", " : " | ");
    }
    /// Layer names in drawing order, bottom first.
    QString order() const
    {
        QStringList names;
        for (const auto &layer : map.layers())
            names << layer->name();
        return names.join(' ');
    }
    QStringList entries(const GisLayer *layer) const
    {
        // The layer must have a row. For a hidden or removed one the index is invalid, which
        // stands for the root, and the top-level rows would be listed instead.
        QStringList texts;
        const QModelIndex row = model.indexOf(layer);
        for (int i = 0; i < model.rowCount(row); ++i)
            texts << model.index(i, 0, row).data().toString();
        return texts;
    }

    // The order of these members counts. They are destroyed from the last to the first, so the
    // checker lets go of the model, and the model of the map, while the other still exists.
    GisMap map;
    GisLegendModel model;
    ModelChecker checker{&model};
};

TEST(LegendMap, EachChangeOfTheLayerListIsAnnouncedOnce)
{
    GisMap map;
    QSignalSpy added(&map, &GisMap::layerAdded), leaving(&map, &GisMap::layerAboutToBeRemoved),
        removed(&map, &GisMap::layerRemoved), moved(&map, &GisMap::layerMoved), changed(&map, &GisMap::layerChanged),
        aboutToReset(&map, &GisMap::aboutToBeReset), reset(&map, &GisMap::reset);
    GisLayer *a = map.add(std::make_unique<GisLayerVector>(QString(), "A"));
    GisLayer *b = map.add(std::make_unique<GisLayerVector>(QString(), "B"));
    ASSERT_EQ(added.count(), 2);
    // The signal carries the layer and its position in the drawing order, counted from the bottom:
    // B is added above A, at 1.
    EXPECT_EQ(added[1][0].value<GisLayer *>(), b);
    EXPECT_EQ(added[1][1].toInt(), 1);

    // The layer's own setters announce a change, once, and only a real one.
    a->setActive(false);
    a->setActive(false);
    a->setCaption("Plan");
    map.notifyLayerChanged(b); // after its sections changed
    // Four calls give three signals: the second setActive(false) changes nothing, while the first
    // one, the caption and the explicit notification count.
    ASSERT_EQ(changed.count(), 3);
    EXPECT_EQ(changed[2][0].value<GisLayer *>(), b);

    map.moveTo(a, 0); // where it is
    map.moveTo(a, 1);
    // Moving A to the position it already has is silent, so the one signal is the move from 0 to
    // 1.
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved[0][1].toInt(), 0);
    EXPECT_EQ(moved[0][2].toInt(), 1);
    // With two layers z 1 is the bottom, so A goes back to position 0. This also leaves B at 1,
    // the position its removal reports below.
    map.setZOrder(a, 1);
    EXPECT_EQ(moved.count(), 2);

    // take() hands the layer over to the caller instead of deleting it. It stays usable, but the
    // map must no longer pass on its changes, and a notification for it is ignored.
    std::unique_ptr<GisLayer> taken = map.take("b");
    ASSERT_EQ(leaving.count(), 1);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(leaving[0][1].toInt(), 1);
    taken->setActive(false); // no longer the map's
    map.notifyLayerChanged(taken.get());
    EXPECT_EQ(changed.count(), 3);

    // Opening a project is one reset, also when it fails.
    TempDir dir;
    EXPECT_THROW(map.open(dir.filePath("missing.ttkgp")), GisError);
    // A failed open must still send both halves of the reset. A model that started to reset on the
    // first signal would otherwise never finish. The layer that goes with the reset is not
    // announced singly, so the counts for added and leaving stay as they were.
    EXPECT_EQ(aboutToReset.count(), 1);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(added.count(), 2);
    EXPECT_EQ(leaving.count(), 1);
    map.close();
    EXPECT_EQ(reset.count(), 2);
}

TEST_F(LegendModelTest, RowsFollowAddRemoveAndMoveOneByOne)
{
    add("A");
    add("B");
    GisLayer *c = add("C");
    EXPECT_EQ(outline(), "C | B | A") << "top of the drawing order first";

    RowSignals s(model);
    // A persistent index is kept up to date by the model through its row signals. It still points
    // to C after the moves only if these were announced with the right rows.
    const QPersistentModelIndex cRow = model.indexOf(c);
    GisLayer *d = add("D");
    EXPECT_EQ(outline(), "D | C | B | A");
    ASSERT_EQ(s.inserted.count(), 1);
    // The model's first row is the top layer, while the map adds at the end of its list, so a new
    // layer arrives at row 0.
    EXPECT_EQ(s.inserted[0][1].toInt(), 0);

    // The two calls undo each other: position 3 is the top of four layers, z 3 the bottom.
    map.moveTo(map.find("A"), 3);
    EXPECT_EQ(outline(), "A | D | C | B");
    map.setZOrder(map.find("A"), 3);
    EXPECT_EQ(outline(), "D | C | B | A");
    EXPECT_EQ(s.moved.count(), 2);
    EXPECT_EQ(cRow.row(), 1) << "a row's index follows the moves";
    EXPECT_EQ(model.layerAt(cRow), c);

    map.remove("B");
    EXPECT_EQ(outline(), "D | C | A");
    // Holding on to the layer keeps the pointer d valid for the lookup below.
    std::unique_ptr<GisLayer> taken = map.take("D");
    EXPECT_EQ(outline(), "C | A");
    EXPECT_EQ(s.removed.count(), 2);
    EXPECT_FALSE(model.indexOf(d).isValid());

    EXPECT_EQ(s.reset.count(), 0) << "never rebuilt for a single change";
    EXPECT_EQ(s.layout.count(), 0);

    map.close();
    EXPECT_EQ(model.rowCount(), 0);
    // Closing is announced as a whole, without one removal for each layer.
    EXPECT_EQ(s.reset.count(), 1);
}

TEST_F(LegendModelTest, ProjectGroupsAreParentRowsThatFollowTheLayers)
{
    map.setHierarchy({{"Group1", "Excavation"},
                      {"Group1.Layers", "Features,Entities"},
                      {"Group2", "Base"},
                      {"Group2.Layers", "Plan"}});
    // Added from the bottom up, so the drawing order from the top is Entities, Other, Features,
    // Plan. Excavation stands at Entities and draws Features up to itself, past Other, although
    // the map's own order doesn't change.
    for (const char *name : {"Plan", "Features", "Other", "Entities"})
        add(name);
    EXPECT_EQ(outline(), "Excavation(Entities, Features) | Other | Base(Plan)") << "a group stands where its top layer is";

    RowSignals s(model);
    struct Step {
        const char *what;
        std::function<void()> act;
        QString outline;
    };
    // The steps run on the same map and each one starts from the rows the step before has left; a
    // new step in the middle changes what the later ones must expect.
    const Step steps[] = {
        {"a group's layer goes to the top: the group goes with it", [&] { map.moveTo(map.find("Plan"), 3); },
         "Base(Plan) | Excavation(Entities, Features) | Other"},
        {"layers of a group in drawing order", [&] { map.moveTo(map.find("Features"), 3); },
         "Excavation(Features, Entities) | Base(Plan) | Other"},
        {"the group's last layer leaves: the group goes", [&] { map.remove("Plan"); },
         "Excavation(Features, Entities) | Other"},
        {"a layer of a group without a row brings the group", [&] { add("Plan"); },
         "Base(Plan) | Excavation(Features, Entities) | Other"},
        {"a renamed layer leaves its group", [&] { map.find("Entities")->setName("Sketch"); },
         "Base(Plan) | Excavation(Features) | Sketch | Other"},
        {"a layer hidden from the legend", [&] { map.find("Features")->setHideFromLegend(true); },
         "Base(Plan) | Sketch | Other"},
        {"shown again", [&] { map.find("Features")->setHideFromLegend(false); },
         "Base(Plan) | Excavation(Features) | Sketch | Other"},
        {"an ungrouped layer moves to the bottom", [&] { map.moveTo(map.find("Sketch"), 0); },
         "Base(Plan) | Excavation(Features) | Other | Sketch"},
    };
    for (const Step &step : steps) {
        step.act();
        EXPECT_EQ(outline(), step.outline) << step.what;
    }
    // Groups that appear, vanish or change place must do so through single row changes. A reset
    // would cost a view its selection and its open branches.
    EXPECT_EQ(s.reset.count(), 0);
    EXPECT_GT(s.moved.count(), 0);

    // Another grouping replaces the rows at once.
    map.setHierarchy({});
    // Without groups the rows are simply the drawing order from the top.
    EXPECT_EQ(outline(), "Plan | Features | Other | Sketch");
    EXPECT_EQ(s.reset.count(), 1);
}

TEST_F(LegendModelTest, TicksSwitchLayersAndWholeGroups)
{
    map.setHierarchy({{"G", "Site"}, {"G.Layers", "A,B"}});
    GisLayer *a = add("A");
    GisLayer *b = add("B");
    add("C");
    ASSERT_EQ(outline(), "C | Site(B, A)");
    // A plain index is enough here, as this test changes ticks but no rows.
    const QModelIndex group = model.index(1, 0);
    QSignalSpy redraws(&map, &GisMap::changed);
    QSignalSpy rowChanges(&model, &QAbstractItemModel::dataChanged);

    EXPECT_TRUE(model.setData(model.indexOf(a), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(a->active());
    EXPECT_EQ(outline(), "C | ~Site(B, -A)");
    EXPECT_EQ(redraws.count(), 1);
    // Unticking A alters its own row and also the state of the group above it. The change of the
    // parent needs its own signal, or a view would go on showing the old tick.
    bool groupRow = false;
    for (const auto &change : rowChanges)
        groupRow |= change[0].toModelIndex() == group;
    EXPECT_TRUE(groupRow) << "the group's tick is shown anew";

    redraws.clear();
    // Ticking a partly ticked group switches on what was off, here A, and leaves B as it is. The
    // redraws are gathered into one, however many layers change.
    EXPECT_TRUE(model.setData(group, Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(a->active() && b->active());
    EXPECT_EQ(outline(), "C | Site(B, A)");
    EXPECT_EQ(redraws.count(), 1) << "one redraw for the whole group";
    EXPECT_TRUE(model.setData(group, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(outline(), "C | -Site(-B, -A)");

    // A command that switches a layer itself is shown too.
    b->setActive(true);
    // The tick comes from the layer's own state, so it doesn't matter who switched the layer. With
    // B on and A off the group is partly ticked.
    EXPECT_EQ(outline(), "C | ~Site(B, -A)");
    EXPECT_FALSE(model.setData(model.index(0, 0, model.indexOf(b)), Qt::Checked, Qt::CheckStateRole))
        << "an entry has no tick";
}

TEST_F(LegendModelTest, EntriesAreTheVisibleSectionsAndFollowThem)
{
    GisLayerVector *layer = add("Plan");
    EXPECT_EQ(entries(layer), QStringList{"Plan"}) << "the default section, named after the layer";

    struct Section {
        QString legend;
        bool visible;
    };
    struct Case {
        const char *what;
        std::vector<Section> sections; // section 0 first
        QStringList entries;
    };
    // The cases fix when section 0, the default section, has an entry. It has one if it carries a
    // caption or is the layer's sole section, and it is left out when there are other sections and
    // it has no caption. Hidden sections get no entry. A section that is shown without a caption
    // of its own takes the layer's name, as in the last case, where two sections give the one
    // entry "Plan".
    const Case cases[] = {
        {"a captioned default section", {{"All", true}}, {"All"}},
        {"categories; the default section without caption is left out",
         {{"", true}, {"Fen", true}, {"Island", true}},
         {"Fen", "Island"}},
        {"a captioned default section with categories, one hidden",
         {{"Other", true}, {"Fen", true}, {"Island", false}},
         {"Other", "Fen"}},
        {"nothing visible", {{"", false}}, {}},
        {"one category without caption", {{"", true}, {"", true}}, {"Plan"}},
    };
    RowSignals s(model);
    for (const Case &c : cases) {
        layer->sections().clear();
        for (std::size_t i = 0; i < c.sections.size(); ++i) {
            // Section 0 exists already and is filled in; the others are added after it.
            GisSection &section = i == 0 ? layer->sections().defaultSection() : layer->sections().add();
            section.legend = c.sections[i].legend;
            section.visible = c.sections[i].visible;
        }
        // The map is told once the sections are complete, so the model reads the finished list and
        // not a half-built one.
        map.notifyLayerChanged(layer);
        EXPECT_EQ(entries(layer), c.entries) << c.what;
        // The static function has to agree with the rows, since both answer which sections are
        // shown.
        EXPECT_EQ(GisLegendModel::legendSections(*layer).size(), c.entries.size()) << c.what;
    }
    EXPECT_EQ(s.reset.count(), 0);

    const QModelIndex entry = model.index(0, 0, model.indexOf(layer));
    EXPECT_EQ(model.kind(entry), GisLegendModel::RowKind::Entry);
    EXPECT_EQ(model.layerAt(entry), layer);
    // Entry rows and section numbers differ. After the last case the default section is left out,
    // so row 0 stands for section 1; code that needs the section must ask sectionAt instead of
    // using the row.
    EXPECT_EQ(model.sectionAt(entry), 1);
    EXPECT_FALSE(entry.data(Qt::DecorationRole).value<QIcon>().isNull()) << "each entry shows its symbol";
    EXPECT_FALSE(model.flags(entry).testFlag(Qt::ItemIsDragEnabled));
}

TEST_F(LegendModelTest, ADropMovesTheLayerInTheDrawingOrder)
{
    map.setHierarchy({{"G", "Site"}, {"G.Layers", "B,C"}});
    const QStringList names = {"A", "B", "C", "D", "E"};
    for (const QString &name : names)
        add(name);
    ASSERT_EQ(outline(), "E | D | Site(C, B) | A");
    // Looks the row up anew at each call, because an index taken before a move may point to
    // another layer afterwards.
    const auto row = [&](const char *name) { return model.indexOf(map.find(name)); };
    // Row 2 is the group in the starting order E, D, Site, A. That holds because the loop restores
    // this order before it asks for the target.
    const auto group = [&] { return model.index(2, 0); };

    struct Case {
        const char *what;
        const char *dragged;
        // Row -1 means a drop onto the parent itself, and a row number means a drop before that
        // row. Row 1 at the top level is thus between E and D: A ends up just under E, which reads
        // "B C D A E" from the bottom. The targets are functions so that their indexes are taken
        // after the order has been restored.
        std::function<std::pair<int, QModelIndex>()> target; // row, parent as a view gives them
        const char *order;                                    // bottom first; empty: refused
    };
    const Case cases[] = {
        {"onto a layer: it takes that layer's place (upwards)", "A", [&] { return std::pair(-1, row("E")); }, "B C D E A"},
        {"onto a layer: it takes that layer's place (downwards)", "E", [&] { return std::pair(-1, row("A")); }, "E A B C D"},
        {"between two rows", "A", [&] { return std::pair(1, QModelIndex()); }, "B C D A E"},
        {"below the last row", "E", [&] { return std::pair(model.rowCount(), QModelIndex()); }, "E A B C D"},
        {"onto a group: to its top", "A", [&] { return std::pair(-1, group()); }, "B C A D E"},
        {"between the layers of a group", "E", [&] { return std::pair(1, group()); }, "A B E C D"},
        {"between the entries of a layer: onto that layer", "B", [&] { return std::pair(0, row("D")); }, "A C D B E"},
        {"onto itself", "A", [&] { return std::pair(-1, row("A")); }, ""},
        {"onto the empty part of the view", "A", [&] { return std::pair(-1, QModelIndex()); }, ""},
    };
    RowSignals s(model);
    for (const Case &c : cases) {
        // Puts the layers back one by one from the bottom. Once a name is at position i, the later
        // moves go to higher positions and don't disturb it.
        for (int i = 0; i < names.size(); ++i)
            map.moveTo(map.find(names[i]), i);
        ASSERT_EQ(order(), "A B C D E");
        // The caller owns the data that mimeData() returns, so it is held in a unique_ptr.
        std::unique_ptr<QMimeData> data(model.mimeData({row(c.dragged)}));
        ASSERT_NE(data, nullptr);
        const auto [targetRow, parent] = c.target();
        const bool accepted = !QString(c.order).isEmpty();
        // Asked before the drop, which changes the order the question is about. Both calls must
        // give the same answer, or a view would offer a drop that then does nothing.
        EXPECT_EQ(model.canDropMimeData(data.get(), Qt::MoveAction, targetRow, 0, parent), accepted) << c.what;
        EXPECT_EQ(model.dropMimeData(data.get(), Qt::MoveAction, targetRow, 0, parent), accepted) << c.what;
        // A refused drop must leave the drawing order as it was.
        EXPECT_EQ(order(), accepted ? QString(c.order) : "A B C D E") << c.what;
    }
    EXPECT_EQ(s.reset.count(), 0);

    // Only the legend's own rows are taken.
    QMimeData text;
    text.setText("A");
    EXPECT_FALSE(model.canDropMimeData(&text, Qt::MoveAction, -1, 0, row("E")));
    EXPECT_EQ(model.mimeData({group()}), nullptr) << "a group is not dragged";
}

TEST_F(LegendModelTest, OpeningAndClosingAProjectIsOneResetEach)
{
    TempDir dir;
    const std::vector<fixtures::FieldSpec> fields = {{"Feature", 'i'}};
    for (const char *file : {"plan", "features", "entities"})
        ASSERT_TRUE(fixtures::writeVector(dir.filePath(QStringLiteral("%1.shp").arg(file)), fields,
                                          {{fixtures::square(0, 0, 10), {1}}}));
    // As the sample datasets group their layers.
    ASSERT_TRUE(fixtures::writeText(dir.filePath("Site.ttkgp"),
                                    "[TatukGIS]\r\n"
                                    "[TatukGIS Layer1]\r\nName=Plan\r\nPath=plan.shp\r\n"
                                    "[TatukGIS Layer2]\r\nName=Features\r\nPath=features.shp\r\n"
                                    "[TatukGIS Layer3]\r\nName=Detailed Entities\r\nPath=entities.shp\r\n"
                                    "[TatukGIS Hierarchy]\r\n"
                                    "Group1=Excavation\r\nGroup1.Layers=Features,Detailed Entities\r\n"
                                    "Group2=Background\r\nGroup2.Layers=Plan\r\n"));
    // The map isn't empty when the project opens, so the reset also has to clear away an old row.
    // No separate removal may be announced for it.
    add("Old");
    RowSignals s(model);
    map.open(dir.filePath("Site.ttkgp"));
    // The first layer in the file is the lowest in the drawing order. Detailed Entities, the
    // third, is on top and brings Excavation up with it.
    EXPECT_EQ(outline(), "Excavation(Detailed Entities, Features) | Background(Plan)");
    EXPECT_EQ(s.reset.count(), 1);
    // The rows are filled in within the reset. Inserting them one by one as well would make a view
    // handle the same layers twice.
    EXPECT_EQ(s.inserted.count() + s.removed.count(), 0);
    map.close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(s.reset.count(), 2);
}

// Checks the reading of the hierarchy lines by itself, with no map or model. The part of a key
// before ".Layers" ties a layer list to the caption line with the same key. The second case has
// the list before its caption and in other letter case, and both must still end up in one group.
TEST(LegendModel, HierarchyLinesBecomeGroups)
{
    struct Case {
        const char *what;
        Lines lines;
        QStringList groups; // "Caption: A, B"
    };
    const Case cases[] = {
        {"as the sample datasets write them",
         {{"Group1", "Excavation"},
          {"Group1.Layers", "Features,Detailed Entities,Archaeological base mapping"},
          {"Group2", "Background"},
          {"Group2.Layers", "Background"}},
         {"Excavation: Features, Detailed Entities, Archaeological base mapping", "Background: Background"}},
        {"keys in any letter case, spaces and empty names dropped",
         {{"group1.LAYERS", " A , ,B "}, {"GROUP1", " Site "}},
         {"Site: A, B"}},
        {"a group without a caption line is captioned by its key", {{"Finds.Layers", "allfinds.shp"}}, {"Finds: allfinds.shp"}},
        {"captions alone make groups without layers", {{"Group1", "Features"}, {"Group2", "Detailed Entities"}},
         {"Features: ", "Detailed Entities: "}},
    };
    for (const Case &c : cases) {
        QStringList groups;
        // Joined into one text, caption and layers can be compared together, and the list
        // comparison also checks the order of the groups.
        for (const GisLegendModel::Group &g : GisLegendModel::groupsOf(c.lines))
            groups << g.caption + ": " + g.layers.join(", ");
        EXPECT_EQ(groups, c.groups) << c.what;
    }
}

} // namespace
