/*
 * Sends changed() only when a state really flips: with two overlapping jobs, at the first start
 * and last end.
 */
#include "projects/ModalState.h"

void ModalState::setMeasuring(bool measuring)
{
    if (m_measuring == measuring)
        return;
    m_measuring = measuring;
    Q_EMIT changed();
}

void ModalState::jobStarted()
{
    ++m_jobs;
    if (m_jobs == 1)
        Q_EMIT changed();
}

void ModalState::jobEnded()
{
    if (m_jobs == 0)
        return;
    --m_jobs;
    if (m_jobs == 0)
        Q_EMIT changed();
}
