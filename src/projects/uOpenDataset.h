#pragma once

// The open command: reads the dataset registry and opens the only installed dataset in the
// session, or lets the user choose one.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class DatasetSession;

class TDatasetOpener : public QObject {
    Q_OBJECT
public:
    /// Lets the user choose among datasets: true with the choice when confirmed.
    using Chooser = std::function<bool(const QStringList &names, const QStringList &descriptions, QString *name, QString *details)>;

    /// Opens datasets in `session` (which must outlive the opener); `choose` asks the user.
    TDatasetOpener(DatasetSession &session, Chooser choose, QObject *parent = nullptr);

    /// The open command: opens the only installed dataset or lets the user choose one.
    void aOpenExecute();
    /// True when more than one dataset was found the last time (the open command then
    /// offers a choice).
    bool offersChoice() const { return m_offersChoice; }

    /// The program file whose folder holds a registry too (defaults to the running program).
    void setProgramFile(const QString &path) { m_programFile = path; }

Q_SIGNALS:
    /// offersChoice() changed.
    void choiceChanged(bool offersChoice);

private:
    void setOffersChoice(bool offers);

    DatasetSession &m_session;
    Chooser m_choose;
    QString m_programFile;
    bool m_offersChoice = false;
};
