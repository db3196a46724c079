/*
 * Checks map labelling from three sides: TMapLabels called directly, the caption toolbar worked by
 * keyboard and mouse, and the toggle in the legend's menu. A choice from the toolbar ends in a
 * relabelling that writes one look into the default section of one of three named layers and
 * clears the other two. The toggle instead hides the labels of a layer's sections and later
 * restores them from its configuration file. Most checks read the label parameters back from the
 * map; the last test draws the map and looks for the label's pixels.
 */
#include "MapViewFixture.h"
#include "support/TestSupport.h"

#include "engine/GisLayerFactory.h"
#include "engine/GisRenderer.h"
#include "mapview/uCaptionToolbar.h"
#include "mapview/uMapLabels.h"
#include "sampledata/ShapeWriter.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The labelling code finds its layers by these names, so a layer added under another name is left
// alone, as "Trenches" shows below.
const QString kDetailed = QStringLiteral("Detailed Entities");
const QString kFeatures = QStringLiteral("Features");
const QString kBaseMapping = QStringLiteral("Archaeological base mapping");

/// The three labelled layers, each carrying labels of a dataset's own ("Configured").
void addLabelledLayers(mvtest::Host &host)
{
    for (const QString &name : {kDetailed, kFeatures, kBaseMapping}) {
        gis::GisLayer *layer = host.add(mvtest::squareLayer(name, {0, 0, 100, 100}));
        layer->sections().defaultSection().label.field = QStringLiteral("Configured");
        layer->sections().defaultSection().label.value = QStringLiteral("Configured");
    }
}

// Reads the default section, which is where relabelling writes. The layer must be in the map,
// since the result of find is used unchecked.
const gis::GisParamsLabel &labelOf(mvtest::Host &host, const QString &layer)
{
    return host.map().find(layer)->sections().defaultSection().label;
}

// The members up to fontSize go into the look; the ones from layer on are what the label must hold
// afterwards.
struct RelabelCase {
    const char *title;
    int choice;
    bool panels;
    gis::GisColor text;
    int fontSize;
    // Expected:
    QString layer;
    QString field;
    gis::GisLabelAlignment alignment;
    int width;
    gis::GisColor fontColour;
    gis::GisColor panelColour;
};

// In 0x00BBGGRR order this is blue 0xCA with full green and red.
const gis::GisColor kPanel = 0x00CAFFFF;
const gis::GisColor kRed = 0x000000FF;

} // namespace

TEST(Relabel, ChoicesLabelOneLayerWithTheToolbarsLook)
{
    // Black shows the special case: on panels a text of 0 stays 0, but without panels it is
    // written as 0x060606, and the panel colour takes that value as well. Red passes through
    // unchanged either way.
    const RelabelCase cases[] = {
        {"features on panels, black stays black", TLabelLook::LabelFeatures, true, 0, 8,
         kFeatures, "Feature", gis::GisLabelAlignment::Single, 2500, 0, kPanel},
        {"entities without panels: black becomes near-black, panel = text", TLabelLook::LabelDetailedEntities, false, 0, 16,
         kDetailed, "Entity", gis::GisLabelAlignment::Center, 7000, 0x060606, 0x060606},
        {"interventions without panels in red", TLabelLook::LabelInterventions, false, kRed, 10,
         kBaseMapping, "Context_ID", gis::GisLabelAlignment::Single, 5000, kRed, kRed},
        {"size 12", TLabelLook::LabelFeatures, true, kRed, 12, kFeatures, "Feature", gis::GisLabelAlignment::Single, 6000, kRed, kPanel},
        {"size 5", TLabelLook::LabelFeatures, true, kRed, 5, kFeatures, "Feature", gis::GisLabelAlignment::Single, 2000, kRed, kPanel},
    };
    for (const RelabelCase &c : cases) {
        SCOPED_TRACE(c.title);
        mvtest::Host host;
        addLabelledLayers(host);
        // Hidden beforehand, so the last check of the loop proves that labelling switches the
        // layer on.
        host.map().find(c.layer)->setActive(false);
        TMapLabels labels(host.map());
        TLabelLook look;
        look.choice = c.choice;
        look.panels = c.panels;
        look.textColor = c.text;
        look.fontSize = c.fontSize;
        look.fontName = QStringLiteral("Courier New");
        look.panelColor = kPanel;
        ASSERT_EQ(labels.Relabel(look), TMapLabels::Result::Done);

        // Both layers not chosen must lose the field and the value they were given, or two sets of
        // numbers would be drawn at once.
        for (const QString &other : {kDetailed, kFeatures, kBaseMapping}) {
            if (other != c.layer) {
                EXPECT_TRUE(labelOf(host, other).field.isEmpty()) << other.toStdString();
                EXPECT_TRUE(labelOf(host, other).value.isEmpty()) << other.toStdString();
            }
        }
        const gis::GisParamsLabel &label = labelOf(host, c.layer);
        EXPECT_EQ(label.field, c.field);
        EXPECT_TRUE(label.value.isEmpty()) << "the field gives the text";
        EXPECT_EQ(label.alignment, c.alignment);
        EXPECT_EQ(label.width, c.width);
        EXPECT_EQ(label.position, 1023u);
        EXPECT_EQ(label.fontSize, c.fontSize);
        EXPECT_EQ(label.fontName, "Courier New");
        EXPECT_EQ(label.fontColor, c.fontColour);
        // Compared with the colour asked for, not the one written: in the black case without
        // panels the outline is 0 while the font is 0x060606.
        EXPECT_EQ(label.outlineColor, c.text) << "the outline takes the colour chosen";
        EXPECT_EQ(label.color, c.panelColour);
        EXPECT_EQ(label.pattern, c.panels ? gis::GisPattern::Solid : gis::GisPattern::Transparent);
        EXPECT_EQ(label.outlineWidth, c.panels ? 1 : 0);
        // Relabel writes into the look it is given, which lets the toolbar show the adjusted
        // colour. The expected value is therefore the font colour and not c.text.
        EXPECT_EQ(look.textColor, c.fontColour) << "the text colour box shows what was written";
        EXPECT_TRUE(host.map().find(c.layer)->active()) << "a hidden labelled layer is shown";
    }
}

TEST(Relabel, LabelWidthFollowsTheFontSize)
{
    // The width goes in steps: 5 and 7 share 2000, 8 and 9 share 2500. The sizes 4 and 19 lie
    // outside the steps and give back the second argument, here 123.
    const struct { int size; int width; } cases[] = {{4, 123}, {5, 2000}, {7, 2000}, {8, 2500}, {9, 2500}, {10, 5000},
                                                     {11, 5000}, {12, 6000}, {13, 6000}, {14, 7000}, {16, 7000},
                                                     {18, 7000}, {19, 123}};
    for (const auto &c : cases)
        EXPECT_EQ(TMapLabels::LabelWidth(c.size, 123), c.width) << c.size;
}

TEST(Relabel, NoLabelsClearsLabelsShapeLabelsAndScopesOfTheThreeLayersOnly)
{
    mvtest::Host host;
    addLabelledLayers(host);
    gis::GisLayer *other = host.add(mvtest::squareLayer("Trenches", {0, 0, 100, 100}));
    // Labelled by the same field as the shapes below, so its survival shows that layers are picked
    // by name and not by what labels them.
    other->sections().defaultSection().label.field = QStringLiteral("Feature");
    for (const QString &name : {kDetailed, kFeatures, kBaseMapping}) {
        auto *layer = dynamic_cast<gis::GisLayerVector *>(host.map().find(name));
        // A scope and a label field on shape 0 are set besides the section's label, because "No
        // Labels" has to clear each of the three.
        layer->setScope(QStringLiteral("Feature = '1'"));
        layer->setShapeLabelField(0, QStringLiteral("Feature"));
    }
    TMapLabels labels(host.map());
    TLabelLook look;
    look.choice = TLabelLook::NoLabels;
    ASSERT_EQ(labels.Relabel(look), TMapLabels::Result::Done);
    for (const QString &name : {kDetailed, kFeatures, kBaseMapping}) {
        auto *layer = dynamic_cast<gis::GisLayerVector *>(host.map().find(name));
        EXPECT_TRUE(layer->scope().isEmpty()) << name.toStdString();
        EXPECT_TRUE(labelOf(host, name).field.isEmpty()) << name.toStdString();
        EXPECT_TRUE(labelOf(host, name).value.isEmpty()) << name.toStdString();
        EXPECT_TRUE(layer->shapeLabelField(0).isEmpty()) << name.toStdString();
    }
    EXPECT_EQ(other->sections().defaultSection().label.field, "Feature");

    // A map without the three layers has nothing to clear.
    mvtest::Host empty;
    TMapLabels none(empty.map());
    // A missing layer counts as done when clearing; it becomes a message when a label is asked
    // for, as the next test shows.
    EXPECT_EQ(none.Relabel(look), TMapLabels::Result::Done);
}

TEST(Relabel, AMissingLayerIsToldAndNothingChanges)
{
    mvtest::Host host;
    // The interventions are labelled on the base mapping, which is left out here; "Features" is
    // present to show what happens to a bystander.
    host.add(mvtest::squareLayer(kFeatures, {0, 0, 100, 100}))->sections().defaultSection().label.field = "Configured";
    // The window is hidden while a dataset opens; labelling shows it, also after the message.
    host.window.hide();
    host.mapView->SelectLabels(TLabelLook::LabelInterventions);
    EXPECT_EQ(host.log.messages, QStringList{"There is no layer to label"});
    // A successful relabelling would have cleared this label, so the missing layer has to be
    // noticed before the other layers are touched.
    EXPECT_EQ(labelOf(host, kFeatures).field, "Configured");
    EXPECT_TRUE(host.window.isVisible());
}

namespace {

/// The map view's caption toolbar placed over the host's map, its tools enabled as when a
/// dataset is open, with the colour dialog answered by the test.
class CaptionToolbar : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Drops what was told while the host was built, so the tests can demand an empty list at
        // their end.
        host.log.messages.clear();
        addLabelledLayers(host);
        bar = &host.mapView->CaptionToolbar();
        // The cast relies on the host giving its window a QVBoxLayout; index 0 puts the toolbar
        // above the map.
        static_cast<QVBoxLayout *>(host.window.layout())->insertWidget(0, bar);
        for (QWidget *tool : bar->tools())
            tool->setEnabled(true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.window));
    }
    /// Picks `text` in a closed combo box with the keyboard, as a user does.
    void pick(QComboBox *box, const QString &text)
    {
        const int target = box->findText(text);
        // Without this check a missing text would give -1, an index the key presses cannot reach,
        // and the loop below would not end.
        ASSERT_GE(target, 0) << text.toStdString();
        box->setFocus();
        // Each key press moves one entry, so the choices passed on the way are made as well. The
        // keys are sent to the box itself, which keeps the loop going even when a choice hands the
        // focus to the map.
        while (box->currentIndex() != target)
            QTest::keyClick(box, box->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    }
    void clickSwatch(QWidget *swatch) { QTest::mouseClick(swatch, Qt::LeftButton, {}, swatch->rect().center()); }

    mvtest::Host host;
    TCaptionToolbar *bar = nullptr;
};

} // namespace

TEST_F(CaptionToolbar, EveryToolRelabelsTheChosenLayer)
{
    // Choosing a layer labels it and leaves the keyboard to the map.
    pick(bar->cboCaptions(), "Label Features");
    EXPECT_EQ(labelOf(host, kFeatures).field, "Feature");
    EXPECT_TRUE(labelOf(host, kDetailed).field.isEmpty());
    EXPECT_TRUE(host.viewer->hasFocus());

    // The font size and the font.
    pick(bar->cboFontSize(), "16");
    EXPECT_EQ(labelOf(host, kFeatures).fontSize, 16);
    // The width is not set by the toolbar separately; it follows from size 16.
    EXPECT_EQ(labelOf(host, kFeatures).width, 7000);
    // Replaces the list with two known names, so the pick does not depend on the fonts installed
    // on the machine.
    bar->setFontNames({"Arial", "Courier New"}, "Arial");
    pick(bar->cboFontList(), "Courier New");
    EXPECT_EQ(labelOf(host, kFeatures).fontName, "Courier New");

    // Change Font applies the toolbar's choices again.
    bar->cboCaptions()->setCurrentIndex(TLabelLook::LabelInterventions);
    // The box was set by index, with the choice constant serving as the row number. The label has
    // to move to the base mapping and keep the font picked earlier.
    host.action("aFont")->trigger();
    EXPECT_EQ(labelOf(host, kBaseMapping).field, "Context_ID");
    EXPECT_EQ(labelOf(host, kBaseMapping).fontName, "Courier New");
    EXPECT_TRUE(labelOf(host, kFeatures).field.isEmpty());
    EXPECT_TRUE(host.log.messages.isEmpty()) << host.log.messages.join('\n').toStdString();
}

TEST_F(CaptionToolbar, SwatchesAskTheColourDialogAndRelabel)
{
    // References into the log: assigning to answer changes what the next colour dialog returns,
    // and initials grows with each dialog opened.
    QList<QColor> &initials = host.log.colourInitials;
    QColor &answer = host.log.colourAnswer;
    answer = QColor(0, 0, 255);
    host.mapView->SelectLabels(TLabelLook::LabelFeatures);
    const auto click = [this](QWidget *w) { clickSwatch(w); };

    click(bar->pnlLblColor());
    EXPECT_EQ(labelOf(host, kFeatures).color, 0xFF0000u) << "blue, 0x00BBGGRR";
    EXPECT_EQ(bar->pnlLblColor()->colour(), QColor(0, 0, 255));
    EXPECT_EQ(initials.value(0), QToolTip::palette().color(QPalette::ToolTipBase)) << "the dialog starts at the tooltip colour";

    answer = QColor(255, 0, 0);
    click(bar->pnlTextColor());
    EXPECT_EQ(labelOf(host, kFeatures).fontColor, kRed);
    // The blue was chosen on the other swatch, so the two share the starting colour.
    EXPECT_EQ(initials.value(1), QColor(0, 0, 255)) << "then at the colour chosen last";

    // Cancelled: the boxes keep their colours, and the labels are applied again.
    answer = QColor();
    // Written behind the toolbar's back; its replacement by "Feature" is the proof that a
    // cancelled dialog still relabels.
    host.map().find(kFeatures)->sections().defaultSection().label.field = "Stale";
    click(bar->pnlTextColor());
    EXPECT_EQ(bar->pnlTextColor()->colour(), QColor(255, 0, 0));
    EXPECT_EQ(labelOf(host, kFeatures).field, "Feature");

    // The panel switch: labels without panels, then with them again.
    QToolButton *panels = bar->tbTransparent();
    // Grabbed before the switch is clicked, as the picture to compare with; the picture itself is
    // not checked.
    const QImage withPanels = panels->grab().toImage();
    answer = QColor(0, 0, 0);
    click(bar->pnlTextColor());
    QTest::mouseClick(panels, Qt::LeftButton);
    EXPECT_NE(panels->grab().toImage(), withPanels) << "the button shows the other picture";
    EXPECT_EQ(labelOf(host, kFeatures).pattern, gis::GisPattern::Transparent);
    // The text was set to black while panels were on, and the click that takes them away turns it
    // into near-black.
    EXPECT_EQ(labelOf(host, kFeatures).fontColor, TMapLabels::kNearBlack);
    EXPECT_EQ(bar->pnlTextColor()->colour(), QColor(6, 6, 6)) << "the box shows the near-black written";
    // The tooltip tells what the next click will do, so it reads the opposite of the current
    // state.
    EXPECT_EQ(panels->toolTip(), "Click to display labels with panels");
    QTest::mouseClick(panels, Qt::LeftButton);
    EXPECT_EQ(labelOf(host, kFeatures).pattern, gis::GisPattern::Solid);
    EXPECT_EQ(labelOf(host, kFeatures).outlineWidth, 1);
    EXPECT_EQ(panels->toolTip(), "Click to display labels without panels");

    // "No Labels" chosen: a colour change labels nothing.
    host.mapView->SelectLabels(TLabelLook::NoLabels);
    answer = QColor(0, 255, 0);
    // The new colour still goes through a relabelling, but with "No Labels" chosen that may only
    // clear.
    click(bar->pnlLblColor());
    for (const QString &name : {kDetailed, kFeatures, kBaseMapping})
        EXPECT_TRUE(labelOf(host, name).field.isEmpty()) << name.toStdString();

    EXPECT_TRUE(host.log.messages.isEmpty()) << host.log.messages.join('\n').toStdString();
}

namespace {

/// A polygon shapefile of two squares (Id 1 and 2) with a configuration file giving labels to
/// its default section and its second section (Id 2), none to its first (Id 1).
QString writeLabelledShapefile(const testsupport::TempDir &dir)
{
    const QString path = dir.filePath("trenches.shp");
    {
        // The inner block ends the writer before the configuration is written and the caller opens
        // the shapefile.
        sample::ShapeWriter writer(path, sample::ShapeKind::Polygon, {{"Id", QMetaType::Int}});
        writer.addPolygon(QPolygonF(QRectF(0, 0, 10, 10)), {1});
        writer.addPolygon(QPolygonF(QRectF(20, 0, 10, 10)), {2});
        writer.close();
    }
    // The shapefile's full name plus ".ini" is where the layer finds its configuration. The block
    // without a number sets the default section, and blocks 1 and 2 add a section each, which
    // gives the three sections counted in SetUp.
    testsupport::writeFile(path + ".ini",
                           "[TatukGIS Layer]\r\nLabel.Field=Id\r\nLabel.Font.Size=9\r\nLabel.Color=$00FF00\r\n"
                           "[TatukGIS Layer 1]\r\nQuery=Id = 1\r\nLabel.Visible=FALSE\r\nLabel.Field=Id\r\n"
                           "[TatukGIS Layer 2]\r\nQuery=Id = 2\r\nLabel.Value=Trench <Id>\r\nLabel.Font.Size=12\r\n");
    return path;
}

class LabelToggle : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Makes the host ask the map view's own check, since the caption and state it gives are
        // what these tests read.
        host.realLabelCheck = true;
        host.add(mvtest::squareLayer(kFeatures, {0, 0, 100, 100}));
        trenches = host.add(gis::GisLayerFactory::create(writeLabelledShapefile(dir), "trenches.shp"));
        // A count of 3 shows the configuration was read; the tests index sections up to 2.
        ASSERT_EQ(trenches->sections().count(), 3);
        host.pmnuLegend->addAction(host.action("aCaptions"));
    }
    /// Opens the legend's menu on `layer` with a right click, as the user does; returns the
    /// toggle's caption and state as the menu shows them and closes it (or, with `choose`,
    /// clicks the toggle).
    std::pair<QString, bool> menuOn(const QString &layer, bool choose)
    {
        // The toggle works on the layer selected in the legend, so the selection has to come
        // before the menu opens.
        host.legend->setSelectedLayer(layer);
        QAction *toggle = host.action("aCaptions");
        std::pair<QString, bool> shown;
        // exec() blocks until the menu closes, so the reading and clicking are queued first and
        // run inside the menu's own event loop. The captured locals are still alive then, because
        // this method waits in exec().
        QTimer::singleShot(50, [&] {
            QMenu *menu = host.pmnuLegend;
            // Read before the click, so with choose set the result is the caption the user clicked
            // on, not the one that follows from it.
            shown = {toggle->text(), toggle->isEnabled()};
            // Clicking a disabled entry would leave the menu open and exec() waiting, so that case
            // ends with Escape too.
            if (choose && toggle->isEnabled())
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(toggle).center());
            else
                QTest::keyClick(menu, Qt::Key_Escape);
        });
        host.pmnuLegend->exec(host.legend->mapToGlobal(QPoint(10, 10)));
        // Handles events still queued when the menu closes, so callers see the toggle's effect.
        QApplication::processEvents();
        return shown;
    }

    // Declared before the host and so destroyed after it: the layers are gone before their folder
    // is removed.
    testsupport::TempDir dir;
    mvtest::Host host;
    // Belongs to the map; a test that removes the layer has to stop using this pointer or set it
    // anew.
    gis::GisLayer *trenches = nullptr;
};

} // namespace

TEST_F(LabelToggle, OffAndOnRestoresTheConfiguredLabelsSectionBySection)
{
    // Copies taken before the first toggle, since the sections themselves are about to change.
    std::vector<gis::GisParamsLabel> configured;
    for (const gis::GisSection &section : trenches->sections())
        configured.push_back(section.label);

    EXPECT_EQ(menuOn("trenches.shp", false), std::make_pair(QString("Toggle labels off"), true));
    menuOn("trenches.shp", true);
    for (const gis::GisSection &section : trenches->sections())
        EXPECT_FALSE(section.label.visible);
    EXPECT_TRUE(host.mapView->Labels().LabelsOffLayers().contains("trenches.shp"));

    // Meanwhile the labels changed; switching them on again reads them from the file.
    trenches->sections()[2].label.fontSize = 30;
    // Together with the font size this spoils two sections, so labels that were just made visible
    // again would fail the comparison below.
    trenches->sections()[0].label.field = "Other";
    EXPECT_EQ(menuOn("trenches.shp", false), std::make_pair(QString("Toggle labels on"), true));
    menuOn("trenches.shp", true);
    ASSERT_EQ(trenches->sections().count(), 3);
    // Section 1 is configured with Label.Visible=FALSE, so switching on must bring back that
    // hidden state as well and not show each section's label.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(trenches->sections()[i].label, configured[std::size_t(i)]) << "section " << i;
    // Reading the file again must not leave a helper layer of this name in the map.
    EXPECT_EQ(host.map().find("temp1"), nullptr);
    EXPECT_FALSE(host.mapView->Labels().LabelsOffLayers().contains("trenches.shp"));
    EXPECT_EQ(menuOn("trenches.shp", false), std::make_pair(QString("Toggle labels off"), true));
    EXPECT_TRUE(host.log.errors.isEmpty()) << host.log.errors.join('\n').toStdString();
}

TEST_F(LabelToggle, OnAgainReadsTheConfigurationFileTheLayerWasGivenNotOneBesideItsFile)
{
    // As a project's Config key (or an opened archive's styles folder) gives it.
    host.map().remove("trenches.shp");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("styles")));
    // With the file moved away and renamed, nothing lies beside the shapefile that could supply
    // the labels by accident.
    ASSERT_TRUE(QFile::rename(dir.filePath("trenches.shp.ini"), dir.filePath("styles/trenches.ini")));
    std::unique_ptr<gis::GisLayer> layer = gis::GisLayerFactory::create(dir.filePath("trenches.shp"), "trenches.shp");
    // Set before the layer joins the map; the count of 3 below shows the moved file was the one
    // read.
    layer->setConfigPath(dir.filePath("styles/trenches.ini"));
    trenches = host.add(std::move(layer));
    ASSERT_EQ(trenches->sections().count(), 3);
    std::vector<gis::GisParamsLabel> configured;
    for (const gis::GisSection &section : trenches->sections())
        configured.push_back(section.label);

    menuOn("trenches.shp", true);
    // Changed between off and on: the section's configured size is 12, so a 30 left over would
    // show that the file was not read.
    trenches->sections()[2].label.fontSize = 30;
    menuOn("trenches.shp", true);
    ASSERT_EQ(trenches->sections().count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(trenches->sections()[i].label, configured[std::size_t(i)]) << "section " << i;
    EXPECT_TRUE(host.log.errors.isEmpty()) << host.log.errors.join('\n').toStdString();
}

TEST_F(LabelToggle, OffersNothingForAnAddedLayerOrALayerWithoutLabels)
{
    // Added by the user: its file's configuration is not used.
    host.map().remove("trenches.shp");
    // Queued as the open dialog's answer, because the layer has to come in through the command for
    // the map view to know it as the user's.
    host.log.nextFiles << dir.filePath("trenches.shp");
    host.action("aAddLayer")->trigger();
    gis::GisLayer *added = host.map().find("trenches.shp");
    ASSERT_NE(added, nullptr);
    // Gives the layer a label that could be toggled, so the refusal below must come from how the
    // layer was added.
    added->sections().defaultSection().label.field = "Id";
    EXPECT_EQ(menuOn("trenches.shp", false), std::make_pair(QString("No labels to toggle"), false));
    // Goes past the disabled menu entry: a direct call must leave the labels visible and the list
    // of switched-off layers empty.
    host.mapView->Labels().ToggleLabels(*added);
    EXPECT_TRUE(added->sections().defaultSection().label.visible);
    EXPECT_EQ(host.mapView->Labels().LabelsOffLayers().count(), 0);

    // A dataset layer with no labels configured.
    gis::GisLayer *plain = host.add(mvtest::squareLayer("Plain", {0, 0, 10, 10}));
    plain->sections().defaultSection().label.field.clear();
    EXPECT_EQ(menuOn("Plain", false), std::make_pair(QString("No labels to toggle"), false));
}

TEST_F(LabelToggle, AFileThatCannotBeReadAgainIsToldAndCleanedUp)
{
    // Switching off works on the layer in memory; the files are needed when the labels are
    // switched on again, so they are deleted in between.
    menuOn("trenches.shp", true);
    for (const char *ext : {".shp", ".shx", ".dbf"})
        QFile::remove(dir.filePath(QStringLiteral("trenches") + ext));
    menuOn("trenches.shp", true);
    ASSERT_EQ(host.log.errors.size(), 1);
    EXPECT_TRUE(host.log.errors[0].startsWith("The labels of trenches.shp cannot be read again from its file.\n"))
        << host.log.errors[0].toStdString();
    EXPECT_EQ(host.map().find("temp1"), nullptr);
    // The layer leaves the list even though its labels could not be restored, so a failed attempt
    // does not keep it marked as off.
    EXPECT_FALSE(host.mapView->Labels().LabelsOffLayers().contains("trenches.shp"));
}

namespace {

/// The map drawn as the window draws it: 400 x 400 pixels over 0..100 map units.
QImage drawMap(const gis::GisMap &map)
{
    // 400 pixels over 100 units make 4 pixels per map unit, the factor behind the pixel positions
    // in the test below.
    QImage image(400, 400, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    gis::GisRenderRequest request;
    request.extent = {0, 0, 100, 100};
    request.size = image.size();
    gis::GisRenderer::draw(painter, map, request);
    return image;
}

/// The pixels of `colour`, as a bounding rectangle (null when none).
QRect pixelsOf(const QImage &image, QColor colour)
{
    // Starts null, and uniting a null rectangle with a pixel gives that pixel. Colours are matched
    // exactly, so blended edge pixels do not count and the box may be a little smaller than what
    // was drawn.
    QRect found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                found |= QRect(x, y, 1, 1);
    return found;
}

} // namespace

TEST(LabelPixels, ALabelIsDrawnInItsColoursNearItsShapeAndNowhereElse)
{
    mvtest::Host host;
    addLabelledLayers(host);
    // Swaps the full-size square for one in the middle of the map, so a label in the wrong place
    // can be told from one on its shape.
    host.map().remove(kFeatures);
    host.add(mvtest::squareLayer(kFeatures, {40, 40, 20, 20}, 1, "88"));
    const QColor panel(0, 0, 255), text(255, 0, 0);
    TMapLabels labels(host.map());
    TLabelLook look;
    look.choice = TLabelLook::LabelFeatures;
    // The same blue and red as panel and text above, written in 0x00BBGGRR order.
    look.panelColor = 0xFF0000;
    look.textColor = 0x0000FF;
    look.fontSize = 16;
    labels.Relabel(look);

    const QImage labelled = drawMap(host.map());
    const QRect panelBox = pixelsOf(labelled, panel);
    const QRect textBox = pixelsOf(labelled, text);
    ASSERT_FALSE(panelBox.isNull()) << "a panel is drawn";
    ASSERT_FALSE(textBox.isNull()) << "a text is drawn";
    // The two pixels of slack allow for blended panel edges that the exact colour match leaves
    // out.
    EXPECT_TRUE(panelBox.adjusted(-2, -2, 2, 2).contains(textBox)) << "the text is on its panel";
    // The square spans pixels 160..240: the label is on it, nowhere else on the map.
    EXPECT_TRUE(QRect(160, 160, 81, 81).contains(panelBox)) << panelBox.x() << "," << panelBox.y() << " " << panelBox.width() << "x" << panelBox.height();

    look.choice = TLabelLook::NoLabels;
    labels.Relabel(look);
    const QImage cleared = drawMap(host.map());
    // Finding neither colour also shows that the shapes themselves are not drawn in them, so the
    // boxes measured above came from the label.
    EXPECT_TRUE(pixelsOf(cleared, panel).isNull());
    EXPECT_TRUE(pixelsOf(cleared, text).isNull());
}
