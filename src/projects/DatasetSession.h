#pragma once

// The open dataset: what belongs to it (the map, the attribute database connection, the
// category tree, its name, folder and description, the project file's open name) and the
// sequence that opens and closes it. The subsystems connect to its signals, in the order they
// are to run: opening (a new dataset is about to replace the open one), opened (everything is
// loaded), closing (the open dataset's state is still there: keep what is to be kept) and
// closed (everything of it is gone). One session lives as long as the program and holds one
// dataset at a time.
//
// The session also holds the open dataset's working state that more than one window uses:
// the per-layer field memory, the display controller (the categories shown, the selection
// query they make, the classifications), the selection, the modal state, the one way to add
// a layer from a file, and the one channel of messages, status texts and progress every
// window tells the user through.

#include "categories/uLegendTree.h"
#include "common/uSortedNames.h"
#include "data/uAttributeDatabase.h"
#include "engine/GisMap.h"
#include "projects/ModalState.h"
#include "projects/SelectionModel.h"
#include "projects/uCurrentField.h"
#include "projects/ProjectFileRename.h"

#include <QObject>
#include <QString>

#include <memory>

class TDisplayController;

namespace gis {
class GisLayer;
}

class DatasetSession : public QObject {
    Q_OBJECT
public:
    explicit DatasetSession(QObject *parent = nullptr);
    /// Closes the open dataset (its project file gets its installed name back).
    ~DatasetSession() override;

    gis::GisMap &map() { return m_map; }
    const gis::GisMap &map() const { return m_map; }
    data::AttributeDatabase &database() { return m_database; }
    /// The category tree of the open dataset (empty while none is open). Its structure
    /// changes only between categoryTreeAboutToChange() and categoryTreeChanged().
    TLegendTree &categoryTree() { return m_categoryTree; }
    /// Measuring and the jobs that hold the window while they last (every command's state
    /// reads it).
    ModalState &modalState() { return m_modalState; }
    const ModalState &modalState() const { return m_modalState; }
    /// For each layer, the field it is classified by now and the one before: an entry with no
    /// field for every layer of the project when it opens, one for every layer added from a
    /// file; cleared when the dataset closes. The window, the command line and the tests all
    /// classify on this one memory.
    TCurrentFields &layerFields() { return m_layerFields; }
    const TCurrentFields &layerFields() const { return m_layerFields; }
    /// Gives every layer of the map an entry with no field (a project just opened).
    void rememberMapLayers();
    /// The thematic display of the map: the categories shown, the selection query they make,
    /// the classifications. The window's tree and legend commands, the export and the command
    /// line all show and read categories through it.
    TDisplayController &display() { return *m_display; }
    const TDisplayController &display() const { return *m_display; }
    /// Adds a layer opened from a file: on top of the drawing order (a raster then goes to its
    /// place among the rasters, under the vector layers), with an entry with no field in the
    /// field memory. Takes the drawing lock (the caller may hold it already). The one way a
    /// layer from a file joins the map.
    gis::GisLayer &addLayer(std::unique_ptr<gis::GisLayer> layer);
    /// A layer of the category tree is being added: the map's labels are to go off
    /// (labelsOffRequested()).
    void requestLabelsOff() { Q_EMIT labelsOffRequested(); }
    /// The records selected in the open dataset (cleared when it closes).
    SelectionModel &selection() { return m_selection; }
    const SelectionModel &selection() const { return m_selection; }
    /// Tells the user `text` (an error or information) through message(); `source`, when
    /// given, is the window (or a control of it) the message is about, which it is shown over.
    void tell(const QString &text, bool isError, QObject *source = nullptr) { Q_EMIT message(text, isError, source); }
    /// The status text of the window's commands (the status bar's second panel); whoever
    /// shows it follows statusTextChanged().
    const QString &statusText() const { return m_statusText; }
    void setStatusText(const QString &text);
    /// The progress of a long command, told by busy(): (0, 0) to start, (position, maximum)
    /// on the way, (-1, -1) at the end.
    void reportBusy(int position, int maximum) { Q_EMIT busy(position, maximum); }

    /// True once a dataset has opened completely, until it closes.
    bool isOpen() const { return !m_name.isEmpty(); }
    /// Registry name of the open dataset; empty while none is open.
    const QString &name() const { return m_name; }
    /// Folder of the dataset being opened or open, ending in a separator.
    const QString &root() const { return m_root; }
    const QString &description() const { return m_description; }
    /// The open project file (".ttkgp"); empty when none.
    const QString &projectFile() const { return m_rename.openFile(); }
    /// The layers that came with the project (they cannot be removed).
    TSortedNames &projectLayers() { return m_projectLayers; }
    const TSortedNames &projectLayers() const { return m_projectLayers; }
    /// The layer the layer commands act on (empty: none). Setting it, also to the same name,
    /// tells currentLayerChanged(), so that every command's state is set again.
    const QString &currentLayer() const { return m_currentLayer; }
    void setCurrentLayer(const QString &name);

    /// A file of the dataset's folder, found without regard to letter case when needed.
    QString datasetFile(const QString &fileName) const;

    /// Opens the dataset NAME in the folder `root`: fixes the paths of its project file, gives
    /// it the open name, opens the map, loads the category tree and connects the database.
    /// True when the dataset is open; otherwise every problem was told by message(), and
    /// either the dataset open before stays open (when the new one's project file could not be
    /// prepared) or no dataset is open, with the new one's project file renamed back (its map
    /// stays shown as far as it opened when the tree or the database failed).
    bool open(const QString &root, const QString &name, const QString &description);
    /// Opens a project file in the map (the open dataset's map is closed first). False, after a
    /// message, when the map could not open it or it holds no layer.
    bool openMapProject(const QString &projectFile);
    /// Closes the open dataset, if any.
    void close();

Q_SIGNALS:
    void opening();
    void opened();
    void closing();
    void closed();
    void currentLayerChanged(const QString &name);
    void categoryTreeAboutToChange();
    void categoryTreeChanged();
    /// A message for the user: information, or an error; `source` as tell() was given it (null:
    /// the main window's).
    void message(const QString &text, bool isError, QObject *source);
    /// Status texts while a long step runs (the first copy of a large database).
    void progress(const QString &text);
    void statusTextChanged(const QString &text);
    void busy(int position, int maximum);
    void labelsOffRequested();

private:
    bool loadDataset();
    void clearCategoryTree();
    void release();

    gis::GisMap m_map;
    data::AttributeDatabase m_database;
    TLegendTree m_categoryTree;
    ModalState m_modalState;
    SelectionModel m_selection;
    TCurrentFields m_layerFields;
    TSortedNames m_projectLayers;
    ProjectFileRename m_rename;
    QString m_name;
    QString m_pendingName;
    QString m_root;
    QString m_description;
    QString m_currentLayer;
    QString m_statusText;
    std::unique_ptr<TDisplayController> m_display;
    bool m_hasState = false; ///< opening() was emitted and closed() not yet
};
