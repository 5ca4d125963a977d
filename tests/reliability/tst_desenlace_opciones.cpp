// One touch, one outcome on Principal's settings: a switch, a page or a password saved as the
// connection goes (the driver: Desenlace.h). Whatever the box says, the screen then shows what
// the database holds, so that a user who checks it and touches again never turns a stored
// setting back nor stores it twice.

#include "PantallasOpciones.h"

#include "FrmConfirmarEliminarDatos.h"
#include "frmAceptarActualizaciones.h"

#include <QAbstractButton>
#include <QCheckBox>

using namespace Desenlace;
using namespace PantallasOpciones;

namespace {

using M = ProxyCorte::Momento;

// Builds the data rows the driver runs. Each Caso gives how to open the screen (abrir), the
// statement text where the connection is cut (marca) and the moment relative to it (momento), the
// touch, the box the user must see (dicho), what to read back (leer), the expected change (cambio)
// and the screen checks against stored values (cifras). Optional deNuevo and cambioUnaVez describe
// a second attempt and the change it must make once.
void filas()
{
    // Most rows cut at the commit, so momento alone decides whether it was cut before sending,
    // after sending or after the answer.
    const QString commit = QStringLiteral("commit");

    // "Otras opciones": a read and a flip, stored as the answer went. The caption says what is
    // stored, so that touching it again turns it the way the user sees.
    QTest::newRow("otras opciones: solo un empleado en caja, confirmación respondida")
        << Caso{.programa = Programa::Principal,
                .abrir = [](Prueba &p) -> Form * {
                    // Seeds "N" before the screen opens, so the touch flips the stored value to
                    // the "S" that cambio expects; the flip's direction no longer depends on what
                    // the fixture left.
                    p.leer().execute(QStringLiteral("update entradas set empleadocajafijo = ? "
                                                    "where identificador = ?"),
                                     {QStringLiteral("N"), kId1});
                    return otrasOpciones(p);
                },
                .marca = commit,
                .momento = M::Respondida,
                .tocar = pulsar(QStringLiteral("cmd_EmpleadoFijo")),
                .confirma = false,
                .dicho = QueSePerdio::QuizaLaUltimaAccion,
                .leer = lee(kEmpleadoFijo),
                .cambio = queda(QStringLiteral("S")),
                .cifras = rotulo(QStringLiteral("lblEmpleadoFijo"), [](Connection &c) {
                    // The predicate handed to rotulo reads the stored value afresh through the
                    // test's connection, so lblEmpleadoFijo is judged against the database, not
                    // against the touch.
                    return texto(c, kEmpleadoFijo) == QLatin1String("S");
                })};
    // Same shape as the row above, for the total-billing switch, which must end "on".
    QTest::newRow("otras opciones: ver la facturación total, confirmación respondida")
        << Caso{.programa = Programa::Principal,
                .abrir = [](Prueba &p) -> Form * {
                    // With no where clause, every row of valores_fijos is set to 0 before the
                    // screen opens.
                    p.leer().execute(
                        QStringLiteral("update valores_fijos set verfacturaciontotal = ?"), {0});
                    return otrasOpciones(p);
                },
                .marca = commit,
                .momento = M::Respondida,
                .tocar = pulsar(QStringLiteral("cmd_CierreCaja")),
                .confirma = false,
                .dicho = QueSePerdio::QuizaLaUltimaAccion,
                .leer = leeInterruptor(kFacturacion),
                .cambio = queda(QStringLiteral("on")),
                .cifras = rotulo(QStringLiteral("lblCierreDeCaja"), verdadero(kFacturacion))};
    // No seeding here: cambio expects "SI" to be stored after the touch.
    QTest::newRow("otras opciones: compartir ventas, confirmación respondida")
        << Caso{.programa = Programa::Principal,
                .abrir = otrasOpciones,
                .marca = commit,
                .momento = M::Respondida,
                .tocar = pulsar(QStringLiteral("Command5")),
                .confirma = false,
                .dicho = QueSePerdio::QuizaLaUltimaAccion,
                .leer = lee(kCompartir),
                .cambio = queda(QStringLiteral("SI")),
                .cifras = rotulo(QStringLiteral("Command4"), [](Connection &c) {
                    // The caption checked is Command4's while the touch is on Command5; it must
                    // agree with whether "SI" is stored.
                    return texto(c, kCompartir) == QLatin1String("SI");
                })};

    // A choice or a form whose confirmation never reached the server, though the program cannot
    // know: the screen shows what is stored, not what was chosen.
    QTest::newRow("otras opciones: ancho de factura, confirmación antes")
        << Caso{.programa = Programa::Principal,
                .abrir = formatoA4,
                .marca = commit,
                .momento = M::Antes,
                .tocar = pulsar(QStringLiteral("opt10cm")),
                .confirma = false,
                .dicho = QueSePerdio::QuizaLaUltimaAccion,
                .leer = lee(kFormato),
                .cifras = [](Prueba &p, Form &f) {
                    // The stored format is read once, then each radio must be checked exactly when
                    // it matches. With "A4" still stored, optA4 is checked and opt10cm is not,
                    // even though the user pressed opt10cm.
                    const QString guardado = texto(p.leer(), kFormato);
                    QCOMPARE(f.ctl<QRadioButton>(QStringLiteral("optA4"))->isChecked(),
                             guardado == QLatin1String("A4"));
                    QCOMPARE(f.ctl<QRadioButton>(QStringLiteral("opt10cm"))->isChecked(),
                             guardado == QLatin1String("10cm"));
                }};
    // No cambio on this row: with the cut before the commit, nothing new is expected stored.
    QTest::newRow("otras opciones: horario de atención, confirmación antes") << Caso{
        .programa = Programa::Principal,
        .abrir = horarioTecleado,
        .marca = commit,
        .momento = M::Antes,
        .tocar = [](Prueba &,
                    Form &f) { f.ctl<QAbstractButton>(QStringLiteral("cmdHorario"), 0)->click(); },
        .confirma = false,
        .dicho = QueSePerdio::QuizaLaUltimaAccion,
        .leer =
            [](Connection &c) {
                // leer yields the opening hours as a from/to pair, or an empty list when none is
                // stored, so a missing schedule is still a comparable state.
                const auto r = Horarios::LeerHorario(c, kId1, Horarios::Apertura);
                return r ? QStringList{r->desde, r->hasta} : QStringList();
            },
        .cifras =
            [](Prueba &p, Form &f) {
                const auto r = Horarios::LeerHorario(p.leer(), kId1, Horarios::Apertura);
                // QVERIFY returns from the lambda on failure, so the combo checks below never
                // dereference an empty result.
                QVERIFY(r);
                // Both combos must show the stored hours, not the ones typed before the cut.
                QCOMPARE(f.ctl<QComboBox>(QStringLiteral("txtDesde"))->currentText(), r->desde);
                QCOMPARE(f.ctl<QComboBox>(QStringLiteral("txtHasta"))->currentText(), r->hasta);
            }};

    // "Permisos": each switch lit as stored, the coin tray's being a change on its own.
    QTest::newRow("permisos: clave del cajetín, respondida")
        << Caso{.programa = Programa::Principal,
                .abrir = [](Prueba &p) -> Form * { return permisos(p); },
                .marca = QStringLiteral("update opciones set"),
                .momento = M::Respondida,
                .tocar = pulsar(QStringLiteral("cmdActivarContraseñaCajetin")),
                .confirma = false,
                .dicho = QueSePerdio::QuizaLaUltimaAccion,
                .leer = leeInterruptor(kCajetin),
                .cambio = queda(QStringLiteral("on")),
                .cifras = interruptor(QStringLiteral("cmdActivarContraseñaCajetin"),
                                      QStringLiteral("cmdDesactivarContraseñaCajetin"),
                                      verdadero(kCajetin))};
    // The coin tray's row cuts at its own update statement; this switch is cut at the commit
    // instead, and the Command9/Command8 pair must light as "1" is stored or not.
    QTest::newRow("permisos: clave al cambiar de empleado, confirmación respondida") << Caso{
        .programa = Programa::Principal,
        .abrir = [](Prueba &p) -> Form * { return permisos(p); },
        .marca = commit,
        .momento = M::Respondida,
        .tocar = pulsar(QStringLiteral("Command9")),
        .confirma = false,
        .dicho = QueSePerdio::QuizaLaUltimaAccion,
        .leer = lee(kCambioEmpleado),
        .cambio = queda(QStringLiteral("1")),
        .cifras = interruptor(
            QStringLiteral("Command9"), QStringLiteral("Command8"), verdadero(kCambioEmpleado))};
    // The touch goes through aceptarYPulsar rather than pulsar, and cambio expects the management
    // switch stored as "on".
    QTest::newRow("permisos: clave de dirección para todos, confirmación respondida")
        << Caso{.programa = Programa::Principal,
                .abrir = [](Prueba &p) -> Form * { return permisos(p); },
                .marca = commit,
                .momento = M::Respondida,
                .tocar = aceptarYPulsar(QStringLiteral("cmdActivarContraseñaDireccion")),
                .confirma = false,
                .dicho = QueSePerdio::QuizaLaUltimaAccion,
                .leer = leeInterruptor(kGerencia),
                .cambio = queda(QStringLiteral("on")),
                .cifras = interruptor(QStringLiteral("cmdActivarContraseñaDireccion"),
                                      QStringLiteral("cmdDesactivarContraseñaDireccion"),
                                      verdadero(kGerencia))};
    // A password found stored closes its panel, as a save does.
    QTest::newRow("permisos: contraseña de dirección, confirmación respondida")
        << Caso{.programa = Programa::Principal,
                .abrir = claveTecleada,
                .marca = commit,
                .momento = M::Respondida,
                .tocar = pulsar(QStringLiteral("cmdGrabarClaveGerencia")),
                .confirma = false,
                .dicho = QueSePerdio::QuizaLaUltimaAccion,
                .leer = lee(kClave),
                .cambio = queda(QStringLiteral("4321")),
                .cifras = [](Prueba &p, Form &f) {
                    // frClaveGerencia must stay visible only while the stored password differs
                    // from "4321"; once that value is stored, the panel is hidden, as after a
                    // normal save.
                    QCOMPARE(f.control(QStringLiteral("frClaveGerencia"))->isVisibleTo(&f),
                             texto(p.leer(), kClave) != QLatin1String("4321"));
                }};

    // The company's data found stored: the page is no longer marked as changed.
    QTest::newRow("configuración: datos de la empresa, confirmación respondida")
        << Caso{.programa = Programa::Principal,
                .abrir = empresaTecleada,
                .marca = commit,
                .momento = M::Respondida,
                .tocar = pulsar(QStringLiteral("cmd_aceptar")),
                .confirma = false,
                .dicho = QueSePerdio::QuizaLaUltimaAccion,
                .leer = lee(kEmpresa),
                .cambio = queda(QStringLiteral("Bar del Puerto")),
                .cifras = [](Prueba &p, Form &f) {
                    // cmd_aceptar stays visible exactly while the stored company name differs from
                    // the typed txt_nombre; with the typed name stored, the button must be hidden
                    // and the page no longer shown as changed.
                    QCOMPARE(f.control(QStringLiteral("cmd_aceptar"))->isVisibleTo(&f),
                             texto(p.leer(), kEmpresa)
                                 != f.ctl<QLineEdit>(QStringLiteral("txt_nombre"))->text());
                }};

    // The tax identifier's caption, saved as it loses the focus.
    QTest::newRow("configuración: identificador fiscal, confirmación antes")
        << Caso{.programa = Programa::Principal,
                .abrir = idFiscalTecleado,
                .marca = commit,
                .momento = M::Antes,
                .tocar = dejarIdFiscal,
                .confirma = false,
                .dicho = QueSePerdio::QuizaLaUltimaAccion,
                .leer = lee(kIdFiscal),
                .cifras = [](Prueba &p, Form &f) {
                    // The cut falls before the commit, so the field must show the stored
                    // identifier rather than the text typed before focus left.
                    QCOMPARE(f.ctl<QLineEdit>(QStringLiteral("txtIdFiscal"))->text(),
                             texto(p.leer(), kIdFiscal));
                }};

    // The login's first management password: one box, and a password found stored is asked
    // for like any other.
    QTest::newRow("acceso: primera contraseña de dirección, confirmación respondida")
        << Caso{.programa = Programa::Principal,
                .abrir = claveNuevaRepetida,
                .marca = commit,
                .momento = M::Respondida,
                .tocar = pulsar(QStringLiteral("cmd_aceptar")),
                .confirma = false,
                .dicho = QueSePerdio::QuizaLaUltimaAccion,
                .leer = lee(kClave),
                .cambio = queda(QStringLiteral("2468")),
                .cifras = [](Prueba &p, Form &f) {
                    // With "2468" stored, label 2 must read "Clave:", the step that asks for an
                    // existing password; otherwise it must read "Repita:", still asking for the
                    // repetition.
                    const bool guardada = texto(p.leer(), kClave) == QLatin1String("2468");
                    QCOMPARE(f.ctl<QLabel>(QStringLiteral("lbl_titulo"), 2)->text(),
                             guardada ? QStringLiteral("Clave:") : QStringLiteral("Repita:"));
                }};

    // The management password's reading cut as it is checked: one box (not the check's own
    // failure as well), nothing saved, and the password still typed, to be accepted again.
    const auto claveYEmpleado = [](Connection &c) {
        // Reads two values, the management password and the terminal's employee, so a read failure
        // that wrongly wrote either one shows up as a changed state.
        return QStringList{texto(c, kClave),
                           texto(c,
                                 {QStringLiteral("select empleado from opciones_terminal where "
                                                 "identificador = ?"),
                                  {kId1 + kId2}})};
    };
    // dicho is Lectura: the cut falls on the password's read, before anything is written.
    QTest::newRow("acceso: clave de dirección, su lectura antes")
        << Caso{.programa = Programa::Principal,
                .abrir = [](Prueba &p) -> Form * {
                    // Seeds the password "1357" and a known employee on the terminal row keyed by
                    // kId1 + kId2.
                    p.leer().execute(QStringLiteral("update valores_fijos set ClaveGerencia = ?"),
                                     {QStringLiteral("1357")});
                    p.leer().execute(QStringLiteral("update opciones_terminal set empleado = ? "
                                                    "where identificador = ?"),
                                     {kEmpleado, kId1 + kId2});
                    // Like the other openers, it returns nullptr when the screen cannot be shown
                    // or reached.
                    frmClave1024 *f = mostrar(p.pantalla<frmClave1024>());
                    if (!f)
                        return nullptr;
                    // Pressing cmdAdministrador must bring the screen to its "Clave:" step before
                    // the password is typed; otherwise the opener fails below.
                    clickControl(*f, QStringLiteral("cmdAdministrador"));
                    f->ctl<QLineEdit>(QStringLiteral("txtClave"))->setText(QStringLiteral("1357"));
                    return f->ctl<QLabel>(QStringLiteral("lbl_titulo"), 2)->text()
                                   == QLatin1String("Clave:")
                               ? f
                               : nullptr;
                },
                .marca = QStringLiteral("select ClaveGerencia"),
                .momento = M::Antes,
                .tocar = pulsar(QStringLiteral("cmd_aceptar")),
                .confirma = false,
                .dicho = QueSePerdio::Lectura,
                .leer = claveYEmpleado,
                .cifras =
                    [](Prueba &, Form &f) {
                        // The screen must still be open with "1357" typed, so deNuevo's press of
                        // cmd_aceptar submits the same password again.
                        QVERIFY(f.isVisible());
                        QCOMPARE(f.ctl<QLineEdit>(QStringLiteral("txtClave"))->text(),
                                 QStringLiteral("1357"));
                    },
                .deNuevo = pulsar(QStringLiteral("cmd_aceptar")),
                .cambioUnaVez =
                    [](Estado e) {
                        // After that second press, the stored state must hold password "1357" and
                        // employee "0", reached once.
                        e.otros = {QStringLiteral("1357"), QStringLiteral("0")};
                        return e;
                    }};

    // The consent to update searches: the box shows it as stored, and accepting afterwards
    // stores it once.
    QTest::newRow("actualizaciones: consentimiento, respondido") << Caso{
        .programa = Programa::Principal,
        .abrir
        = [](Prueba &p) -> Form * { return mostrar(p.pantalla<frmAceptarActualizaciones>()); },
        .marca = QStringLiteral("insert into relaciones_fijas"),
        .momento = M::Respondida,
        .tocar = pulsar(QStringLiteral("chkActualizaciones")),
        .confirma = false,
        .dicho = QueSePerdio::QuizaLaUltimaAccion,
        .leer = lee(kConsentimiento),
        .cambio = queda(QStringLiteral("1")),
        .cifras =
            [](Prueba &p, Form &f) {
                // The checkbox must be checked unless the stored consent reads "0". After the
                // answered insert it shows checked, and deNuevo's press of Command4 must leave "1"
                // stored once, not twice.
                QCOMPARE(f.ctl<QCheckBox>(QStringLiteral("chkActualizaciones"))->isChecked(),
                         texto(p.leer(), kConsentimiento) != QLatin1String("0"));
            },
        .deNuevo = pulsar(QStringLiteral("Command4")),
        .cambioUnaVez = queda(QStringLiteral("1"))};

    // The demo data's wipe undone whole: one box (not the wipe's own failure as well), and the
    // screen still offers it.
    QTest::newRow("eliminar datos de prueba: la marca de hecho, antes")
        << Caso{.programa = Programa::Principal,
                .abrir = [](Prueba &p) -> Form * {
                    // mostrar's null result passes straight through as the opener's failure.
                    return mostrar(p.pantalla<FrmConfirmarEliminarDatos>());
                },
                .marca = QStringLiteral("EliminarDatos = 1"),
                .momento = M::Antes,
                .tocar = pulsar(QStringLiteral("cmdAceptar")),
                .confirma = false,
                .dicho = QueSePerdio::UltimaAccion,
                .leer = lee(kEliminados),
                .cifras =
                    [](Prueba &p, Form &f) {
                        // frOK and cmdAceptar mirror each other: frOK is visible and cmdAceptar
                        // hidden exactly when kEliminados reads true. Cut before the mark is
                        // written, the wipe is undone whole and the screen still offers it.
                        QCOMPARE(f.control(QStringLiteral("frOK"))->isVisibleTo(&f),
                                 verdadero(kEliminados)(p.leer()));
                        QCOMPARE(f.control(QStringLiteral("cmdAceptar"))->isVisibleTo(&f),
                                 !verdadero(kEliminados)(p.leer()));
                    }};
}

} // namespace

int main(int argc, char **argv)
{
    // The driver runs the rows built by filas and returns its result as the process exit code.
    return Desenlace::ejecutar(argc, argv, filas);
}
