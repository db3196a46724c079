#pragma once

// Opening a dataset: choosing it from the registry, preparing its project file, opening the
// map, and then connecting the rest of the program to it in a fixed order.

#include "projects/uProjectState.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace gis {
class GisViewerWnd;
}

/// What the opening sequence asks of the rest of the program. Every hook is optional.
struct TDatasetOpenerHooks {
    /// Shows a message box: information, or an error.
    std::function<void(const QString &text, bool isError)> showMessage;
    /// Lets the user choose among datasets; true with the choice when confirmed.
    std::function<bool(const QStringList &names, const QStringList &descriptions, QString *name, QString *details)> chooseDataset;
    std::function<void(bool enabled)> setOpenEnabled;
    /// Lets pending window messages run (the sequence does so at fixed points).
    std::function<void()> pumpMessages;

    // Per-project state of the other subsystems.
    std::function<void()> clearSelection;
    std::function<void()> clearCurrentLayer;
    std::function<void()> clearCurrentFields;
    std::function<void(const QString &layer)> addCurrentField;
    std::function<void()> saveColours;
    std::function<void()> releaseSettings;
    std::function<void()> clearTree;
    /// Installs the drawing hooks on the dataset's layers.
    std::function<void()> installDrawingHooks;
    /// Loads the category tree file; returns an error message, empty on success.
    std::function<QString(const QString &treeFile)> loadTree;
    /// Connects the attribute database of the dataset and reads its version; returns an
    /// error message, empty on success.
    std::function<QString(const QString &root, const QString &name)> connectDatabase;
    std::function<void(bool noLabels)> applyLabelChoice;
    std::function<void(const QString &name)> createUserSettings;
    std::function<void()> enableProjectActions;
    std::function<void(const QString &caption)> setCaption;
    std::function<void(int panel, const QString &text)> setStatusText;
    std::function<void()> repaintLegend;
};

class TDatasetOpener {
public:
    TDatasetOpener(gis::GisViewerWnd &viewer, TProjectState &state, TDatasetOpenerHooks hooks);

    /// The open command: opens the only installed dataset or lets the user choose one.
    void aOpenExecute();
    void OpenDataset(const QString &root, const QString &name, const QString &description);
    /// Opens the project file in the map; true when the map holds the new project.
    bool OpenMapProject(const QString &projectFile);
    /// Gives a map with nothing to show an extent, then shows the full extent.
    void EnsureMapExtent();
    void LoadDataset(const QString &name, const QString &projectFile, const QString &description);
    /// Releases the per-project state of the other subsystems.
    void CloseProject();

    /// The program file whose folder holds a registry too (defaults to the running program).
    void setProgramFile(const QString &path) { m_programFile = path; }

private:
    void message(const QString &text, bool isError) const;
    void pump() const;

    gis::GisViewerWnd &m_viewer;
    TProjectState &m_state;
    TDatasetOpenerHooks m_hooks;
    QString m_programFile;
};
