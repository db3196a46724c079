// The image window on the sample datasets of both layouts, used as a user uses it: pointing
// at thumbnails, ticking the locate box, double-clicking, closing while it loads.
#include "RecordsFixture.h"

#include "records/uImageFiles.h"
#include "records/uImageWindows.h"
#include "records/uImages.h"
#include "records/uThumbnailLoader.h"
#include "records/ufrmImageWrapper.h"

#include "common/ThreadPools.h"
#include "engine/GisMap.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSemaphore>
#include <QStyleOptionButton>
#include <QTest>
#include <QThreadPool>
#include <QUrl>

#include <atomic>
#include <map>
#include <set>

using recordstest::SampleSession;

namespace {

/// `jpeg` carrying an EXIF orientation (as cameras record a turned shot).
QByteArray withOrientation(const QByteArray &jpeg, int orientation)
{
    // A big-endian TIFF block behind the Exif marker: the header points 8 bytes in, to a directory
    // of one entry, tag 0x0112 (orientation), type 3 (a 16-bit number), count 1. The value sits in
    // the first two of the entry's four value bytes, so the orientation goes in the second of
    // them. Four zero bytes end the chain of directories.
    const char exif[] = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1,
                         0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, char(orientation), 0, 0, 0, 0, 0, 0};
    // The marker is followed by a two-byte big-endian length that counts itself but not the
    // marker: 32 bytes of data give 34. The high byte is written as a fixed zero, so the block has
    // to stay small enough for one byte.
    QByteArray app1("\xFF\xE1", 2);
    app1.append(char(0)).append(char(sizeof(exif) + 2)).append(exif, sizeof(exif));
    // The segment goes straight after the two-byte start-of-image marker, ahead of whatever
    // segments the encoder wrote.
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

/// A picture of `size`, its top half red and its bottom half blue, encoded as `format`.
QByteArray picture(QSize size, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the whole picture is filled before the top half is
    // painted over.
    image.fill(Qt::blue);
    // The painter is a temporary that ends with this statement, so it has let go of the image
    // before the image is saved.
    QPainter(&image).fillRect(0, 0, size.width(), size.height() / 2, Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // High quality keeps the JPEG colours near pure red and blue, which the pixel checks on the
    // thumbnails rely on.
    image.save(&buffer, format, 95);
    return bytes;
}

/// Every image file of a dataset folder, by its path relative to the folder.
std::set<QString> imageFilesOf(const QString &root)
{
    std::set<QString> files;
    for (const char *kind : {"Photos", "Sections"}) {
        // The folder name is appended without a separator, so root must end with one. A folder
        // that does not exist simply yields no files.
        QDirIterator it(root + kind, {QStringLiteral("*.jpg")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.insert(QDir(root).relativeFilePath(it.next()));
    }
    return files;
}

/// The sample dataset written with `layout`, opened, for tests that need one of their own.
struct OwnDataset {
    // Failures are recorded with ADD_FAILURE because a constructor cannot return early through an
    // ASSERT. The test body therefore runs on even when the dataset could not be written or
    // opened.
    explicit OwnDataset(int layout)
    {
        sample::SampleOptions options;
        options.outputDir = dir.path();
        options.layout = layout;
        sample::SampleResult result;
        QString error;
        if (!sample::generateSampleDataset(options, &result, &error))
            ADD_FAILURE() << error.toStdString();
        root = result.root;
        if (!session.open(root, options.name, result.description))
            ADD_FAILURE() << "cannot open the dataset";
    }
    // The order of the members matters: module is built on session and so comes after it.
    // Destruction runs backwards, so the module goes first, then the session, and the folder with
    // the dataset's files last.
    testsupport::TempDir dir;
    QString root;
    DatasetSession session;
    TADOModule module{session};
};

/// The features of a session's dataset with the entries its images of `kind` list.
std::map<int, std::vector<TFileEntry>> imagesByFeature(const sample::SiteModel &site, const TADOModule &module,
                                                       const QString &root, const QString &kind)
{
    // Features without an entry get no key, so the size of the map is the number of features that
    // have images, and a lookup by find or iteration meets no empty list.
    std::map<int, std::vector<TFileEntry>> out;
    for (const auto &feature : site.features) {
        auto entries = listImageFiles(module.connection(), module.version(), root, kind, feature.number);
        if (!entries.empty())
            out[feature.number] = std::move(entries);
    }
    return out;
}

// Fixture for windows on the shared sample session. Each window made through open() is tracked in
// windows and has its message and file-opening handlers replaced by recorders, so a test reads
// messages and opened instead of facing a dialog or a launched viewer.
class ImageWindow : public SampleSession {
protected:
    void TearDown() override
    {
        // Windows that a test already closed have become null in their QPointer, and deleting null
        // does nothing. Deleting the others here, before the fixture's members are destroyed,
        // matters because their handlers capture this.
        for (QPointer<TfrmImageWrapper> &w : windows)
            delete w.data();
    }

    /// Opens a window as the feature record window does and waits until it has loaded.
    TfrmImageWrapper *open(const QString &kind, int feature, bool wait = true)
    {
        auto *window = new TfrmImageWrapper(kind, feature, module, session.root());
        windows << window;
        // Both handlers are in place before the window is shown and events are processed, so what
        // the load reports while the test waits ends up in messages.
        window->view()->setMessageHandler([this](const QString &text) { messages << text; });
        window->view()->setFileOpener([this](const QUrl &url) {
            opened << url;
            return true;
        });
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        // With wait false the window comes back while it may still be loading, and the caller has
        // to wait for isLoaded() itself. A timeout marks the test as failed but still returns the
        // window.
        if (wait) {
            EXPECT_TRUE(QTest::qWaitFor([window]() { return window->isLoaded(); }, 20000));
        }
        return window;
    }

    /// The feature with the most images of `kind`, and their count.
    std::pair<int, int> busiestFeature(const QString &kind)
    {
        // The comparison is strict and the map runs in ascending order, so of features with equal
        // counts the lowest number wins. If no feature has images the result is {0, 0}, which is
        // why callers check the count.
        std::pair<int, int> best{0, 0};
        for (const auto &[feature, entries] : imagesByFeature(site(), module, session.root(), kind)) {
            if (int(entries.size()) > best.second)
                best = {feature, int(entries.size())};
        }
        return best;
    }

    static QCheckBox *locateBox(TfrmImageWrapper *w) { return w->view()->findChild<QCheckBox *>("chkLocate"); }
    // Clicks on the middle of the tick square as the current style places it. The middle of the
    // widget would not do, as a check box stretched by its layout can be wider than the part that
    // reacts to clicks.
    static void clickBox(QCheckBox *box)
    {
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
    }
    // Moves the mouse over a thumbnail and lets the events be handled before returning. The offset
    // from the centre gives a second, different position on the same thumbnail, so that a real
    // move takes place.
    static void pointAt(TfrmImageWrapper *w, int index, QPoint offset = {})
    {
        QWidget *thumb = w->view()->thumbnailControl(index);
        QTest::mouseMove(thumb, thumb->rect().center() + offset);
        QCoreApplication::processEvents();
    }
    /// The interventions the highlight layer shows (empty when there is none): the base
    /// mapping's shapes its copies match.
    std::set<int> highlightedInterventions()
    {
        std::set<int> out;
        gis::GisLayerVector *h = highlight();
        if (!h)
            return out;
        gis::GisLayerVector &base = layer("Archaeological base mapping");
        for (std::uint32_t copy = 0; copy < h->shapeCount(); ++copy) {
            // The shape count still includes deleted shapes, so they have to be passed over.
            if (h->isDeleted(copy))
                continue;
            // findShapes narrows the base mapping to candidates near the copy; a candidate counts
            // only when its extent equals the copy's exactly. Neighbours that merely overlap are
            // dropped, and an intervention drawn with several shapes appears once in the set.
            for (std::uint32_t shape : base.findShapes(h->shapeExtent(copy)))
                if (base.shapeExtent(shape) == h->shapeExtent(copy))
                    out.insert(base.attributeText(shape, "Context_ID").toInt());
        }
        return out;
    }

    QList<QPointer<TfrmImageWrapper>> windows;
    QStringList messages;
    QList<QUrl> opened;
};

} // namespace

// The longer side is brought down to 200 and smaller images keep their size. At 400 x 101 the
// height halves to 50.5 and becomes 50, while 400 x 103 gives 51.5 and becomes 52: both go to the
// even neighbour. For 20000 x 10 the height would be 0.1, yet it must stay at least 1.
TEST(Thumbnails, SizeFitsTheBoxRoundingHalvesToEven)
{
    const struct {
        QSize image, thumbnail;
    } cases[] = {
        {{1600, 1200}, {200, 150}}, {{150, 100}, {150, 100}}, {{100, 400}, {50, 200}}, {{200, 200}, {200, 200}},
        {{300, 300}, {200, 200}},   {{400, 101}, {200, 50}},  {{400, 103}, {200, 52}},  {{101, 400}, {50, 200}},
        {{4000, 3000}, {200, 150}}, {{20000, 10}, {200, 1}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(thumbnailSize(c.image), c.thumbnail) << c.image.width() << " x " << c.image.height();
}

TEST(Thumbnails, MadeFromFilesUprightAsTheirExifSays)
{
    testsupport::TempDir dir;
    // Orientation 6 swaps the sides before the size is fitted: 100 x 400 becomes 400 x 100 and
    // then 200 x 50, and 1600 x 1200 ends as 150 x 200. The quarter turn clockwise carries the red
    // top half to the right.
    const struct {
        const char *name;
        QByteArray bytes;
        QSize thumbnail;
        bool redOnTop; ///< else red on the right: turned a quarter clockwise
    } cases[] = {
        {"photo.jpg", picture({1600, 1200}, "JPG"), {200, 150}, true},
        {"small.jpg", picture({150, 100}, "JPG"), {150, 100}, true},
        {"drawing.png", picture({100, 400}, "PNG"), {50, 200}, true},
        {"turned.jpg", withOrientation(picture({100, 400}, "JPG"), 6), {200, 50}, false},
        {"turnedbig.jpg", withOrientation(picture({1600, 1200}, "JPG"), 6), {150, 200}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testsupport::writeFile(dir.filePath(c.name), c.bytes));
        const QImage thumb = makeThumbnail(dir.filePath(c.name));
        // The size is asserted, not just expected, because the pixel positions below are worked
        // out from it.
        ASSERT_EQ(thumb.size(), c.thumbnail);
        EXPECT_FALSE(thumb.hasAlphaChannel());
        // Samples lie two pixels in from the outer edge, at the middle of the other side, well
        // away from the seam where scaling and JPEG compression mix red and blue. The limit of 200
        // instead of 255 leaves room for lossy colours.
        const QColor red = c.redOnTop ? thumb.pixelColor(thumb.width() / 2, 2) : thumb.pixelColor(thumb.width() - 3, thumb.height() / 2);
        const QColor blue = c.redOnTop ? thumb.pixelColor(thumb.width() / 2, thumb.height() - 3) : thumb.pixelColor(2, thumb.height() / 2);
        EXPECT_GT(red.red(), 200);
        EXPECT_GT(blue.blue(), 200);
    }
    // Contents that cannot be decoded and a file that does not exist both give a null image, which
    // the loading window relies on to leave such entries out.
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("broken.jpg"), QByteArray("this is no picture")));
    EXPECT_TRUE(makeThumbnail(dir.filePath("broken.jpg")).isNull());
    EXPECT_TRUE(makeThumbnail(dir.filePath("absent.jpg")).isNull());
}

// Thumbnails reach the window in the order of their files, each with its own file's picture,
// however the workers finish.
TEST(ThumbnailLoader, DeliversInTheOrderOfTheFiles)
{
    // These are labels, not files: the maker passed to start() never opens them.
    const QStringList paths = {"slow", "a", "b", "c", "d", "e"};
    TThumbnailLoader loader;
    QStringList delivered;
    std::vector<int> indices;
    // The maker stores its path as text in the image, so the receiver can tell which file a
    // picture came from. Comparing both lists shows that index and picture belong together, not
    // just that the indices ascend.
    QObject::connect(&loader, &TThumbnailLoader::thumbnailReady, [&](int index, const QImage &image) {
        indices.push_back(index);
        delivered << image.text("path");
    });
    bool finished = false;
    QObject::connect(&loader, &TThumbnailLoader::finished, [&finished]() { finished = true; });
    loader.start(paths, [](const QString &path) {
        if (path == QLatin1String("slow"))
            QThread::msleep(300); // the others are done first
        QImage image(1, 1, QImage::Format_RGB32);
        image.setText("path", path);
        return image;
    });
    // Waiting keeps the event loop running, which lets results from the workers be delivered. The
    // first file sleeps 300 ms, so results of the five others have to be held back until it is
    // done.
    ASSERT_TRUE(QTest::qWaitFor([&finished]() { return finished; }, 10000));
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(delivered, paths);
}

// The loader finds, for each database version, every photograph and section drawing the
// sample dataset writes, at the place it writes it.
TEST(ImageFiles, PathsMatchTheDatasetOfEitherLayout)
{
    for (int layout : {1, 2}) {
        SCOPED_TRACE(layout);
        OwnDataset data(layout);
        ASSERT_EQ(data.module.version(), layout);
        // The model supplies the feature numbers to look up, so its seed and size must describe
        // the same site that OwnDataset writes with the default options.
        const sample::SiteModel site = sample::buildSiteModel(1, sample::DatasetSize::Small);
        std::set<QString> found;
        for (const QString &kind : {imagekinds::Photos, imagekinds::Sections})
            for (const auto &[feature, entries] : imagesByFeature(site, data.module, data.root, kind))
                for (const TFileEntry &entry : entries) {
                    EXPECT_EQ(entry.feature, feature);
                    EXPECT_EQ(QFileInfo(entry.path).fileName(), entry.numberText + ".jpg");
                    // Photographs carry a positive intervention number; section drawings do not,
                    // since a section can span several interventions.
                    EXPECT_EQ(entry.intervention > 0, kind == imagekinds::Photos);
                    found.insert(QDir(data.root).relativeFilePath(entry.path));
                }
        const std::set<QString> written = imageFilesOf(data.root);
        // Equality works both ways: a written file that no row leads to fails here, and so does a
        // row that points to a file nobody wrote. The size check below ties both to the model, one
        // file for each photograph and section.
        EXPECT_EQ(found, written);
        EXPECT_EQ(written.size(), site.photographs.size() + site.sections.size());
    }
}

TEST_F(ImageWindow, GridOfTwoColumnsAt424PixelsAndItsScrollRange)
{
    const auto [feature, count] = busiestFeature(imagekinds::Photos);
    ASSERT_GE(count, 3);
    TfrmImageWrapper *w = open(imagekinds::Photos, feature);
    ASSERT_EQ(w->view()->entryCount(), count);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Finished loading %1 images").arg(count));
    QWidget *panel = w->view()->findChild<QWidget *>("Panel1");
    // Resizing the window by the panel's shortfall may not hit 424 at once, for instance when a
    // scroll bar comes or goes and takes width. A few rounds let it settle, and the assertion
    // after the loop catches the case where it does not.
    for (int i = 0; i < 3 && panel->width() != 424; ++i) {
        w->resize(w->width() + 424 - panel->width(), 486);
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(panel->width(), 424);
    EXPECT_EQ(w->view()->columns(), 2);
    const int box = 17; // the locate box above the rows
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QRect r = w->view()->thumbnailControl(i)->geometry();
        EXPECT_EQ(r.size(), w->view()->entry(i).thumbnail.size());
        // Cells are 209 pixels apart, and the thumbnail is centred in a 200 pixel box 2 pixels
        // inside its cell. For the third image, at 200 x 150, the cell is at 5, 226, so the
        // thumbnail's left is 7 and its top 226 + 2 + 25 = 253.
        const int cellX = 5 + 209 * (i % 2);
        const int cellY = 209 * (i / 2) + box;
        EXPECT_EQ(r.left(), cellX + 2 + (200 - r.width()) / 2);
        EXPECT_EQ(r.top(), cellY + 2 + (200 - r.height()) / 2);
    }
    // Rounds up so that an odd last image gets a row of its own: 5 images make 3 rows and a range
    // of 3 * 210 + 17 = 647.
    const int rows = (count + 1) / 2;
    EXPECT_EQ(w->view()->scrollRange(), rows * 210 + box);
}

namespace {

/// The feature of the sample with the most photographs, and their entries.
int featureWithMostPhotographs(OwnDataset &data, std::vector<TFileEntry> *all)
{
    // The caller passes an empty list: its size is the mark to beat, and it is replaced whenever a
    // feature has more. Without any photographs the result is 0 and the list stays as it was.
    const sample::SiteModel site = sample::buildSiteModel(1, sample::DatasetSize::Small);
    int feature = 0;
    for (auto &[f, entries] : imagesByFeature(site, data.module, data.root, imagekinds::Photos))
        if (entries.size() > all->size()) {
            feature = f;
            *all = entries;
        }
    return feature;
}

} // namespace

// Tall drawings in every row: no thumbnail reaches into the next row's, and the scroll range
// holds the last.
TEST(ImageWindowFiles, ThumbnailsOfTallImagesKeepToTheirRows)
{
    OwnDataset data(1);
    std::vector<TFileEntry> all;
    const int feature = featureWithMostPhotographs(data, &all);
    ASSERT_GE(all.size(), 3u);
    // Overwritten in place before the window exists, so the loader reads these pictures through
    // the unchanged database rows. At 100 x 400 each thumbnail is 50 x 200 and fills the full
    // height of its box, the tightest case for the rows.
    for (const TFileEntry &entry : all)
        ASSERT_TRUE(testsupport::writeFile(entry.path, picture({100, 400}, "JPG")));

    QPointer<TfrmImageWrapper> w = new TfrmImageWrapper(imagekinds::Photos, feature, data.module, data.root);
    w->show();
    ASSERT_TRUE(QTest::qWaitFor([&]() { return w->isLoaded(); }, 20000));
    QWidget *panel = w->view()->findChild<QWidget *>("Panel1");
    for (int i = 0; i < 3 && panel->width() != 424; ++i) {
        w->resize(w->width() + 424 - panel->width(), 486);
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(w->view()->columns(), 2);
    const int count = w->view()->entryCount();
    ASSERT_EQ(count, int(all.size()));
    for (int i = 0; i < count; ++i) {
        const QRect r = w->view()->thumbnailControl(i)->geometry();
        ASSERT_EQ(r.size(), QSize(50, 200));
        EXPECT_GE(r.top(), 17) << i << ": below the locate box";
        EXPECT_LE(r.bottom(), w->view()->scrollRange()) << i;
        // With two columns, steps of two stay in the same column, so each thumbnail is compared
        // with those straight below it.
        for (int j = i + 2; j < count; j += 2)
            EXPECT_LT(r.bottom(), w->view()->thumbnailControl(j)->geometry().top()) << i << " reaches into " << j;
    }
    // The window works on data.module, so it is deleted before data goes out of scope.
    delete w.data();
}

TEST_F(ImageWindow, EscAndCtrlWCloseTheWindow)
{
    const auto [feature, count] = busiestFeature(imagekinds::Photos);
    ASSERT_GE(count, 1);
    for (const QKeyCombination key : {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::ControlModifier, Qt::Key_W)}) {
        QPointer<TfrmImageWrapper> w = open(imagekinds::Photos, feature);
        QApplication::setActiveWindow(w);
        QWidget *thumb = w->view()->thumbnailControl(0);
        // The key goes to a thumbnail, not to the window, so the shortcuts have to work while a
        // child widget receives the input.
        QTest::keyClick(thumb, key.key(), key.keyboardModifiers());
        // Runs the deletions queued by deleteLater(), so the QPointer is already null at the next
        // line if closing disposed of the window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(w) << QKeySequence(key).toString().toStdString();
    }
}

TEST_F(ImageWindow, PointingShowsTheStripAndHighlightsOnceWhileTicked)
{
    const auto [feature, count] = busiestFeature(imagekinds::Photos);
    TfrmImageWrapper *w = open(imagekinds::Photos, feature);
    ASSERT_GE(w->view()->entryCount(), 2);
    const int other = 1;
    const TFileEntry &first = w->view()->entry(0);

    // Counts how often a layer named Highlighted is added to the map. The number of additions
    // tells a highlight that was rebuilt from one left alone, which looking at the layer's
    // contents could not.
    int highlights = 0;
    QObject::connect(&session.map(), &gis::GisMap::layerAdded, [&highlights](gis::GisLayer *l, int) {
        highlights += l->name() == QLatin1String("Highlighted");
    });
    QCheckBox *box = locateBox(w);
    clickBox(box);
    ASSERT_TRUE(box->isChecked());

    pointAt(w, 0);
    // A few pixels off the centre is still the same thumbnail, so the move must not build the
    // highlight a second time.
    pointAt(w, 0, {3, 2});
    EXPECT_EQ(highlights, 1) << "twice over one thumbnail highlights once";
    EXPECT_EQ(highlightedInterventions(), std::set<int>{first.intervention});
    EXPECT_EQ(w->findChild<QLineEdit *>("edtView")->text(), first.numberText);
    EXPECT_EQ(w->findChild<QLineEdit *>("edtIntervention")->text(), QString::number(first.intervention));
    EXPECT_TRUE(w->findChild<QLineEdit *>("edtIntervention")->isVisible());
    EXPECT_EQ(w->findChild<QLineEdit *>("edtFrom")->text(), first.viewFrom);
    EXPECT_EQ(w->findChild<QPlainTextEdit *>("edtDescription")->toPlainText(), first.description);
    EXPECT_FALSE(w->findChild<QLineEdit *>("edtDescription1")->isVisible());

    pointAt(w, other);
    EXPECT_EQ(highlights, 2);
    EXPECT_EQ(highlightedInterventions(), std::set<int>{w->view()->entry(other).intervention}) << "replaced";

    clickBox(box); // unticked: the highlight goes
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(highlight(), nullptr);
    pointAt(w, 0); // pointed at while unticked: becomes the last pointed at, nothing highlighted
    EXPECT_EQ(highlight(), nullptr);
    clickBox(box);
    pointAt(w, 0);
    EXPECT_EQ(highlight(), nullptr) << "the thumbnail last pointed at is not highlighted again";
    // Only a change to another thumbnail brings the highlight back: number 0 was remembered while
    // the box was unticked, and number 1 differs from it.
    pointAt(w, other);
    EXPECT_EQ(highlightedInterventions(), std::set<int>{w->view()->entry(other).intervention});

    w->close(); // closing takes the highlight away
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(highlight(), nullptr);
}

TEST_F(ImageWindow, SectionDrawingsShowNoInterventionAndHighlightTheirInterventions)
{
    const auto [feature, count] = busiestFeature(imagekinds::Sections);
    ASSERT_GE(count, 1);
    TfrmImageWrapper *w = open(imagekinds::Sections, feature);
    ASSERT_EQ(w->view()->entryCount(), count);
    clickBox(locateBox(w));
    pointAt(w, 0);
    EXPECT_EQ(w->findChild<QLineEdit *>("edtView")->text(), w->view()->entry(0).numberText);
    EXPECT_TRUE(w->findChild<QLineEdit *>("edtView")->isVisible());
    for (const char *hidden : {"edtIntervention", "lblIntervention", "edtDescription", "edtScale", "edtFrom"})
        EXPECT_FALSE(w->findChild<QWidget *>(hidden)->isVisible()) << hidden;
    // A drawing's entry has no intervention of its own, so the expected set comes from the model:
    // the interventions of every section with this number, joined together.
    const int section = w->view()->entry(0).numberText.toInt();
    std::set<int> shown;
    for (const auto &s : site().sections)
        if (s.number == section)
            shown.insert(s.interventions.begin(), s.interventions.end());
    EXPECT_EQ(highlightedInterventions(), shown);
}

TEST_F(ImageWindow, DoubleClickOpensTheFileUnlessTicked)
{
    const auto [feature, count] = busiestFeature(imagekinds::Photos);
    TfrmImageWrapper *w = open(imagekinds::Photos, feature);
    QWidget *thumb = w->view()->thumbnailControl(0);
    QTest::mouseDClick(thumb, Qt::LeftButton, {}, thumb->rect().center());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.front(), QUrl::fromLocalFile(w->view()->entry(0).path));
    // With the box ticked a double-click opens nothing, so the count of recorded files stays at 1.
    clickBox(locateBox(w));
    QTest::mouseDClick(thumb, Qt::LeftButton, {}, thumb->rect().center());
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(ImageWindow, NoRowsTellsNoPhotosAvailable)
{
    std::set<int> withPhotos;
    for (const auto &[feature, entries] : imagesByFeature(site(), module, session.root(), imagekinds::Photos))
        withPhotos.insert(feature);
    // Finds the lowest number from 1 up that has no photographs; with photographs for 1, 2 and 4
    // that is 3.
    int without = 1;
    while (withPhotos.count(without))
        ++without;
    for (const QString &kind : {imagekinds::Photos, imagekinds::Sections}) {
        // The list is shared by the fixture's windows, so it is emptied to let the comparison
        // below prove that this window gave exactly one message.
        messages.clear();
        TfrmImageWrapper *w = open(kind, kind == imagekinds::Photos ? without : 999999);
        EXPECT_EQ(messages, QStringList{"No photos available"});
        EXPECT_EQ(w->view()->entryCount(), 0);
        EXPECT_EQ(w->windowTitle(), "Finished loading 0 images");
    }
}

TEST_F(ImageWindow, TwoWindowsLoadingAtOnceEachGetTheirOwn)
{
    auto photos = imagesByFeature(site(), module, session.root(), imagekinds::Photos);
    ASSERT_GE(photos.size(), 2u);
    auto it = photos.begin();
    // The names refer to elements of photos, so the map must live as long as they are used.
    // Neither window is waited for on opening, which lets the two loads overlap.
    const auto &[a, aEntries] = *it++;
    const auto &[b, bEntries] = *it;
    TfrmImageWrapper *first = open(imagekinds::Photos, a, false);
    TfrmImageWrapper *second = open(imagekinds::Photos, b, false);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return first->isLoaded() && second->isLoaded(); }, 20000));
    ASSERT_EQ(first->view()->entryCount(), int(aEntries.size()));
    ASSERT_EQ(second->view()->entryCount(), int(bEntries.size()));
    for (int i = 0; i < int(aEntries.size()); ++i)
        EXPECT_EQ(first->view()->entry(i).path, aEntries[std::size_t(i)].path);
    for (int i = 0; i < int(bEntries.size()); ++i)
        EXPECT_EQ(second->view()->entry(i).path, bEntries[std::size_t(i)].path);
}

// A photograph whose file is missing and one that cannot be decoded are left out; the rest
// load in order.
TEST(ImageWindowFiles, MissingAndUnreadableFilesAreSkipped)
{
    OwnDataset data(1);
    std::vector<TFileEntry> all;
    const int feature = featureWithMostPhotographs(data, &all);
    ASSERT_GE(all.size(), 3u);
    ASSERT_TRUE(QFile::remove(all[0].path));
    ASSERT_TRUE(testsupport::writeFile(all[1].path, "not a photograph"));
    std::vector<QString> expected;
    // Several rows can name the same file, so later entries that share a path with the removed or
    // the ruined file are left out of the expectation too.
    for (std::size_t i = 2; i < all.size(); ++i)
        if (all[i].path != all[0].path && all[i].path != all[1].path)
            expected.push_back(all[i].path);

    QPointer<TfrmImageWrapper> w = new TfrmImageWrapper(imagekinds::Photos, feature, data.module, data.root);
    QStringList messages;
    w->view()->setMessageHandler([&messages](const QString &text) { messages << text; });
    w->show();
    ASSERT_TRUE(QTest::qWaitFor([&]() { return w->isLoaded(); }, 20000));
    // Skipped files are passed over silently, and the caption counts just the images that were
    // loaded.
    EXPECT_TRUE(messages.isEmpty());
    ASSERT_EQ(w->view()->entryCount(), int(expected.size()));
    for (int i = 0; i < int(expected.size()); ++i)
        EXPECT_EQ(w->view()->entry(i).path, expected[std::size_t(i)]);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Finished loading %1 images").arg(expected.size()));
    delete w.data();
}

// Closing the window while it loads stops the loading at once: no further file is started and
// nothing reaches the window once it is gone.
TEST_F(ImageWindow, ClosingWhileLoadingStopsAtOnce)
{
    const auto [feature, count] = busiestFeature(imagekinds::Photos);
    std::vector<TFileEntry> rows = imagesByFeature(site(), module, session.root(), imagekinds::Photos)[feature];
    // Repeats the feature's own rows in turn up to 60, so the load is still running when the
    // window closes. With 7 rows the eighth is a copy of the first, the ninth of the second.
    while (rows.size() < 60)
        rows.push_back(rows[rows.size() % std::size_t(count)]);
    // Shared ownership keeps the counter alive for workers that are still inside the maker after
    // the window is gone.
    auto made = std::make_shared<std::atomic<int>>(0);
    QPointer<TfrmImageWrapper> w = new TfrmImageWrapper(imagekinds::Photos, feature, module, session.root());
    w->view()->setThumbnailMaker([made](const QString &path) {
        QThread::msleep(40);
        ++*made;
        return makeThumbnail(path);
    });
    w->view()->loadEntries(imagekinds::Photos, rows);
    w->show();
    ASSERT_TRUE(QTest::qWaitFor([&]() { return w->view()->entryCount() >= 2; }, 20000));
    w->close();
    // The wait also processes deferred deletions, so it covers a window that disposes of itself
    // after the close event.
    ASSERT_TRUE(QTest::qWaitFor([&]() { return w.isNull(); }, 2000)) << "the window is freed";
    const int atClose = made->load();
    // Lets the workers run dry first and then handles whatever they posted, so a thumbnail still
    // on its way would show up as a late delivery to the freed window.
    concurrency::backgroundPool()->waitForDone();
    QCoreApplication::processEvents();
    // Each worker may have been in the middle of one file when the count was taken, so one more
    // per thread is allowed: with 8 threads and 10 made at closing, up to 18. The next check rules
    // out that the whole list was worked through.
    EXPECT_LE(made->load(), atClose + QThread::idealThreadCount()) << "only the files being decoded finish";
    EXPECT_LT(made->load(), int(rows.size()));
}

TEST_F(ImageWindow, OpenerClosesItsWindowsWithTheDataset)
{
    const auto [feature, count] = busiestFeature(imagekinds::Photos);
    QWidget owner;
    TImageWindows images(session, module, &owner);
    QPointer<TfrmImageWrapper> w = images.open(imagekinds::Photos, feature);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->kind(), imagekinds::Photos);
    EXPECT_EQ(w->feature(), feature);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return w->isLoaded(); }, 20000));
    // The windows must be gone when close() returns; no events are processed before the check.
    session.close();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(images.open(imagekinds::Photos, feature), nullptr) << "no dataset open";
}

// The window paints while every worker is busy with a thumbnail: the thumbnails never hold up
// the threads Qt's own painting waits for.
TEST_F(ImageWindow, PaintsWhileEveryWorkerIsBusy)
{
    const auto [feature, count] = busiestFeature(imagekinds::Photos);
    std::vector<TFileEntry> rows = imagesByFeature(site(), module, session.root(), imagekinds::Photos)[feature];
    const int firstRows = 9; // three rows at the window's size: its scroll bar shows
    const int workers = QThread::idealThreadCount();
    // Enough images that every worker is still held once the first rows are through.
    while (rows.size() < std::max<std::size_t>(20, std::size_t(firstRows + workers)))
        rows.push_back(rows[rows.size() % std::size_t(count)]);
    // Nine permits let nine thumbnails through at once; further calls wait in the maker and hold
    // their worker.
    auto gate = std::make_shared<QSemaphore>(firstRows);
    auto busy = std::make_shared<std::atomic<int>>(0);
    QPointer<TfrmImageWrapper> w = new TfrmImageWrapper(imagekinds::Photos, feature, module, session.root());
    w->view()->setThumbnailMaker([gate, busy](const QString &path) {
        ++*busy;
        // The wait is limited to 3 seconds and its result ignored, so a paint that depended on
        // these workers would be delayed and caught by the count below instead of hanging the
        // test. As busy drops before the decoding, it counts just the workers held at the gate.
        gate->tryAcquire(1, 3000);
        --*busy;
        return makeThumbnail(path);
    });
    w->view()->loadEntries(imagekinds::Photos, rows);
    w->show();
    // Both conditions are needed: nine entries mean the permits are used up, and busy equal to
    // workers means that no thread is left over to help with painting.
    ASSERT_TRUE(QTest::qWaitFor([&]() { return w->view()->entryCount() == firstRows && busy->load() == workers; }, 10000));
    // repaint() paints before it returns, unlike update(), so the next line sees the workers as
    // they were during the painting.
    w->repaint(); // on screen, as the window paints itself
    EXPECT_EQ(busy->load(), workers) << "painting waited for the thumbnails";
    // Enough permits for every row, so the held and the remaining thumbnails finish without
    // running into the time limit.
    gate->release(int(rows.size()));
    EXPECT_TRUE(QTest::qWaitFor([&]() { return w->isLoaded(); }, 20000));
    EXPECT_EQ(w->view()->entryCount(), int(rows.size()));
    delete w.data();
}

// A query that fails ends the load with the finished caption and tells the user why.
TEST(ImageWindowFiles, DatabaseErrorEndsTheLoadWithAMessage)
{
    DatasetSession session; // no dataset open: the query cannot run
    TADOModule module(session);
    QPointer<TfrmImageWrapper> w = new TfrmImageWrapper(imagekinds::Photos, 1, module, QDir::tempPath());
    QStringList messages;
    w->view()->setMessageHandler([&messages](const QString &text) { messages << text; });
    w->show();
    ASSERT_TRUE(QTest::qWaitFor([&]() { return w->isLoaded(); }, 10000));
    ASSERT_EQ(messages.size(), 1);
    // A failed query must be told apart from one that returns no rows, although both end with the
    // same caption and an empty window.
    EXPECT_NE(messages.front(), "No photos available");
    EXPECT_FALSE(messages.front().isEmpty());
    EXPECT_EQ(w->windowTitle(), "Finished loading 0 images");
    delete w.data();
}
