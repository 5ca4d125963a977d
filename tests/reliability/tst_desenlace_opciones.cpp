// One touch, one outcome on Principal's settings: a switch, a page or a password saved as the
// connection goes (the driver: Desenlace.h). Whatever the box says, the screen then shows what
// the database holds, so that a user who checks it and touches again never turns a stored
// setting back nor stores it twice.

#include "Desenlace.h"

#include "Connection.h"
#include "FrmConfirmarEliminarDatos.h"
#include "Horarios.h"
#include "Index21024.h"
#include "ProcesoHijo.h"
#include "ScreenFixtures.h"
#include "TestSupport.h"
#include "VbColor.h"
#include "frmAceptarActualizaciones.h"
#include "frmClave1024.h"
#include "frmControlUsuarios.h"
#include "frmOtrasOpciones.h"
#include "frmopciones1024.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

using namespace Desenlace;
using ProcesoHijo::kId1;
using ProcesoHijo::kId2;

namespace {

using M = ProxyCorte::Momento;

// A value the rows read of the database.
struct Consulta
{
    QString sql;
    QVariantList valores;
};

QString texto(Connection &c, const Consulta &q)
{
    const QVariant v = c.scalar(q.sql, q.valores);
    return v.isNull() ? QStringLiteral("<null>") : v.toString();
}

// ---- The screens, ready for the touch

template<class F>
F *mostrar(F &f)
{
    f.showModeless();
    return waitUntilActive(&f) ? &f : nullptr;
}

// The configuration, as the menu opens it (the menu itself is not shown).
frmopciones1024 &configuracion(Prueba &p)
{
    auto &menu = p.pantalla<Index21024>();
    p.pantallas.push_back(std::make_unique<frmopciones1024>(menu));
    return static_cast<frmopciones1024 &>(*p.pantallas.back());
}

// "Otras opciones", opened from the configuration, with no sale open (sharing sales is refused
// while one is).
frmOtrasOpciones *otrasOpciones(Prueba &p)
{
    p.leer().execute(QStringLiteral("delete from cabecera_factura_temp"));
    frmopciones1024 &opciones = configuracion(p);
    p.pantallas.push_back(std::make_unique<frmOtrasOpciones>(opciones));
    return mostrar(static_cast<frmOtrasOpciones &>(*p.pantallas.back()));
}

// The hours dialog of the opening hours, over stored hours, with others typed.
Form *horarioTecleado(Prueba &p)
{
    if (!Horarios::GuardarHorario(
            p.leer(), kId1, Horarios::Apertura, QStringLiteral("10:00"), QStringLiteral("23:00")))
        return nullptr;
    frmOtrasOpciones *f = otrasOpciones(p);
    if (!f)
        return nullptr;
    clickControl(*f, QStringLiteral("Boton_SM6"));
    f->ctl<QComboBox>(QStringLiteral("txtDesde"))->setEditText(QStringLiteral("09:30"));
    f->ctl<QComboBox>(QStringLiteral("txtHasta"))->setEditText(QStringLiteral("22:30"));
    return f;
}

// The invoice width stored as A4.
Form *formatoA4(Prueba &p)
{
    p.leer().execute(QStringLiteral("delete from relaciones_fijas where indice = ?"),
                     {QStringLiteral("FormatoFactura")});
    p.leer().execute(QStringLiteral("insert into relaciones_fijas (indice, datoa) values (?, ?)"),
                     {QStringLiteral("FormatoFactura"), QStringLiteral("A4")});
    return otrasOpciones(p);
}

// "Permisos", with every switch of the screen off and no management password.
frmControlUsuarios *permisos(Prueba &p)
{
    Connection &c = p.leer();
    c.execute(QStringLiteral("update opciones set PedirContraseñaCajetin = ? where "
                             "identificador = ?"),
              {0, kId1});
    c.execute(QStringLiteral("update valores_fijos set pedirClaveGerencia = ?, ClaveGerencia = ?"),
              {0, QString()});
    c.execute(QStringLiteral("delete from relaciones_fijas where indice = ?"),
              {QStringLiteral("PidePWDCambioEmpleado")});
    return mostrar(p.pantalla<frmControlUsuarios>());
}

// The management password's panel with a new password typed twice.
Form *claveTecleada(Prueba &p)
{
    frmControlUsuarios *f = permisos(p);
    if (!f)
        return nullptr;
    clickControl(*f, QStringLiteral("cmdCambiaContraseñaDireccion"));
    f->ctl<QLineEdit>(QStringLiteral("txtClave1"))->setText(QStringLiteral("4321"));
    f->ctl<QLineEdit>(QStringLiteral("txtClave2"))->setText(QStringLiteral("4321"));
    return f;
}

// The configuration's company page with a new company name typed.
Form *empresaTecleada(Prueba &p)
{
    frmopciones1024 *f = mostrar(configuracion(p));
    if (!f)
        return nullptr;
    f->ctl<QLineEdit>(QStringLiteral("txt_nombre"))->setText(QStringLiteral("Bar del Puerto"));
    return f->control(QStringLiteral("cmd_aceptar"))->isVisibleTo(f) ? f : nullptr;
}

// The configuration with the tax identifier's caption stored as "CIF", "NIF" typed in it.
Form *idFiscalTecleado(Prueba &p)
{
    const QString indice = QStringLiteral("IdentificadorFiscal");
    p.leer().execute(QStringLiteral("delete from relaciones_fijas where indice = ?"), {indice});
    p.leer().execute(QStringLiteral("insert into relaciones_fijas (indice, daton, datoa, otros) "
                                    "values (?, ?, ?, ?)"),
                     {indice, 0, QStringLiteral("CIF"), QString()});
    frmopciones1024 *f = mostrar(configuracion(p));
    if (!f)
        return nullptr;
    auto *caja = f->ctl<QLineEdit>(QStringLiteral("txtIdFiscal"));
    caja->setFocus();
    if (!QTest::qWaitFor([caja] { return caja->hasFocus(); }) || caja->isReadOnly())
        return nullptr;
    caja->setText(QStringLiteral("NIF"));
    return f;
}

// The login in management mode with no management password yet: the new one typed once and
// being repeated.
Form *claveNuevaRepetida(Prueba &p)
{
    p.leer().execute(QStringLiteral("update valores_fijos set ClaveGerencia = ?"), {QString()});
    frmClave1024 *f = mostrar(p.pantalla<frmClave1024>());
    if (!f)
        return nullptr;
    auto *clave = f->ctl<QLineEdit>(QStringLiteral("txtClave"));
    clickControl(*f, QStringLiteral("cmdAdministrador"));
    clave->setText(QStringLiteral("2468"));
    clickControl(*f, QStringLiteral("cmd_aceptar"));
    clave->setText(QStringLiteral("2468"));
    // The steps' own notice is not what the row counts.
    p.inst->dialogs().shown.clear();
    return f->ctl<QLabel>(QStringLiteral("lbl_titulo"), 2)->text() == QLatin1String("Repita:")
               ? f
               : nullptr;
}

// ---- The touches

std::function<void(Prueba &, Form &)> pulsar(const QString &boton)
{
    return [boton](Prueba &, Form &f) { clickControl(f, boton); };
}

std::function<void(Prueba &, Form &)> aceptarYPulsar(const QString &boton)
{
    return [boton](Prueba &p, Form &f) {
        p.inst->dialogs().answers << true;
        clickControl(f, boton);
    };
}

// ---- What the rows read, and the screen against it

const Consulta kEmpleadoFijo{
    QStringLiteral("select empleadocajafijo from entradas where identificador = ?"), {kId1}};

std::function<QStringList(Connection &)> lee(const Consulta &q)
{
    return [q](Connection &c) { return QStringList{texto(c, q)}; };
}

// A switch's column, whatever its type: "on" or "off".
std::function<QStringList(Connection &)> leeInterruptor(const Consulta &q)
{
    return [q](Connection &c) {
        const QVariant v = c.scalar(q.sql, q.valores);
        return QStringList{!v.isNull() && v.toInt() != 0 ? QStringLiteral("on")
                                                         : QStringLiteral("off")};
    };
}

std::function<Estado(Estado)> queda(const QString &valor)
{
    return [valor](Estado e) {
        e.otros = {valor};
        return e;
    };
}

// A switch shown as a caption ending in "(Activado)" shows the stored value.
std::function<void(Prueba &, Form &)> rotulo(const QString &nombre,
                                             std::function<bool(Connection &)> activado)
{
    return [nombre, activado](Prueba &p, Form &f) {
        QCOMPARE(f.ctl<QLabel>(nombre)->text().endsWith(QLatin1String(" (Activado)")),
                 activado(p.leer()));
    };
}

// A pair of buttons that light the state: the stored one green, the other white.
std::function<void(Prueba &, Form &)> interruptor(const QString &activar,
                                                  const QString &desactivar,
                                                  std::function<bool(Connection &)> activado)
{
    return [=](Prueba &p, Form &f) {
        const bool on = activado(p.leer());
        QCOMPARE(Form::backColour(f.control(activar)), on ? VbColor::Verde : VbColor::Blanco);
        QCOMPARE(Form::backColour(f.control(desactivar)), on ? VbColor::Blanco : VbColor::Verde);
    };
}

std::function<bool(Connection &)> verdadero(const Consulta &q)
{
    return [q](Connection &c) {
        const QVariant v = c.scalar(q.sql, q.valores);
        return !v.isNull() && v.toInt() != 0;
    };
}

void filas()
{
    const QString commit = QStringLiteral("commit");

    // "Otras opciones": a read and a flip, stored as the answer went. The caption says what is
    // stored, so that touching it again turns it the way the user sees.
    QTest::newRow("otras opciones: solo un empleado en caja, confirmación respondida")
        << Caso{.programa = Programa::Principal,
                .abrir = [](Prueba &p) -> Form * {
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
                    return texto(c, kEmpleadoFijo) == QLatin1String("S");
                })};
    const Consulta facturacion{QStringLiteral("select verfacturaciontotal from valores_fijos"), {}};
    QTest::newRow("otras opciones: ver la facturación total, confirmación respondida")
        << Caso{.programa = Programa::Principal,
                .abrir = [](Prueba &p) -> Form * {
                    p.leer().execute(
                        QStringLiteral("update valores_fijos set verfacturaciontotal = ?"), {0});
                    return otrasOpciones(p);
                },
                .marca = commit,
                .momento = M::Respondida,
                .tocar = pulsar(QStringLiteral("cmd_CierreCaja")),
                .confirma = false,
                .dicho = QueSePerdio::QuizaLaUltimaAccion,
                .leer = leeInterruptor(facturacion),
                .cambio = queda(QStringLiteral("on")),
                .cifras = rotulo(QStringLiteral("lblCierreDeCaja"), verdadero(facturacion))};
    const Consulta compartir{QStringLiteral("select datoa from relaciones_fijas where indice = ?"),
                             {QStringLiteral("CompartirVentasRed")}};
    QTest::newRow("otras opciones: compartir ventas, confirmación respondida")
        << Caso{.programa = Programa::Principal,
                .abrir = otrasOpciones,
                .marca = commit,
                .momento = M::Respondida,
                .tocar = pulsar(QStringLiteral("Command5")),
                .confirma = false,
                .dicho = QueSePerdio::QuizaLaUltimaAccion,
                .leer = lee(compartir),
                .cambio = queda(QStringLiteral("SI")),
                .cifras = rotulo(QStringLiteral("Command4"), [compartir](Connection &c) {
                    return texto(c, compartir) == QLatin1String("SI");
                })};

    // A choice or a form whose confirmation never reached the server, though the program cannot
    // know: the screen shows what is stored, not what was chosen.
    const Consulta formato{QStringLiteral("select datoa from relaciones_fijas where indice = ?"),
                           {QStringLiteral("FormatoFactura")}};
    QTest::newRow("otras opciones: ancho de factura, confirmación antes")
        << Caso{.programa = Programa::Principal,
                .abrir = formatoA4,
                .marca = commit,
                .momento = M::Antes,
                .tocar = pulsar(QStringLiteral("opt10cm")),
                .confirma = false,
                .dicho = QueSePerdio::QuizaLaUltimaAccion,
                .leer = lee(formato),
                .cifras = [formato](Prueba &p, Form &f) {
                    const QString guardado = texto(p.leer(), formato);
                    QCOMPARE(f.ctl<QRadioButton>(QStringLiteral("optA4"))->isChecked(),
                             guardado == QLatin1String("A4"));
                    QCOMPARE(f.ctl<QRadioButton>(QStringLiteral("opt10cm"))->isChecked(),
                             guardado == QLatin1String("10cm"));
                }};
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
                const auto r = Horarios::LeerHorario(c, kId1, Horarios::Apertura);
                return r ? QStringList{r->desde, r->hasta} : QStringList();
            },
        .cifras =
            [](Prueba &p, Form &f) {
                const auto r = Horarios::LeerHorario(p.leer(), kId1, Horarios::Apertura);
                QVERIFY(r);
                QCOMPARE(f.ctl<QComboBox>(QStringLiteral("txtDesde"))->currentText(), r->desde);
                QCOMPARE(f.ctl<QComboBox>(QStringLiteral("txtHasta"))->currentText(), r->hasta);
            }};

    // "Permisos": each switch lit as stored, the coin tray's being a change on its own.
    const Consulta cajetin{
        QStringLiteral("select PedirContraseñaCajetin from opciones where identificador = ?"),
        {kId1}};
    QTest::newRow("permisos: clave del cajetín, respondida")
        << Caso{.programa = Programa::Principal,
                .abrir = [](Prueba &p) -> Form * { return permisos(p); },
                .marca = QStringLiteral("update opciones set"),
                .momento = M::Respondida,
                .tocar = pulsar(QStringLiteral("cmdActivarContraseñaCajetin")),
                .confirma = false,
                .dicho = QueSePerdio::QuizaLaUltimaAccion,
                .leer = leeInterruptor(cajetin),
                .cambio = queda(QStringLiteral("on")),
                .cifras = interruptor(QStringLiteral("cmdActivarContraseñaCajetin"),
                                      QStringLiteral("cmdDesactivarContraseñaCajetin"),
                                      verdadero(cajetin))};
    const Consulta cambioEmpleado{
        QStringLiteral("select count(*) from relaciones_fijas where indice = ?"),
        {QStringLiteral("PidePWDCambioEmpleado")}};
    QTest::newRow("permisos: clave al cambiar de empleado, confirmación respondida") << Caso{
        .programa = Programa::Principal,
        .abrir = [](Prueba &p) -> Form * { return permisos(p); },
        .marca = commit,
        .momento = M::Respondida,
        .tocar = pulsar(QStringLiteral("Command9")),
        .confirma = false,
        .dicho = QueSePerdio::QuizaLaUltimaAccion,
        .leer = lee(cambioEmpleado),
        .cambio = queda(QStringLiteral("1")),
        .cifras = interruptor(
            QStringLiteral("Command9"), QStringLiteral("Command8"), verdadero(cambioEmpleado))};
    const Consulta gerencia{QStringLiteral("select pedirClaveGerencia from valores_fijos"), {}};
    QTest::newRow("permisos: clave de dirección para todos, confirmación respondida")
        << Caso{.programa = Programa::Principal,
                .abrir = [](Prueba &p) -> Form * { return permisos(p); },
                .marca = commit,
                .momento = M::Respondida,
                .tocar = aceptarYPulsar(QStringLiteral("cmdActivarContraseñaDireccion")),
                .confirma = false,
                .dicho = QueSePerdio::QuizaLaUltimaAccion,
                .leer = leeInterruptor(gerencia),
                .cambio = queda(QStringLiteral("on")),
                .cifras = interruptor(QStringLiteral("cmdActivarContraseñaDireccion"),
                                      QStringLiteral("cmdDesactivarContraseñaDireccion"),
                                      verdadero(gerencia))};
    // A password found stored closes its panel, as a save does.
    const Consulta clave{QStringLiteral("select ClaveGerencia from valores_fijos"), {}};
    QTest::newRow("permisos: contraseña de dirección, confirmación respondida")
        << Caso{.programa = Programa::Principal,
                .abrir = claveTecleada,
                .marca = commit,
                .momento = M::Respondida,
                .tocar = pulsar(QStringLiteral("cmdGrabarClaveGerencia")),
                .confirma = false,
                .dicho = QueSePerdio::QuizaLaUltimaAccion,
                .leer = lee(clave),
                .cambio = queda(QStringLiteral("4321")),
                .cifras = [clave](Prueba &p, Form &f) {
                    QCOMPARE(f.control(QStringLiteral("frClaveGerencia"))->isVisibleTo(&f),
                             texto(p.leer(), clave) != QLatin1String("4321"));
                }};

    // The company's data found stored: the page is no longer marked as changed.
    const Consulta empresa{QStringLiteral("select nombre from opciones where identificador = ?"),
                           {kId1}};
    QTest::newRow("configuración: datos de la empresa, confirmación respondida")
        << Caso{.programa = Programa::Principal,
                .abrir = empresaTecleada,
                .marca = commit,
                .momento = M::Respondida,
                .tocar = pulsar(QStringLiteral("cmd_aceptar")),
                .confirma = false,
                .dicho = QueSePerdio::QuizaLaUltimaAccion,
                .leer = lee(empresa),
                .cambio = queda(QStringLiteral("Bar del Puerto")),
                .cifras = [empresa](Prueba &p, Form &f) {
                    QCOMPARE(f.control(QStringLiteral("cmd_aceptar"))->isVisibleTo(&f),
                             texto(p.leer(), empresa)
                                 != f.ctl<QLineEdit>(QStringLiteral("txt_nombre"))->text());
                }};

    // The tax identifier's caption, saved as it loses the focus.
    const Consulta idFiscal{QStringLiteral("select datoa from relaciones_fijas where indice = ?"),
                            {QStringLiteral("IdentificadorFiscal")}};
    QTest::newRow("configuración: identificador fiscal, confirmación antes")
        << Caso{.programa = Programa::Principal,
                .abrir = idFiscalTecleado,
                .marca = commit,
                .momento = M::Antes,
                .tocar =
                    [](Prueba &, Form &f) {
                        f.ctl<QLineEdit>(QStringLiteral("txt_direccion"))->setFocus();
                        QTRY_VERIFY(!f.ctl<QLineEdit>(QStringLiteral("txtIdFiscal"))->hasFocus());
                    },
                .confirma = false,
                .dicho = QueSePerdio::QuizaLaUltimaAccion,
                .leer = lee(idFiscal),
                .cifras =
                    [idFiscal](Prueba &p, Form &f) {
                        QCOMPARE(f.ctl<QLineEdit>(QStringLiteral("txtIdFiscal"))->text(),
                                 texto(p.leer(), idFiscal));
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
                .leer = lee(clave),
                .cambio = queda(QStringLiteral("2468")),
                .cifras = [clave](Prueba &p, Form &f) {
                    const bool guardada = texto(p.leer(), clave) == QLatin1String("2468");
                    QCOMPARE(f.ctl<QLabel>(QStringLiteral("lbl_titulo"), 2)->text(),
                             guardada ? QStringLiteral("Clave:") : QStringLiteral("Repita:"));
                }};

    // The consent to update searches: the box shows it as stored, and accepting afterwards
    // stores it once.
    const Consulta consentimiento{
        QStringLiteral("select count(*) from relaciones_fijas where indice = ? and datoa = ?"),
        {QStringLiteral("ActivadoBuscarActualizaciones"), kId1 + kId2}};
    QTest::newRow("actualizaciones: consentimiento, respondido") << Caso{
        .programa = Programa::Principal,
        .abrir
        = [](Prueba &p) -> Form * { return mostrar(p.pantalla<frmAceptarActualizaciones>()); },
        .marca = QStringLiteral("insert into relaciones_fijas"),
        .momento = M::Respondida,
        .tocar = pulsar(QStringLiteral("chkActualizaciones")),
        .confirma = false,
        .dicho = QueSePerdio::QuizaLaUltimaAccion,
        .leer = lee(consentimiento),
        .cambio = queda(QStringLiteral("1")),
        .cifras =
            [consentimiento](Prueba &p, Form &f) {
                QCOMPARE(f.ctl<QCheckBox>(QStringLiteral("chkActualizaciones"))->isChecked(),
                         texto(p.leer(), consentimiento) != QLatin1String("0"));
            },
        .deNuevo = pulsar(QStringLiteral("Command4")),
        .cambioUnaVez = queda(QStringLiteral("1"))};

    // The demo data's wipe undone whole: one box (not the wipe's own failure as well), and the
    // screen still offers it.
    const Consulta eliminados{QStringLiteral("select eliminardatos from valores_fijos"), {}};
    QTest::newRow("eliminar datos de prueba: la marca de hecho, antes")
        << Caso{.programa = Programa::Principal,
                .abrir = [](Prueba &p) -> Form * {
                    return mostrar(p.pantalla<FrmConfirmarEliminarDatos>());
                },
                .marca = QStringLiteral("EliminarDatos = 1"),
                .momento = M::Antes,
                .tocar = pulsar(QStringLiteral("cmdAceptar")),
                .confirma = false,
                .dicho = QueSePerdio::UltimaAccion,
                .leer = lee(eliminados),
                .cifras =
                    [eliminados](Prueba &p, Form &f) {
                        QCOMPARE(f.control(QStringLiteral("frOK"))->isVisibleTo(&f),
                                 verdadero(eliminados)(p.leer()));
                        QCOMPARE(f.control(QStringLiteral("cmdAceptar"))->isVisibleTo(&f),
                                 !verdadero(eliminados)(p.leer()));
                    }};
}

} // namespace

int main(int argc, char **argv)
{
    return Desenlace::ejecutar(argc, argv, filas);
}
