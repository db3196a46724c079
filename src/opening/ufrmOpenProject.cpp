/*
 * Runs the dialog in which the user picks a dataset by click, double click or Enter, or adds a
 * dataset's folder to the list. Each of these ways ends in ChooseSelected, which copies the
 * selected row's dataset into the result fields and decides whether Open is enabled. Names and
 * descriptions are kept in two parallel lists, from which a new model is built whenever a dataset
 * is added. Enter is handled on key release, by an event filter on the list and by the dialog
 * itself.
 */
#include "opening/ufrmOpenProject.h"

#include "opening/uOpenProjectList.h"
#include "projects/uRegisterDataset.h"
#include "common/uPlatformFolders.h"
#include "uikit/uFileDialogs.h"
#include "uikit/uHelpContext.h"

#include <QFileDialog>
#include <QKeyEvent>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kClientWidth = 363;
constexpr int kClientHeight = 435;
constexpr int kBottomPanelHeight = 53;

bool isEnter(const QEvent *event)
{
    // The type is tested first because the cast below is valid for key events only.
    if (event->type() != QEvent::KeyRelease)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    // Qt reports the main key as Key_Return and the one on the keypad as Key_Enter.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TOpenProjectDialog::TOpenProjectDialog(QWidget *owner, const QStringList &names, const QStringList &descriptions)
    : QDialog(owner), FNames(names), FDescriptions(descriptions)
{
    FormCreate();
}

void TOpenProjectDialog::FormCreate()
{
    setObjectName(QStringLiteral("OpenProjectDialog"));
    setWindowTitle(QStringLiteral("Please select the project to open"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(kClientWidth, kClientHeight);
    help::setHelpContext(this, help::OpenProject);

    VSTOpen = new QListView(this);
    VSTOpen->setObjectName(QStringLiteral("VSTOpen"));
    VSTOpen->setSelectionMode(QAbstractItemView::SingleSelection);
    VSTOpen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VSTOpen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    VSTOpen->setResizeMode(QListView::Adjust);
    VSTOpen->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    VSTOpen->setWordWrap(true);
    VSTOpen->setMouseTracking(true);
    m_model = new TOpenProjectListModel(FNames, FDescriptions, this);
    VSTOpen->setModel(m_model);
    // A view does not take ownership of its delegate, so the list is passed as the parent that
    // will delete it.
    VSTOpen->setItemDelegate(new TOpenProjectDelegate(VSTOpen));
    VSTOpen->installEventFilter(this);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("pnlBottom"));
    bottom->setFixedHeight(kBottomPanelHeight);
    OKButton = new QPushButton(QStringLiteral("Open"), bottom);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setToolTip(QStringLiteral("Click to open the project you have selected with the mouse in the list above"));
    OKButton->setGeometry(24, 16, 75, 25);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), bottom);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setToolTip(
        QStringLiteral("Click to cancel opening another project. You remain on your currently open project"));
    // Cancel starts at 363 - 96 = 267. The buttons thus span 24 to 99, 106 to 260 and 267 to 342,
    // with gaps of 7 pixels; a change to one width or position has to keep them apart.
    CancelButton->setGeometry(kClientWidth - 96, 16, 75, 25);
    // A dataset copied by hand (not installed by its publisher) is added to the list here.
    btnAddFolder = new QPushButton(QStringLiteral("Add dataset folder..."), bottom);
    btnAddFolder->setObjectName(QStringLiteral("btnAddFolder"));
    btnAddFolder->setToolTip(QStringLiteral("Click to add the folder of a dataset you copied yourself to the list"));
    btnAddFolder->setGeometry(106, 16, 154, 25);
    // Push buttons in a dialog are auto-default unless told otherwise, and would then react to
    // Enter.
    btnAddFolder->setAutoDefault(false);
    for (QPushButton *button : {OKButton, CancelButton}) {
        QFont bold = button->font();
        bold.setBold(true);
        button->setFont(bold);
        // Enter is the list's: it must not press whichever button has the focus.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // Open stays disabled until ChooseSelected finds a dataset with a name.
    OKButton->setEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(VSTOpen, 1);
    layout->addWidget(bottom);

    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnAddFolder, &QPushButton::clicked, this, &TOpenProjectDialog::btnAddFolderClick);
    connect(VSTOpen, &QListView::clicked, this, &TOpenProjectDialog::VSTOpenClick);
    connect(VSTOpen, &QListView::doubleClicked, this, &TOpenProjectDialog::VSTOpenDblClick);
}

bool TOpenProjectDialog::ChooseSelected()
{
    // Single selection yields one index at most. With none, the earlier choice and the state of
    // Open are left as they are.
    const QModelIndexList selected = VSTOpen->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return false;
    // Both rows of a dataset carry the same number, so it does not matter whether the name or the
    // description was clicked.
    const int dataset = selected.first().data(TOpenProjectListModel::DatasetRole).toInt();
    FSelectedProject = FNames.value(dataset);
    FSelectedDetails = FDescriptions.value(dataset);
    // A dataset with an empty name counts as selected, and true is returned, but it cannot be
    // opened.
    OKButton->setEnabled(!FSelectedProject.isEmpty());
    return true;
}

void TOpenProjectDialog::VSTOpenClick()
{
    ChooseSelected();
}

void TOpenProjectDialog::VSTOpenDblClick()
{
    ChooseSelected();
    if (OKButton->isEnabled())
        accept();
}

void TOpenProjectDialog::EnterReleased()
{
    // The selection is read first because arrow keys move it without a click. With nothing
    // selected, Enter does nothing, even if Open is enabled.
    if (ChooseSelected() && OKButton->isEnabled())
        accept();
}

void TOpenProjectDialog::btnAddFolderClick()
{
    QString folder;
    // A function set in m_chooseFolder takes the place of the file dialog; an empty result from
    // either one ends the command.
    if (m_chooseFolder) {
        folder = m_chooseFolder();
    } else {
        QFileDialog dialog(this, QStringLiteral("Choose the dataset's folder"));
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        folder = filedialogs::exec(dialog, filedialogs::kDatasetFolders);
    }
    if (folder.isEmpty())
        return;
    const QString registry = m_registryFile.isEmpty() ? platform::UserRegistryFile() : m_registryFile;
    const TRegisterResult result = RegisterDatasetFolder(folder, registry);
    // On failure the list stays unchanged, and the reason goes to m_message when set, otherwise to
    // a message box.
    if (result.outcome != TRegisterResult::Registered) {
        if (m_message)
            m_message(result.message, true);
        else
            QMessageBox::critical(this, windowTitle(), result.message);
        return;
    }
    AddDataset(result.name, result.description);
}

void TOpenProjectDialog::AddDataset(const QString &name, const QString &description)
{
    // A name already listed keeps its position and gets the new description, so adding the same
    // dataset twice makes no second entry. The comparison is case-sensitive.
    int dataset = FNames.indexOf(name);
    if (dataset < 0) {
        FNames.append(name);
        FDescriptions.append(description);
        dataset = FNames.size() - 1;
    } else {
        FDescriptions[dataset] = description;
    }
    // The model holds its own copies of the lists, so a change needs a new one. The view is
    // switched over before the old model is deleted, so that it does not point to a deleted
    // object.
    TOpenProjectListModel *old = m_model;
    m_model = new TOpenProjectListModel(FNames, FDescriptions, this);
    VSTOpen->setModel(m_model);
    delete old;
    // The name row of dataset n is row 2n, so dataset 3 is selected at row 6.
    VSTOpen->setCurrentIndex(m_model->index(2 * dataset));
    // Selecting from code emits no clicked signal, so the choice is taken over by hand.
    ChooseSelected();
    VSTOpen->setFocus();
}

void TOpenProjectDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // With the focus on the list, arrow keys and Enter work at once.
    VSTOpen->setFocus();
}

void TOpenProjectDialog::keyReleaseEvent(QKeyEvent *event)
{
    // Catches Enter when the focus is elsewhere, such as on a button that leaves the key
    // unhandled.
    if (isEnter(event)) {
        EnterReleased();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

bool TOpenProjectDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == VSTOpen && isEnter(event)) {
        EnterReleased();
        // The event is consumed here; passed on, it could travel up to keyReleaseEvent and run
        // EnterReleased a second time.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
