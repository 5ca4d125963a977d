#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// Disables controls for as long as it lives: a listing's buttons while it loads or prints.
class Bloqueo
{
public:
    explicit Bloqueo(const QList<QWidget *> &controles)
    {
        for (QWidget *w : controles)
            if (w && w->isEnabled()) {
                w->setEnabled(false);
                m_controles << w;
            }
    }
    ~Bloqueo()
    {
        for (const QPointer<QWidget> &w : m_controles)
            if (w)
                w->setEnabled(true);
    }
    Bloqueo(const Bloqueo &) = delete;
    Bloqueo &operator=(const Bloqueo &) = delete;

private:
    QList<QPointer<QWidget>> m_controles;
};
