#pragma once

#include <QString>

#include <functional>

// The four programs carry the same screen services; where a program's copy behaves
// otherwise, the difference hangs on which program runs.
enum class Programa { Principal, Stock, Clientes, Lanzador };

// What the screen services read of the program's run. Each program's start-up fills it in
// from its own globals; tests set what they need.
struct EntornoPantallas
{
    Programa programa = Programa::Principal;
    // Identity part 1, worked out afresh at each call (the computer's identity service).
    std::function<QString()> codis;
    // Identity part 2 of this run.
    QString identificador2;
    // The pictures folder, ending in a separator.
    QString rutaFotos;
    // The edition ("RESTAURANTE", "COPAS", "FASTFOOD", ...).
    QString tipoPrograma;
    bool animacionesActivas = false;
    // Stock: the back colour of its menu form, which every scaled screen takes.
    std::function<qint64()> colorFondoMenu;

    QString parte1() const { return codis ? codis() : QString(); }
};

EntornoPantallas &Entorno();
