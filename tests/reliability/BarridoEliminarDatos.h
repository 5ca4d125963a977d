#pragma once

// The demo data's wipe, every statement cut in turn (the driver: Desenlace.h). It sends one
// statement for each table it empties: each program (tst_barrido_eliminardatos1 to 6) cuts half
// of them at one moment.
// Whichever the loss meets, the wipe is undone whole or made whole, the box says which, the
// screen offers it again only while the database still holds the demo data, and the user who
// does what the box says ends with the data wiped once.

#include "PantallasOpciones.h"

#include "DataSource.h"
#include "FrmConfirmarEliminarDatos.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace BarridoEliminarDatos {

using namespace Desenlace;
using namespace PantallasOpciones;

// What the wipe empties, and what it sets back.
inline const char *const kTablas[] = {
    "AperturaCaja",
    "AuxHistoricoStock",
    "Cabecera_Entrada",
    "Cabecera_Factura",
    "Cabecera_Factura_Anulaciones",
    "Cabecera_Factura_temp",
    "Cabecera_Precio",
    "Cierre_Caja",
    "Detalle_entrada",
    "Detalle_Factura",
    "Detalle_Factura_Anulaciones",
    "Detalle_Factura_temp",
    "Empleados",
    "Entradas1",
    "Gastos",
    "HistoricoStock",
    "Menu_Productos",
    "Pedidos",
    "PedidosDet",
    "Perfiles",
    "Precios",
    "ProductoElaborado_Producto",
    "ProductoProveedor",
    "Productos",
    "Proveedores",
    "Reservas",
    "Retiradas",
    "Seccion",
    "Stock",
    "StockConsumoInterno",
    "TerminalEmpleado",
};
inline const char *const kValores[] = {"EliminarDatos",
                                       "Num_factura",
                                       "cod_cliente",
                                       "Num_facturaReal",
                                       "ObservacionesTicket",
                                       "EmailInformes",
                                       "VerFacturacionTotal",
                                       "ActivadoVisor"};

// "name=value" for every table's rows, the restrictions of employees other than management,
// and the general values the wipe sets: read in one statement.
inline QStringList datos(Connection &c)
{
    QStringList columnas;
    for (const char *t : kTablas)
        columnas << QStringLiteral("(select count(*) from %1)").arg(QLatin1String(t));
    columnas << QStringLiteral("(select count(*) from EmpleadosAtributos where CodEmpleado <> 0)");
    for (const char *v : kValores)
        columnas << QStringLiteral("(select %1 from valores_fijos)").arg(QLatin1String(v));
    const Recordset rs = c.query(QStringLiteral("select ") + columnas.join(QStringLiteral(", ")));
    QStringList nombres;
    for (const char *t : kTablas)
        nombres << QLatin1String(t);
    nombres << QStringLiteral("EmpleadosAtributos");
    for (const char *v : kValores)
        nombres << QLatin1String(v);
    QStringList out;
    for (int i = 0; i < nombres.size(); ++i) {
        QVariant v = rs.row(0).at(i);
        // Booleans as numbers, whatever the column's type.
        if (v.typeId() == QMetaType::Bool)
            v = v.toBool() ? 1 : 0;
        out << nombres.at(i) + QLatin1Char('=') + v.toString();
    }
    return out;
}

// Every table emptied, the general values set back, the wipe marked as done.
inline Estado eliminados(Estado e)
{
    for (QString &dato : e.otros) {
        const QString nombre = dato.section(QLatin1Char('='), 0, 0);
        QString valor = QStringLiteral("0");
        if (nombre == QLatin1String("EliminarDatos"))
            valor = QStringLiteral("1");
        else if (nombre == QLatin1String("ObservacionesTicket")
                 || nombre == QLatin1String("EmailInformes"))
            valor.clear();
        dato = nombre + QLatin1Char('=') + valor;
    }
    // The test's product and its order went with the rest.
    e.stock = 0;
    e.cocina = 0;
    e.historia = 0;
    e.recibidas = 0;
    e.pedido.clear();
    return e;
}

// The copy the wipe makes first goes straight to the server, past the proxy: the sweep cuts the
// program's own connection, not the copy's (its failure is the copy's own message).
inline bool copiaDirecta(Prueba &p)
{
    static const QString real = QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
    static const QByteArray camino = qgetenv("PATH");
    const auto programa = DataSource::find(QStringLiteral("hosteleria"));
    const auto directo = DataSource::find(QStringLiteral("directo"));
    if (real.isEmpty() || !programa || !directo)
        return false;
    const QString carpeta = QDir(p.inst->path()).filePath(QStringLiteral("pg_dump_directo"));
    QDir().mkpath(carpeta);
    const auto direccion = [](const DataSourceInfo &d) {
        return QStringLiteral("host='%1' port='%2'")
            .arg(d.server(), d.entry(QStringLiteral("Port")));
    };
    QFile guion(QDir(carpeta).filePath(QStringLiteral("pg_dump")));
    if (!guion.open(QIODevice::WriteOnly))
        return false;
    guion.write(QStringLiteral("#!/bin/bash\n"
                               "args=()\n"
                               "for a in \"$@\"; do args+=(\"${a//\"%1\"/\"%2\"}\"); done\n"
                               "exec '%3' \"${args[@]}\"\n")
                    .arg(direccion(*programa), direccion(*directo), real)
                    .toUtf8());
    guion.close();
    guion.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", QFile::encodeName(carpeta) + ':' + camino);
    return true;
}

inline Form *confirmacion(Prueba &p)
{
    if (!copiaDirecta(p))
        return nullptr;
    p.leer().execute(QStringLiteral("update valores_fijos set eliminardatos = ?"), {0});
    return mostrar(p.pantalla<FrmConfirmarEliminarDatos>());
}

// Wiped, the screen says so and offers only its way out; not wiped, it offers the wipe again.
inline void confirmacionComoLaBase(Prueba &p, Form &f)
{
    const bool hecho = verdadero(kEliminados)(p.leer());
    QCOMPARE(f.control(QStringLiteral("frOK"))->isVisibleTo(&f), hecho);
    QCOMPARE(f.control(QStringLiteral("cmdSalir"))->isVisibleTo(&f), hecho);
    QCOMPARE(f.control(QStringLiteral("cmdAceptar"))->isVisibleTo(&f), !hecho);
}

// The `mitad`-th half (0 or 1) of the statements, each cut at `momento`.
inline void barridos(ProxyCorte::Momento momento, const char *nombre, int mitad)
{
    QTest::newRow(
        qPrintable(QStringLiteral("eliminar datos de prueba, %1 mitad de las sentencias %2")
                       .arg(mitad == 0 ? QStringLiteral("primera") : QStringLiteral("segunda"),
                            QLatin1String(nombre))))
        << Barrido{.programa = Programa::Principal,
                   .abrir = confirmacion,
                   .tocar = pulsar(QStringLiteral("cmdAceptar")),
                   .momento = momento,
                   .leer = datos,
                   .cambio = eliminados,
                   .cifras = confirmacionComoLaBase,
                   .deNuevo =
                       [](Prueba &, Form &f, QueSePerdio) {
                           if (f.control(QStringLiteral("cmdAceptar"))->isVisibleTo(&f))
                               tocarVisible(f, QStringLiteral("cmdAceptar"));
                       },
                   .parte = mitad,
                   .partes = 2};
}

} // namespace BarridoEliminarDatos
