#pragma once

#include "Form.h"

// The entries sub-menu of the bars-and-night-venues edition: starts the entry-ticket till or
// the cloakroom-ticket till, each after closing a copy of it that still runs.
class frmMenuEntradas : public Form
{
    Q_OBJECT
public:
    explicit frmMenuEntradas(QWidget *parent = nullptr);

protected:
    void Form_Load() override;

private:
    // Closes the till `programa` while it runs, then starts it anew from the program folder.
    // The sub-menu stays open.
    void IniciarTaquilla(const QString &programa);
    void cmd_Salir_Click();
};
