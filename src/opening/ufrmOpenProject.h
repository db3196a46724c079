#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QListView;
class QPushButton;
class TOpenProjectListModel;

/// The Open Project dialog: lists the installed datasets, two rows each (name, then
/// description), and lets the user choose one. A click chooses the dataset of the selected
/// row and enables "Open" when it has a name; a double click, or releasing Enter with a row
/// selected, chooses and confirms. Ends with Accepted (a choice was made) or Rejected.
class TOpenProjectDialog : public QDialog {
    Q_OBJECT
public:
    /// `names` and `descriptions` are paired by index and copied.
    TOpenProjectDialog(QWidget *owner, const QStringList &names, const QStringList &descriptions);

    /// The chosen dataset's name and description; empty until a choice is made.
    const QString &SelectedProject() const { return FSelectedProject; }
    const QString &SelectedDetails() const { return FSelectedDetails; }

    QListView *List() const { return VSTOpen; }
    QPushButton *OpenButton() const { return OKButton; }
    QPushButton *CloseButton() const { return CancelButton; }
    QPushButton *AddFolderButton() const { return btnAddFolder; }

    /// "Add dataset folder...": the user picks a dataset's folder, which is added to the per-user
    /// registry (`registryFile`, by default platform::UserRegistryFile()) and to the list,
    /// selected. The chooser returns the folder (empty: cancelled; by default a folder dialog);
    /// messages go to a message box unless replaced.
    void setFolderChooser(std::function<QString()> chooser) { m_chooseFolder = std::move(chooser); }
    void setMessageHandler(std::function<void(const QString &text, bool isError)> handler) { m_message = std::move(handler); }
    void setRegistryFile(const QString &file) { m_registryFile = file; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    /// Takes the first selected row's dataset as the choice; false when no row is selected.
    bool ChooseSelected();
    void VSTOpenClick();
    void VSTOpenDblClick();
    /// Enter released: choose and confirm when a row is selected.
    void EnterReleased();
    void btnAddFolderClick();
    /// Lists dataset `name` (or updates its description) and selects it.
    void AddDataset(const QString &name, const QString &description);

    QStringList FNames;
    QStringList FDescriptions;
    QString FSelectedProject;
    QString FSelectedDetails;

    QListView *VSTOpen = nullptr;
    TOpenProjectListModel *m_model = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *btnAddFolder = nullptr;
    std::function<QString()> m_chooseFolder;
    std::function<void(const QString &, bool)> m_message;
    QString m_registryFile;
};
