// Every statement of a wrong try at the management password cut in turn (the driver:
// Desenlace.h), the second wrong try in a row, at the login and at "Permisos". Whichever the
// loss meets, the try is counted once: two tries in all, never one, never three. The count is
// the program's own record, not a save the user asked for: the box says nothing was lost once it
// is stored, or that the password could not be read, with nothing stored and the try still
// typed, to be accepted again.

#include "PantallasOpciones.h"

#include "Globales.h"

using namespace Desenlace;
using namespace PantallasOpciones;

namespace {

const QString kIndice = QStringLiteral("EsperaClave_Gerencia");

// The tries counted on this computer.
QStringList intentos(Connection &c)
{
    QStringList out;
    for (Recordset rs = c.query(QStringLiteral("select DatoN from relaciones_fijas where Indice = "
                                               "? and DatoA = ? order by DatoN"),
                                {kIndice, kId1});
         !rs.eof();
         rs.moveNext())
        out << rs.value(QStringLiteral("DatoN")).toString();
    return out;
}

// The management password stored, and a first wrong try yesterday: no wait holds back the
// second.
void primerIntento(Prueba &p)
{
    Connection &c = p.leer();
    c.execute(QStringLiteral("update valores_fijos set ClaveGerencia = ?"),
              {QStringLiteral("1357")});
    c.execute(QStringLiteral("delete from relaciones_fijas where indice = ?"), {kIndice});
    c.execute(QStringLiteral("insert into relaciones_fijas (indice, daton, datoa, otros) values "
                             "(?, ?, ?, ?)"),
              {kIndice,
               1,
               kId1,
               QDateTime(ProcesoHijo::kHoy.addDays(-1), QTime(22, 0))
                   .toUTC()
                   .toString(Qt::ISODateWithMs)});
}

// The login in management mode, a wrong password typed.
Form *loginErroneo(Prueba &p)
{
    primerIntento(p);
    frmClave1024 *f = mostrar(p.pantalla<frmClave1024>());
    if (!f)
        return nullptr;
    clickControl(*f, QStringLiteral("cmdAdministrador"));
    f->ctl<QLineEdit>(QStringLiteral("txtClave"))->setText(QStringLiteral("9999"));
    return f->ctl<QLabel>(QStringLiteral("lbl_titulo"), 2)->text() == QLatin1String("Clave:")
               ? f
               : nullptr;
}

// "Permisos" asking the current management password before a new one, a wrong one typed.
Form *permisosErroneo(Prueba &p)
{
    frmControlUsuarios *f = permisos(p);
    if (!f)
        return nullptr;
    primerIntento(p);
    // An employee, who proves he knows the password before changing it.
    Globales().EmpleadoActual = kEmpleado;
    clickControl(*f, QStringLiteral("cmdCambiaContraseñaDireccion"));
    if (!f->ctl<QLineEdit>(QStringLiteral("txtClave1"))->isVisibleTo(f)
        || f->ctl<QLineEdit>(QStringLiteral("txtClave2"))->isVisibleTo(f))
        return nullptr;
    f->ctl<QLineEdit>(QStringLiteral("txtClave1"))->setText(QStringLiteral("9999"));
    return f;
}

// Told the password could not be read, or that the try was not saved, the user tries again;
// told it may have been, he has no count to look at, and goes on.
std::function<void(Prueba &, Form &, QueSePerdio)> otraVez(const char *caja, const char *boton)
{
    return [caja = QString::fromUtf8(caja),
            boton = QString::fromUtf8(boton)](Prueba &, Form &f, QueSePerdio dicho) {
        if (dicho == QueSePerdio::QuizaLaUltimaAccion)
            return;
        f.ctl<QLineEdit>(caja)->setText(QStringLiteral("9999"));
        tocarVisible(f, boton);
    };
}

void barridos()
{
    const struct
    {
        const char *donde;
        Form *(*abrir)(Prueba &);
        const char *caja;
        const char *boton;
    } pantallas[] = {
        {"acceso", loginErroneo, "txtClave", "cmd_aceptar"},
        {"permisos", permisosErroneo, "txtClave1", "cmdModificarClaveGerencia"},
    };
    for (const auto &s : pantallas)
        for (const auto &[momento, nombre] : kMomentos)
            QTest::newRow(
                qPrintable(QStringLiteral("%1, segundo intento erróneo, cada sentencia %2")
                               .arg(QString::fromUtf8(s.donde), QString::fromUtf8(nombre))))
                << Barrido{.programa = Programa::Principal,
                           .abrir = s.abrir,
                           .tocar = pulsar(QString::fromUtf8(s.boton)),
                           .momento = momento,
                           .leer = intentos,
                           .cambio =
                               [](Estado e) {
                                   e.otros = QStringList{QStringLiteral("2")};
                                   return e;
                               },
                           .cifras = [](Prueba &, Form &f) { QVERIFY(f.isVisible()); },
                           .deNuevo = otraVez(s.caja, s.boton),
                           .soloRegistroPropio = true};
}

} // namespace

int main(int argc, char **argv)
{
    return Desenlace::ejecutar(argc, argv, {}, barridos);
}
