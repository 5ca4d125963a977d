// The record writer's field list "col=value|": read on its own, and written into a table.
#include "Connection.h"
#include "DbError.h"
#include "FuzzSupport.h"
#include "Grabacion_BD.h"
#include "Platform.h"

#include <QTemporaryDir>

#include <memory>

namespace {

Connection &base()
{
    static QTemporaryDir carpeta;
    static std::unique_ptr<Connection> c = [] {
        auto nueva = std::make_unique<Connection>();
        nueva->openSqliteFile(carpeta.filePath(QStringLiteral("campos.db")), true);
        nueva->execute(QStringLiteral("create table fichas (num %1, importe %2, nombre %3, "
                                      "fecha %4)")
                           .arg(nueva->dialect().columnType(QStringLiteral("long")),
                                nueva->dialect().columnType(QStringLiteral("double")),
                                nueva->dialect().columnType(QStringLiteral("text(255)")),
                                nueva->dialect().columnType(QStringLiteral("datetime"))));
        return nueva;
    }();
    return *c;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    aplicacionFuzz();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider datos(data, size);
    const QString lista = textoFuzz(datos);
    try {
        const QList<Campo> campos = Grabacion_BD::LeerCampos(lista);
        for (const Campo &c : campos) {
            FUZZ_CHECK(!c.valor.toString().contains(QLatin1Char('|'))
                           && !c.valor.toString().contains(QLatin1Char('=')),
                       "a value kept a mark of the list: %s",
                       qPrintable(lista));
            for (auto clase : {Grabacion_BD::Clase::Literal,
                               Grabacion_BD::Clase::Decimal,
                               Grabacion_BD::Clase::Fecha}) {
                try {
                    (void)Grabacion_BD::ValorCampo(clase, c.valor.toString());
                } catch (const DbError &) {
                }
            }
        }
    } catch (const DbError &) {
    }

    // A text value is stored exactly or the list is refused; nothing else is written.
    const QString nombre = textoFuzz(datos);
    const QString numero = textoFuzz(datos, 32);
    Connection &c = base();
    c.execute(QStringLiteral("delete from fichas"));
    Grabacion_BD escritor(OpcionesGrabacion{false, false});
    bool grabado = true;
    try {
        escritor.Insert_BD_Local_Lista(
            c,
            QStringLiteral("fichas"),
            QStringLiteral("nombre=%1|importe=%2|num=1|").arg(nombre, numero));
    } catch (const DbError &) {
        grabado = false;
    }
    const Recordset rs = c.query(QStringLiteral("select nombre, num from fichas"));
    FUZZ_CHECK(rs.RecordCount() == (grabado ? 1 : 0), "%d rows", int(rs.RecordCount()));
    // A value holding the list's own marks cannot be told apart from them ("x|" before the
    // closing bar reads as "x" and an empty element): the list is the wrong tool for it, so
    // only the other values must come back exactly.
    const bool llevaMarcas = nombre.contains(QLatin1Char('|')) || nombre.contains(QLatin1Char('='))
                             || numero.contains(QLatin1Char('|'))
                             || numero.contains(QLatin1Char('='));
    if (grabado && !llevaMarcas) {
        FUZZ_CHECK(
            rs.text(QStringLiteral("nombre")) == nombre,
            "stored %s for %s (UTF-16, hex)",
            QByteArray(reinterpret_cast<const char *>(rs.text(QStringLiteral("nombre")).utf16()),
                       rs.text(QStringLiteral("nombre")).size() * 2)
                .toHex()
                .constData(),
            QByteArray(reinterpret_cast<const char *>(nombre.utf16()), nombre.size() * 2)
                .toHex()
                .constData());
        FUZZ_CHECK(rs.integer(QStringLiteral("num")) == 1, "num changed");
    }
    return 0;
}
