/*
 * Keeps at most one listing per kind in a static table keyed by the kind's number; registering
 * nullptr removes the entry, so lookups then give nullptr.
 */
#include "ListadosProducto.h"

#include <QHash>

namespace {

QHash<int, ListadoPorProducto *> &registrados()
{
    static QHash<int, ListadoPorProducto *> r;
    return r;
}

} // namespace

void RegistrarListadoPorProducto(ListadoQuePide cual, ListadoPorProducto *listado)
{
    if (listado)
        registrados().insert(int(cual), listado);
    else
        registrados().remove(int(cual));
}

ListadoPorProducto *ListadoRegistrado(ListadoQuePide cual)
{
    return registrados().value(int(cual), nullptr);
}
