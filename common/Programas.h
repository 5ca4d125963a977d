#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// Starts the suite program `nombre` ("Dunkarel.exe", the executable "Dunkarel" of the program
// folder) without arguments and without waiting for it. The program folder becomes the
// process's current folder and stays so; pending events run once before it returns. A start
// that fails is logged as "**Error Nro:  48"; the result says whether the program started.
bool EjecutarPrograma(const QString &nombre);

// The suite programs the main menu closes before it starts one and when the user leaves,
// in the order the requests go out.
QStringList ListaCerrarProgramas();

// Sends one close request to each program of the list, without asking first whether it runs
// and without waiting. When requests failed, the last failure is logged as "**Error Nro:  42".
void CerrarProgramas();

// Closes the program `nombre` ("Stock", without ".exe") and waits until it is gone, asking
// it again while it runs. The wait is bounded (Platform::programWaitMs) and keeps the
// windows painting; when the program is still there at the end, the user is told and the
// result is false. Failures of the program control reach the caller.
bool CerrarPrograma(const QString &nombre, QWidget *parent = nullptr);

// The launchers' pattern: close the program until it is gone, then start it anew from the
// program folder. When it would not close, nothing is started (the user has been told).
bool CerrarYEjecutarPrograma(const QString &nombre, QWidget *parent = nullptr);

// A wait that lasts as long as the program runs (a program that asks the user things).
inline constexpr int EsperaSinLimite = -2;

// Runs `paso` and asks `hecho` again until it holds or `limiteMs` is up (EsperaSinLimite:
// never). Between questions the event loop runs without user input: windows repaint and
// timers fire, but nothing the user touches starts while we wait. False when the time is up
// or the program is ending.
bool EsperarHasta(const std::function<bool()> &hecho,
                  const std::function<void()> &paso,
                  int limiteMs);

// Waits until the program `nombre` has ended. Bounded like CerrarPrograma (`limiteMs` -1:
// the platform's limit; EsperaSinLimite: none); on time-out the user is told and the result
// is false. The wait also ends, false, when the program is being ended.
bool EsperarFinPrograma(const QString &nombre, int limiteMs = -1, QWidget *parent = nullptr);

// Opens a document or an address with the desktop's default handler; reports nothing.
void AbrirDocumento(const QString &texto);
