/*
 * Reads the dataset registry afresh at each open command and decides from the number of datasets
 * found whether to ask, to open directly, or to explain that none is installed.
 * TOpenProjectSequence supplies the names, descriptions and folders, and the session does the
 * opening. The offers-choice flag outlives a command, and listeners hear of it through
 * choiceChanged only when it flips.
 */
#include "projects/uOpenDataset.h"

#include "projects/DatasetSession.h"
#include "projects/uOpenProjectSequence.h"
#include "projects/uProjectMessages.h"

#include "common/uPlatformFolders.h"

#include <QCoreApplication>

TDatasetOpener::TDatasetOpener(DatasetSession &session, Chooser choose, QObject *parent)
    : QObject(parent), m_session(session), m_choose(std::move(choose))
{
}

void TDatasetOpener::setOffersChoice(bool offers)
{
    if (offers == m_offersChoice)
        return;
    m_offersChoice = offers;
    Q_EMIT choiceChanged(offers);
}

void TDatasetOpener::aOpenExecute()
{
    QStringList names;
    QStringList descriptions;
    const QString programFile = m_programFile.isEmpty() ? QCoreApplication::applicationFilePath() : m_programFile;
    const TOpenProjectSequence sequence(names, m_session.name(), programFile, descriptions);
    // The open dataset is left out of names, so it is added back here: one open and one other give
    // 1 + 1 = 2, and the user is asked.
    const int total = int(names.size()) + sequence.HasCurrent();

    if (total >= 2) {
        setOffersChoice(true);
        QString name;
        QString details;
        if (m_choose(names, descriptions, &name, &details))
            m_session.open(sequence.ProjectPath(name), name, details);
    } else if (total == 1) {
        setOffersChoice(false);
        // With a dataset open and no other installed, total is 1 but names is empty, so nothing is
        // opened again.
        if (!names.isEmpty()) {
            QString description = descriptions.value(0);
            // The paired line is "key=description"; cutting at the first "=" turns "Fen=Survey
            // a=b" into "Survey a=b".
            const qsizetype equals = description.indexOf(QLatin1Char('='));
            if (equals >= 0)
                description = description.mid(equals + 1);
            m_session.open(sequence.ProjectPath(names.first()), names.first(), description);
        }
    } else {
        const QString address = DatasetDownloadAddress();
        m_session.tell(sequence.FoundInWindowsDir() ? NotInstalledMessage(address) : NotInstalledWithInstallHintMessage(address), false);
    }
}
