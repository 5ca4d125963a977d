#pragma once

// Principal's settings screens as the connection-loss tests find them (tst_desenlace_opciones
// and the tst_barrido_* sweeps of the same screens): each opened ready for its touch, what the
// rows read of the database, and the screen held against it.

#include "Desenlace.h"

#include "Connection.h"
#include "Horarios.h"
#include "Index21024.h"
#include "ProcesoHijo.h"
#include "ScreenFixtures.h"
#include "TestSupport.h"
#include "VbColor.h"
#include "frmClave1024.h"
#include "frmControlUsuarios.h"
#include "frmOtrasOpciones.h"
#include "frmopciones1024.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

namespace PantallasOpciones {

using Desenlace::Estado;
using Desenlace::Prueba;
using ProcesoHijo::kId1;
using ProcesoHijo::kId2;

// A value the rows read of the database.
struct Consulta
{
    QString sql;
    QVariantList valores;
};

inline QString texto(Connection &c, const Consulta &q)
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
inline frmopciones1024 &configuracion(Prueba &p)
{
    auto &menu = p.pantalla<Index21024>();
    p.pantallas.push_back(std::make_unique<frmopciones1024>(menu));
    return static_cast<frmopciones1024 &>(*p.pantallas.back());
}

// "Otras opciones", opened from the configuration, with no sale open (sharing sales is refused
// while one is).
inline frmOtrasOpciones *otrasOpciones(Prueba &p)
{
    p.leer().execute(QStringLiteral("delete from cabecera_factura_temp"));
    frmopciones1024 &opciones = configuracion(p);
    p.pantallas.push_back(std::make_unique<frmOtrasOpciones>(opciones));
    return mostrar(static_cast<frmOtrasOpciones &>(*p.pantallas.back()));
}

// The hours dialog of the opening hours, over stored hours, with others typed.
inline Form *horarioTecleado(Prueba &p)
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
inline Form *formatoA4(Prueba &p)
{
    p.leer().execute(QStringLiteral("delete from relaciones_fijas where indice = ?"),
                     {QStringLiteral("FormatoFactura")});
    p.leer().execute(QStringLiteral("insert into relaciones_fijas (indice, datoa) values (?, ?)"),
                     {QStringLiteral("FormatoFactura"), QStringLiteral("A4")});
    return otrasOpciones(p);
}

// "Permisos", with every switch of the screen off and no management password.
inline frmControlUsuarios *permisos(Prueba &p)
{
    Connection &c = p.leer();
    c.execute(QStringLiteral("update opciones set pedircontraseña = ?, PedirContraseñaCajetin = ? "
                             "where identificador = ?"),
              {0, 0, kId1});
    c.execute(QStringLiteral("update valores_fijos set pedirClaveGerencia = ?, ClaveGerencia = ?"),
              {0, QString()});
    c.execute(QStringLiteral("delete from relaciones_fijas where indice = ?"),
              {QStringLiteral("PidePWDCambioEmpleado")});
    return mostrar(p.pantalla<frmControlUsuarios>());
}

// The management password's panel with a new password typed twice.
inline Form *claveTecleada(Prueba &p)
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
inline Form *empresaTecleada(Prueba &p)
{
    frmopciones1024 *f = mostrar(configuracion(p));
    if (!f)
        return nullptr;
    f->ctl<QLineEdit>(QStringLiteral("txt_nombre"))->setText(QStringLiteral("Bar del Puerto"));
    return f->control(QStringLiteral("cmd_aceptar"))->isVisibleTo(f) ? f : nullptr;
}

// The configuration with the tax identifier's caption stored as "CIF", "NIF" typed in it.
inline Form *idFiscalTecleado(Prueba &p)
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

// The tax identifier's caption left: the focus goes to the company's address.
inline void dejarIdFiscal(Prueba &, Form &f)
{
    f.ctl<QLineEdit>(QStringLiteral("txt_direccion"))->setFocus();
    QTRY_VERIFY(!f.ctl<QLineEdit>(QStringLiteral("txtIdFiscal"))->hasFocus());
}

// The login in management mode with no management password yet: the new one typed once and
// being repeated.
inline Form *claveNuevaRepetida(Prueba &p)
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

inline std::function<void(Prueba &, Form &)> pulsar(const QString &boton)
{
    return [boton](Prueba &, Form &f) { clickControl(f, boton); };
}

inline std::function<void(Prueba &, Form &)> aceptarYPulsar(const QString &boton)
{
    return [boton](Prueba &p, Form &f) {
        p.inst->dialogs().answers << true;
        clickControl(f, boton);
    };
}

// ---- What the rows read, and the screen against it

inline const Consulta kEmpleadoFijo{
    QStringLiteral("select empleadocajafijo from entradas where identificador = ?"), {kId1}};
inline const Consulta kFacturacion{QStringLiteral("select verfacturaciontotal from valores_fijos"),
                                   {}};
inline const Consulta kCompartir{
    QStringLiteral("select datoa from relaciones_fijas where indice = ?"),
    {QStringLiteral("CompartirVentasRed")}};
inline const Consulta kFormato{
    QStringLiteral("select datoa from relaciones_fijas where indice = ?"),
    {QStringLiteral("FormatoFactura")}};
inline const Consulta kCajetin{
    QStringLiteral("select PedirContraseñaCajetin from opciones where identificador = ?"), {kId1}};
inline const Consulta kCambioEmpleado{
    QStringLiteral("select count(*) from relaciones_fijas where indice = ?"),
    {QStringLiteral("PidePWDCambioEmpleado")}};
inline const Consulta kGerencia{QStringLiteral("select pedirClaveGerencia from valores_fijos"), {}};
inline const Consulta kClave{QStringLiteral("select ClaveGerencia from valores_fijos"), {}};
inline const Consulta kEmpresa{
    QStringLiteral("select nombre from opciones where identificador = ?"), {kId1}};
inline const Consulta kIdFiscal{
    QStringLiteral("select datoa from relaciones_fijas where indice = ?"),
    {QStringLiteral("IdentificadorFiscal")}};
inline const Consulta kConsentimiento{
    QStringLiteral("select count(*) from relaciones_fijas where indice = ? and datoa = ?"),
    {QStringLiteral("ActivadoBuscarActualizaciones"), kId1 + kId2}};
inline const Consulta kEliminados{QStringLiteral("select eliminardatos from valores_fijos"), {}};

inline std::function<QStringList(Connection &)> lee(const Consulta &q)
{
    return [q](Connection &c) { return QStringList{texto(c, q)}; };
}

// A switch's column, whatever its type: "on" or "off".
inline std::function<QStringList(Connection &)> leeInterruptor(const Consulta &q)
{
    return [q](Connection &c) {
        const QVariant v = c.scalar(q.sql, q.valores);
        return QStringList{!v.isNull() && v.toInt() != 0 ? QStringLiteral("on")
                                                         : QStringLiteral("off")};
    };
}

inline std::function<Estado(Estado)> queda(const QString &valor)
{
    return [valor](Estado e) {
        e.otros = {valor};
        return e;
    };
}

inline std::function<bool(Connection &)> verdadero(const Consulta &q)
{
    return [q](Connection &c) {
        const QVariant v = c.scalar(q.sql, q.valores);
        return !v.isNull() && v.toInt() != 0;
    };
}

inline std::function<bool(Connection &)> igual(const Consulta &q, const QString &valor)
{
    return [q, valor](Connection &c) { return texto(c, q) == valor; };
}

// A switch shown as a caption ending in "(Activado)" shows the stored value.
inline bool rotuloActivado(Form &f, const QString &nombre)
{
    return f.ctl<QLabel>(nombre)->text().endsWith(QLatin1String(" (Activado)"));
}

inline std::function<void(Prueba &, Form &)> rotulo(const QString &nombre,
                                                    std::function<bool(Connection &)> activado)
{
    return [nombre, activado](Prueba &p, Form &f) {
        QCOMPARE(rotuloActivado(f, nombre), activado(p.leer()));
    };
}

// A pair of buttons that light the state: the stored one green, the other white.
inline bool encendido(Form &f, const QString &activar)
{
    return Form::backColour(f.control(activar)) == VbColor::Verde;
}

inline std::function<void(Prueba &, Form &)> interruptor(const QString &activar,
                                                         const QString &desactivar,
                                                         std::function<bool(Connection &)> activado)
{
    return [=](Prueba &p, Form &f) {
        const bool on = activado(p.leer());
        QCOMPARE(Form::backColour(f.control(activar)), on ? VbColor::Verde : VbColor::Blanco);
        QCOMPARE(Form::backColour(f.control(desactivar)), on ? VbColor::Blanco : VbColor::Verde);
    };
}

// What the box about the connection told the user, if one came up.
inline std::optional<QueSePerdio> dicho(Prueba &p)
{
    for (const auto &s : p.inst->dialogs().shown)
        for (QueSePerdio q : {QueSePerdio::Nada,
                              QueSePerdio::Lectura,
                              QueSePerdio::UltimaAccion,
                              QueSePerdio::QuizaLaUltimaAccion})
            if (!s.question && s.text.startsWith(TextoConexionRecuperada(q)))
                return q;
    return std::nullopt;
}

// ---- The user who does again what the box says

// The moments a sweep cuts each statement at, by name.
inline const std::pair<ProxyCorte::Momento, const char *> kMomentos[] = {
    {ProxyCorte::Momento::Antes, "antes"},
    {ProxyCorte::Momento::Enviada, "enviada"},
    {ProxyCorte::Momento::Respondida, "respondida"},
};

// A switch shown by its caption: the user reads it and touches the switch only when it does
// not say "(Activado)", whatever the box said.
inline std::function<void(Prueba &, Form &, QueSePerdio)> activarRotulo(const QString &boton,
                                                                        const QString &nombre)
{
    return [boton, nombre](Prueba &, Form &f, QueSePerdio) {
        if (!rotuloActivado(f, nombre))
            Desenlace::tocarVisible(f, boton);
    };
}

// A switch shown by a lit pair: the user touches "on" only when it is not the one lit,
// answering yes to its question when it asks one.
inline std::function<void(Prueba &, Form &, QueSePerdio)> encender(const QString &activar,
                                                                   bool pregunta = false)
{
    return [activar, pregunta](Prueba &p, Form &f, QueSePerdio) {
        if (encendido(f, activar))
            return;
        if (pregunta)
            p.inst->dialogs().answers << true;
        Desenlace::tocarVisible(f, activar);
    };
}

// A switch of "Permisos" swept from off to on, each statement cut at `momento`: its "on" and
// "off" buttons, what the row reads of it and what that reads once on, and whether it asks
// first.
inline Desenlace::Barrido encenderPermiso(const QString &activar,
                                          const QString &desactivar,
                                          const Consulta &guardado,
                                          std::function<QStringList(Connection &)> leer,
                                          const QStringList &encendidoLeido,
                                          bool pregunta,
                                          ProxyCorte::Momento momento)
{
    return {.programa = Programa::Principal,
            .abrir = [](Prueba &p) -> Form * { return permisos(p); },
            .tocar = pregunta ? aceptarYPulsar(activar) : pulsar(activar),
            .momento = momento,
            .leer = std::move(leer),
            .cambio =
                [encendidoLeido](Estado e) {
                    e.otros = encendidoLeido;
                    return e;
                },
            .cifras = interruptor(activar, desactivar, verdadero(guardado)),
            .deNuevo = encender(activar, pregunta)};
}

} // namespace PantallasOpciones
