/*
 * Base prepares each test: it clears and registers the Clientes globals, fixes the machine
 * identity and the clock, opens the connection, creates the listed tables and fills the globals.
 * Its destructor drops the connection, closes the error window and clears the globals, so every
 * test starts from empty. The helpers insert rows into clientes, cabecera_factura,
 * cabecera_factura_temp, empleadosatributos and relaciones_fijas, and read back one
 * relaciones_fijas row or one count.
 */
#pragma once

// What the customer-program tests share: an installation whose shared database holds the
// tables Clientes reads, customers put in by the test, and the run's globals of Clientes.

#include "Conexion.h"
#include "Connection.h"
#include "ErrorLog.h"
#include "GlobalesClientes.h"
#include "Identity.h"
#include "ScreenFixtures.h"
#include "Semillas.h"
#include "TestSupport.h"

#include <QDate>
#include <QDateTime>

namespace PruebasClientes {

// A fixed serial and date keep the terminal identifier and "today" (10:30 on kHoy) the same in
// every run.
inline const qint32 kSerial = 4242;
inline const QDate kHoy(2026, 5, 14);

struct Base
{
    TestInstallation inst;
    QString part1;
    QString part2;

    explicit Base(TestEngine engine)
    {
        // The globals are emptied before they are registered, so nothing left by an earlier test
        // reaches this one.
        VariablesClientes() = {};
        RegistrarEntorno(VariablesClientes());
        inst.platform().setIdentity(
            std::make_shared<FixedIdentity>(kSerial, QStringLiteral("mostrador")));
        inst.clock().set(QDateTime(kHoy, QTime(10, 30)));
        // Derived from the same serial and name given to the identity, so tests can build the
        // terminal identifier as part1 + part2.
        part1 = Identity::serialText(kSerial);
        part2 = Identity::part2From(QStringLiteral("mostrador"));
        Connection &c = openConexion(inst, engine);
        for (const char *t : {"clientes",
                              "Cabecera_factura",
                              "cabecera_factura_temp",
                              "Relaciones_Fijas",
                              "opciones_terminal",
                              "Opciones",
                              "Atributos",
                              "EmpleadosAtributos",
                              "colores"})
            createCatalogueTable(c, QLatin1String(t));
        InsertarEsquemasColor(c);
        GlobalesClientes &g = VariablesClientes();
        g.Identificador1 = part1;
        g.Identificador2 = part2;
        g.IdColor = 1;
        g.Idioma = QStringLiteral("CASTELLANO");
        g.EmpleadoActual = 0;
    }
    ~Base()
    {
        ConexionSlot().reset();
        CerrarVentanaError();
        VariablesClientes() = {};
    }

    Connection &c() { return Conexion(); }

    // Fax and CIF follow the code: code 4 gives fax "64" and CIF "X4"; the discount is always 5.5,
    // and the entry date defaults to 2 January 2024.
    void cliente(qint64 codigo,
                 const QString &nombre,
                 const QString &apellidos = {},
                 const QString &telefono = {},
                 const QVariant &ingreso = QDate(2024, 1, 2))
    {
        c().execute(QStringLiteral("insert into clientes (codigo, nombre, apellidos, telefono, "
                                   "fax, cif, ingreso, descuento) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                    {codigo,
                     nombre,
                     apellidos,
                     telefono,
                     QStringLiteral("6%1").arg(codigo),
                     QStringLiteral("X%1").arg(codigo),
                     ingreso,
                     5.5});
    }
    void venta(qint64 numero, qint64 cliente, const QString &camarero, const QDate &fecha)
    {
        c().execute(QStringLiteral("insert into cabecera_factura (numero, cliente, camarero, "
                                   "fechaventa) values (?, ?, ?, ?)"),
                    {numero, cliente, camarero, fecha});
    }
    void ventaAbierta(qint64 numero, qint64 cliente)
    {
        c().execute(
            QStringLiteral("insert into cabecera_factura_temp (numero, cliente) values (?, ?)"),
            {numero, cliente});
    }
    // Adds one empleadosatributos row pairing the employee with the attribute.
    void denegar(long empleado, int atributo)
    {
        c().execute(QStringLiteral("insert into empleadosatributos (codempleado, codatributo) "
                                   "values (?, ?)"),
                    {qlonglong(empleado), atributo});
    }
    // datoa and otros start as "sin tocar", so a test can tell whether the program wrote the row
    // back; daton is null unless given.
    void filaLlamada(const QString &indice, const QVariant &daton = {})
    {
        c().execute(QStringLiteral("insert into relaciones_fijas (indice, daton, datoa, otros) "
                                   "values (?, ?, ?, ?)"),
                    {indice, daton, QStringLiteral("sin tocar"), QStringLiteral("sin tocar")});
    }
    // Empty list when no row has that index; otherwise daton as qint64 (or a null QVariant), then
    // datoa and otros as text, for example {4, "911", "Luis Mora"}.
    QVariantList filaRelacion(const QString &indice)
    {
        const Recordset rs = c().query(
            QStringLiteral("select daton, datoa, otros from relaciones_fijas where indice = ?"),
            {indice});
        if (rs.isEmpty())
            return {};
        return {rs.value(0).isNull() ? QVariant() : QVariant(rs.value(0).toLongLong()),
                rs.text(QStringLiteral("datoa")),
                rs.text(QStringLiteral("otros"))};
    }
    // The scalar of the query, converted to qint64.
    qint64 cuenta(const QString &sql, const QVariantList &valores = {})
    {
        return c().scalar(sql, valores).toLongLong();
    }
};

} // namespace PruebasClientes
