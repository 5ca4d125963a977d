#pragma once

#include <QString>

#include <functional>

// The four programs carry the same screen services; where a program's copy behaves
// otherwise, the difference hangs on which program runs.
enum class Programa { Principal, Stock, Clientes, Lanzador };

// What the screen services read of the program's run, kept once: a program's own globals
// derive from it and become what Entorno() returns, so nothing copies these facts.
// Programs without globals of their own (the launcher) and tests of the services alone use
// the plain one.
struct EntornoPantallas
{
    Programa programa = Programa::Principal;
    // Identity part 1, worked out afresh at each call (the computer's identity service).
    std::function<QString()> codis;
    // Identity part 2 of this run.
    QString Identificador2;
    // The pictures folder, ending in a separator.
    QString RutaFotos;
    // The edition ("RESTAURANTE", "COPAS", "FASTFOOD", ...).
    QString TipoPrograma;
    bool AnimacionesActivas = false;
    // Stock: the back colour of its menu form, which every scaled screen takes.
    std::function<qint64()> colorFondoMenu;

    QString parte1() const { return codis ? codis() : QString(); }
};

// The run's settings: the program's globals once they are registered, else the plain ones.
EntornoPantallas &Entorno();

// Makes `globales` (which outlives every call) what Entorno() returns for the rest of the run.
void RegistrarEntorno(EntornoPantallas &globales);
