#pragma once

// The thumbnail view of the image window: the images of one feature as a grid of thumbnails
// below the check box "Tick to locate an image:". Pointing at a thumbnail tells the image
// window what to show in its information strip and, while the box is ticked, highlights on
// the map the interventions the image refers to; a double-click opens the image with the
// desktop's viewer. Thumbnails are made in the background (TThumbnailLoader) and appear in
// the order of the query while the window stays usable; a view destroyed while loading stops
// the loading at once.

#include "projects/uImageFiles.h"
#include "records/uThumbnailLoader.h"

#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QScrollArea;
class QUrl;
class TADOModule;

class TfrmImages : public QWidget {
    Q_OBJECT
public:
    /// Shows the images of the dataset in `datasetRoot` found through `module` (which must
    /// outlive the view), embedded in `host`, which it fills.
    TfrmImages(TADOModule &module, const QString &datasetRoot, QWidget *host);
    /// Takes the highlight off the map; a load still running stops.
    ~TfrmImages() override;

    /// Lists the images of `kind` ("Photos" or "Sections") of feature `feature` through a query
    /// of its own and starts making their thumbnails. "No photos available" when the query
    /// gives no row; a database error is told and ends the load.
    void Load(int feature, const QString &kind);
    /// Starts making the thumbnails of `rows` (listed already), dropping those that cannot be read.
    void loadEntries(const QString &kind, std::vector<TFileEntry> rows);
    /// True once a load was started.
    bool hasStarted() const { return m_started; }
    /// True when every thumbnail of the load is made (or the load ended).
    bool isLoaded() const { return m_loaded; }

    int entryCount() const { return int(m_entries.size()); }
    const TFileEntry &entry(int index) const { return m_entries.at(std::size_t(index)); }
    /// The control that shows the thumbnail of entry `index`.
    QWidget *thumbnailControl(int index) const { return m_controls.at(std::size_t(index)); }
    /// Columns of the grid at the panel's width, and how many thumbnails its visible part holds.
    int columns() const;
    int cellsOnScreen() const;
    /// Height of the panel the thumbnails scroll on.
    int scrollRange() const;

    /// Tells the user something (an information box unless replaced, as tests do).
    /// Opens a file with the desktop's default program (QDesktopServices unless replaced).
    using FileOpener = std::function<bool(const QUrl &url)>;
    void setFileOpener(FileOpener opener) { m_open = std::move(opener); }
    /// Makes a thumbnail on a worker thread (makeThumbnail unless replaced).
    void setThumbnailMaker(TThumbnailLoader::Maker maker) { m_maker = std::move(maker); }

Q_SIGNALS:
    /// The image window's caption changes with the count of loaded images.
    void captionChanged(const QString &caption);
    /// The pointer is over the thumbnail of `entry`: the information strip shows it.
    void entryPointed(const TFileEntry &entry);
    /// Every thumbnail of the load is made.
    void loadFinished();

private:
    friend class TThumbnailControl;
    void Panel1Resize();
    void chkLocateClick();
    void thumbnailDblClick(int index);
    void thumbnailMouseMove(int index);
    void thumbnailReady(int index, const QImage &thumbnail);
    void finishLoading();
    void placeThumbnail(int index);
    void SetScrollRange();
    void showMessage(const QString &text);
    bool eventFilter(QObject *watched, QEvent *event) override;

    TADOModule &m_module;
    QString m_datasetRoot;
    QString m_kind;
    std::vector<TFileEntry> m_rows;    ///< listed, thumbnails being made
    std::vector<TFileEntry> m_entries; ///< loaded, in load order
    std::vector<QWidget *> m_controls; ///< one per entry, children of Panel1
    QString m_lastPointed;             ///< name of the thumbnail control last pointed at
    bool m_started = false;
    bool m_loaded = false;
    TThumbnailLoader m_loader;
    FileOpener m_open;
    TThumbnailLoader::Maker m_maker;

    QScrollArea *m_scroll;
    QWidget *Panel1;
    QCheckBox *chkLocate;
};
