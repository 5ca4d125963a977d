/*
 * Runs the save through GuardarYMostrar and calls `mostrar` afterwards only when the save may have
 * reached the database, either because the connection's change count moved or because a DbError
 * came with a lost connection and a cut commit.
 */
#include "GuardarTecleado.h"

#include "Conexion.h"
#include "DbError.h"

bool GuardarTecleado(Form &pantalla,
                     const QString &donde,
                     const std::function<void()> &guardar,
                     const std::function<void()> &mostrar)
{
    // The count is taken before the save, so any difference afterwards means the database changed
    // under it.
    const quint64 cambios = Conexion().changesMade();
    bool quizaHecho = false;
    return GuardarYMostrar(
        pantalla,
        donde,
        [&] {
            try {
                guardar();
            } catch (const DbError &) {
                // Known only until the connection is opened again.
                quizaHecho = ConexionPerdida() && Conexion().commitCut();
                throw;
            }
        },
        [&] {
            if (quizaHecho || Conexion().changesMade() != cambios)
                mostrar();
        });
}
