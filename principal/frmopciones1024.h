#pragma once

#include "Form.h"

class Index21024;

// The configuration screen, opened modally from the main menu. Its pages come with their own
// work; what the menu relies on is here: the screen closes with its exit button, or through
// cerrar(), which makes the menu end the program after it.
class frmopciones1024 : public Form
{
    Q_OBJECT
public:
    explicit frmopciones1024(Index21024 &menu, QWidget *parent = nullptr);

    // Set by the year-end closing of the other-options screen; false after every load.
    bool CierraMe = false;

    // Makes the main menu take the second way out once this screen is gone, and unloads it.
    void cerrar();

protected:
    void Form_Load() override;

private:
    void cmd_salir_Click();

    Index21024 &m_menu;
};
