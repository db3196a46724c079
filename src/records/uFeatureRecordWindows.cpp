#include "records/uFeatureRecordWindows.h"

#include "common/ErrorMessage.h"
#include "projects/DatasetSession.h"
#include "projects/uADOModule.h"
#include "records/uDBText.h"
#include "uikit/OverrideCursor.h"

#include <QMessageBox>


TFeatureRecordWindows::TFeatureRecordWindows(DatasetSession &session, TADOModule &module, QWidget *mainWindow, QObject *parent)
    : QObject(parent), m_module(module), m_mainWindow(mainWindow)
{
    // A window's queries read the database of its dataset.
    connect(&session, &DatasetSession::closing, this, &TFeatureRecordWindows::closeAll);
    // A feature chosen on its own (a select click on the map) opens a window of its own.
    connect(&session.selection(), &SelectionModel::chosen, this, [this](SelectionModel::Kind kind, qint64 number) {
        if (kind == SelectionModel::Kind::Feature)
            ShowFeatureRecord(int(number));
    });
}

TFeatureRecordWindows::~TFeatureRecordWindows()
{
    m_ending = true; // the main window may be going too: nothing takes the focus
    closeAll();
}

void TFeatureRecordWindows::ShowFeatureRecord(const QString &feature)
{
    const std::optional<qint64> number = SelectionModel::numberOf(feature);
    if (!number) {
        showMessage(QStringLiteral("The feature clicked has no feature number (") + feature + QStringLiteral(")."));
        return;
    }
    ShowFeatureRecord(int(*number));
}

TfrmDBText *TFeatureRecordWindows::ShowFeatureRecord(int feature)
{
    auto *window = new TfrmDBText(m_module);
    connect(window, &TfrmDBText::imagesRequested, this, &TFeatureRecordWindows::imagesRequested);
    connect(window, &QObject::destroyed, this, [this]() {
        if (!m_ending && m_mainWindow)
            m_mainWindow->activateWindow();
    });
    try {
        window->LoadFeature(feature);
    } catch (const std::exception &error) {
        delete window;
        showMessage(QStringLiteral("The record of feature %1 cannot be read:\n").arg(feature) + errorMessage(error));
        return nullptr;
    }
    m_windows.removeAll(nullptr);
    m_windows.append(window);
    emit windowOpened(window);
    return window;
}

QList<TfrmDBText *> TFeatureRecordWindows::windows() const
{
    QList<TfrmDBText *> open;
    for (const QPointer<TfrmDBText> &w : m_windows)
        if (w)
            open.append(w);
    return open;
}

void TFeatureRecordWindows::closeAll()
{
    // windows() returns a copy, so closing cannot disturb the loop. The second call leaves out
    // windows already deleted, whose pointers are null by then.
    for (TfrmDBText *w : windows())
        w->close();
    // A window that refused to close still reads a database that is going.
    for (TfrmDBText *w : windows())
        delete w;
    m_windows.clear();
}

void TFeatureRecordWindows::showMessage(const QString &text)
{
    m_module.session().tell(text, true);
}
