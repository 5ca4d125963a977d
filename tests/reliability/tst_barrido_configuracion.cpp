// Every statement of the saves of "Configuración" and of the login's first management password
// cut in turn (the driver: Desenlace.h): the company's data with its tax mode, the tax
// identifier's caption, and the new password repeated. Whichever the loss meets, the box says
// what the database holds; told "not saved", the user finds what he typed still there and does
// it again as it stands; told "perhaps", he finds the screen showing what is stored and does it
// again only where it does not show what he typed.

#include "PantallasOpciones.h"

using namespace Desenlace;
using namespace PantallasOpciones;

namespace {

// ---- The company's data

const QString kNombre = QStringLiteral("Bar del Puerto");

// The name and the tax mode (prices with taxes included or not) this computer's row holds.
QStringList empresa(Connection &c)
{
    return {
        texto(c, kEmpresa),
        verdadero({QStringLiteral("select IVA from opciones where identificador = ?"), {kId1}})(c)
            ? QStringLiteral("incluido")
            : QStringLiteral("no incluido")};
}

// Prices stored with taxes included; on the page a new name typed, and "No Incluido" chosen.
Form *empresaEImpuestosTecleados(Prueba &p)
{
    p.leer().execute(QStringLiteral("update opciones set IVA = ?"), {-1});
    Form *f = empresaTecleada(p);
    if (!f || !f->ctl<QRadioButton>(QStringLiteral("Opivainc"))->isChecked())
        return nullptr;
    clickControl(*f, QStringLiteral("Opivanoinc"));
    return f;
}

// The page marked as changed ("Aceptar" shown) while the database does not hold what it shows:
// what was typed and chosen stays, to be saved again.
void empresaComoLaBase(Prueba &p, Form &f)
{
    const bool guardada = empresa(p.leer()) == QStringList{kNombre, QStringLiteral("no incluido")};
    QCOMPARE(f.ctl<QLineEdit>(QStringLiteral("txt_nombre"))->text(), kNombre);
    QVERIFY(f.ctl<QRadioButton>(QStringLiteral("Opivanoinc"))->isChecked());
    QCOMPARE(f.control(QStringLiteral("cmd_aceptar"))->isVisibleTo(&f), !guardada);
}

void empresaOtraVez(Prueba &, Form &f, QueSePerdio)
{
    if (f.control(QStringLiteral("cmd_aceptar"))->isVisibleTo(&f))
        tocarVisible(f, QStringLiteral("cmd_aceptar"));
}

// ---- The tax identifier's caption

const QString kIdFiscalNuevo = QStringLiteral("NIF");

QLineEdit *rotuloFiscal(Form &f)
{
    return f.ctl<QLineEdit>(QStringLiteral("txtIdFiscal"));
}

// The caption shows the stored one; or (told that it was not saved) still the one typed, which
// leaving the box again stores.
void idFiscalComoLaBase(Prueba &p, Form &f)
{
    const QString guardado = texto(p.leer(), kIdFiscal);
    if (dicho(p) == QueSePerdio::UltimaAccion && guardado != kIdFiscalNuevo)
        QCOMPARE(rotuloFiscal(f)->text(), kIdFiscalNuevo);
    else
        QCOMPARE(rotuloFiscal(f)->text(), guardado);
}

// Told "not saved", he goes through the box again as it stands; told "perhaps", he types it
// again only when it does not show his caption.
void idFiscalOtraVez(Prueba &p, Form &f, QueSePerdio dicho)
{
    if (dicho != QueSePerdio::UltimaAccion && rotuloFiscal(f)->text() == kIdFiscalNuevo)
        return;
    QLineEdit *caja = rotuloFiscal(f);
    QVERIFY2(caja->isVisible() && caja->isEnabled() && !caja->isReadOnly(),
             "the caption cannot be typed");
    caja->setFocus();
    QTRY_VERIFY(caja->hasFocus());
    if (dicho != QueSePerdio::UltimaAccion)
        caja->setText(kIdFiscalNuevo);
    dejarIdFiscal(p, f);
}

// ---- The login's first management password

const QString kClaveNueva = QStringLiteral("2468");

// The management password and this terminal's employee (management's is 0), which its save
// writes in one.
QStringList acceso(Connection &c)
{
    return {
        texto(c, kClave),
        c.scalar(QStringLiteral("select empleado from opciones_terminal where identificador = ?"),
                 {kId1 + kId2})
            .toString()};
}

// The terminal's employee an employee's, before management comes in with its first password.
Form *claveNuevaDeOtroEmpleado(Prueba &p)
{
    p.leer().execute(QStringLiteral("update opciones_terminal set empleado = ? where "
                                    "identificador = ?"),
                     {kEmpleado, kId1 + kId2});
    return claveNuevaRepetida(p);
}

QString paso(Form &f)
{
    return f.ctl<QLabel>(QStringLiteral("lbl_titulo"), 2)->text();
}

// Stored, the password is asked for like any other; not stored, the login is still at its
// repetition, typed, ready to be accepted again.
void accesoComoLaBase(Prueba &p, Form &f)
{
    if (texto(p.leer(), kClave) == kClaveNueva) {
        QCOMPARE(paso(f), QStringLiteral("Clave:"));
        return;
    }
    QCOMPARE(paso(f), QStringLiteral("Repita:"));
    QCOMPARE(f.ctl<QLineEdit>(QStringLiteral("txtClave"))->text(), kClaveNueva);
}

void accesoOtraVez(Prueba &, Form &f, QueSePerdio)
{
    if (paso(f) == QLatin1String("Repita:"))
        tocarVisible(f, QStringLiteral("cmd_aceptar"));
}

void barridos()
{
    for (const auto &[momento, nombre] : kMomentos) {
        QTest::newRow(qPrintable(
            QStringLiteral("datos de la empresa e impuestos, cada sentencia %1").arg(nombre)))
            << Barrido{.programa = Programa::Principal,
                       .abrir = empresaEImpuestosTecleados,
                       .tocar = pulsar(QStringLiteral("cmd_aceptar")),
                       .momento = momento,
                       .leer = empresa,
                       .cambio =
                           [](Estado e) {
                               e.otros = {kNombre, QStringLiteral("no incluido")};
                               return e;
                           },
                       .cifras = empresaComoLaBase,
                       .deNuevo = empresaOtraVez};
        QTest::newRow(
            qPrintable(QStringLiteral("identificador fiscal, cada sentencia %1").arg(nombre)))
            << Barrido{.programa = Programa::Principal,
                       .abrir = idFiscalTecleado,
                       .tocar = dejarIdFiscal,
                       .momento = momento,
                       .leer = lee(kIdFiscal),
                       .cambio = queda(kIdFiscalNuevo),
                       .cifras = idFiscalComoLaBase,
                       .deNuevo = idFiscalOtraVez};
        QTest::newRow(
            qPrintable(QStringLiteral("acceso: primera contraseña de dirección, cada sentencia %1")
                           .arg(nombre)))
            << Barrido{.programa = Programa::Principal,
                       .abrir = claveNuevaDeOtroEmpleado,
                       .tocar = pulsar(QStringLiteral("cmd_aceptar")),
                       .momento = momento,
                       .leer = acceso,
                       .cambio =
                           [](Estado e) {
                               e.otros = {kClaveNueva, QStringLiteral("0")};
                               return e;
                           },
                       .cifras = accesoComoLaBase,
                       .deNuevo = accesoOtraVez};
    }
}

} // namespace

int main(int argc, char **argv)
{
    return Desenlace::ejecutar(argc, argv, {}, barridos);
}
