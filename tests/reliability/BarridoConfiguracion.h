#pragma once

// The saving touches of the configuration screen's rooms and printers pages, each swept: every
// statement it sends cut in turn (the driver: Desenlace.h). Each test program adds the rows of
// the touches and moments it runs (filasBarrido), so that none runs longer than its share.

#include "PaginasConfiguracion.h"

#include <QRegularExpression>

#include <initializer_list>

namespace PaginasConfiguracion {

// The rows of one touch, one for each moment the cut comes at.
inline void filasBarrido(const char *nombre,
                         Barrido barrido,
                         std::initializer_list<ProxyCorte::Momento> momentos)
{
    for (const ProxyCorte::Momento momento : momentos) {
        const char *cuando = momento == ProxyCorte::Momento::Antes     ? "antes"
                             : momento == ProxyCorte::Momento::Enviada ? "enviada"
                                                                       : "respondida";
        barrido.momento = momento;
        QTest::newRow(qPrintable(
            QStringLiteral("%1, cada sentencia %2").arg(QString::fromUtf8(nombre), cuando)))
            << barrido;
    }
}

inline std::function<void(Prueba &, Form &)> pulsar(const char *boton)
{
    return [boton = QString::fromUtf8(boton)](Prueba &, Form &f) { clickControl(f, boton); };
}

// ---- A new room, a new bar

inline const QString kBarraNueva = QStringLiteral("Barra Sur");

// "Barras", "Nueva Barra": the bar typed, ready for "Aceptar".
inline Form *barraNueva(Prueba &p)
{
    frmopciones1024 &f = configuracion(p);
    clickControl(f, QStringLiteral("cmd_barras"));
    clickControl(f, QStringLiteral("Command6"));
    caja(f, "txtNombreSalon")->setText(kBarraNueva);
    caja(f, "txtCapacidad")->setText(QStringLiteral("12"));
    return f.paginaSalones().modoCambios() && !f.paginaSalones().esSalon() ? &f : nullptr;
}

// The bar: listed as the database holds the bars; stored, shown from the database in browse
// mode; not stored, still typed, ready to be saved again.
inline void cifrasBarra(Prueba &p, Form &pantalla)
{
    auto &f = static_cast<frmopciones1024 &>(pantalla);
    const PaginaSalones &s = f.paginaSalones();
    listaComoLaBase(p, f);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(caja(f, "txtNombreSalon")->text(), kBarraNueva);
    QVERIFY(!visible(f, "txt_CapacidadMesas"));
    QVERIFY(!visible(f, "fr_ImgColor"));
    const QVariant codigo = p.leer().scalar(
        QStringLiteral("select max(codigo) from salones where nombre = ? and barra = -1"),
        {kBarraNueva});
    if (!codigo.isNull()) {
        QCOMPARE(caja(f, "txtCodigo")->text(), codigo.toString());
        QCOMPARE(caja(f, "txtCapacidad")->text(), QStringLiteral("12"));
        QVERIFY2(!s.modoCambios(), "the bar stored is still being typed");
        QVERIFY(visible(f, "cmd_modificar"));
    } else {
        QVERIFY2(s.modoCambios(), "the bar not stored cannot be saved again");
        QCOMPARE(s.operacionSalon(), PaginaSalones::Nuevo);
        QVERIFY(visible(f, "cmd_aceptarSalones"));
    }
}

// Told it was not saved, the user accepts again what is still typed. Told it may have been, he
// looks for it in the list and adds it only when it is not there: a copy would be a second room.
inline std::function<void(Prueba &, Form &, QueSePerdio)> altaOtraVez(const QString &nombre)
{
    return [nombre](Prueba &, Form &f, QueSePerdio dicho) {
        const PaginaSalones &s = static_cast<frmopciones1024 &>(f).paginaSalones();
        if (dicho == QueSePerdio::QuizaLaUltimaAccion)
            for (const DatosBotonPanel &b : s.botonesSalones())
                if (b.Caption == nombre)
                    return;
        tocarVisible(f, QStringLiteral("cmd_aceptarSalones"));
    };
}

inline Barrido barridoSalonNuevo()
{
    return {.programa = Programa::Principal,
            .abrir = salonNuevo,
            .tocar = pulsar("cmd_aceptarSalones"),
            .leer = salones,
            .cambio = conSalon(),
            .cifras = cifrasSalon,
            .deNuevo = altaOtraVez(kSalon)};
}

inline Barrido barridoBarraNueva()
{
    return {.programa = Programa::Principal,
            .abrir = barraNueva,
            .tocar = pulsar("cmd_aceptarSalones"),
            .leer = salones,
            .cambio = conSalon(kBarraNueva, 0),
            .cifras = cifrasBarra,
            .deNuevo = altaOtraVez(kBarraNueva)};
}

// ---- A room changed or deleted, the look of its tables

// Told it was not saved, the user accepts again what the page still holds; told it may have
// been, he does so only when the page still shows it being typed.
inline void aceptarOtraVez(Prueba &, Form &f, QueSePerdio dicho)
{
    if (dicho == QueSePerdio::UltimaAccion
        || static_cast<frmopciones1024 &>(f).paginaSalones().modoCambios())
        tocarVisible(f, QStringLiteral("cmd_aceptarSalones"));
}

// The rooms, and the tables of the room changed: "mesa code picture colour", by code.
inline QStringList conMesas(Connection &c)
{
    QStringList out = salones(c);
    const Recordset rs = c.query(
        QStringLiteral("select codigo, imagen, Color from mesas where salon = ? order by codigo"),
        {kTerraza});
    for (int i = 0; i < rs.RecordCount(); ++i)
        out << QStringLiteral("mesa %1 %2 %3")
                   .arg(rs.row(i).at(0).toString(),
                        rs.row(i).at(1).toString(),
                        rs.row(i).at(2).toString());
    return out;
}

// The room changed and saved, the chooser over its fields with the palette chosen.
inline Form *paletaElegida(Prueba &p)
{
    Form *f = salonExistente(p, false);
    if (!f)
        return nullptr;
    clickControl(*f, QStringLiteral("cmd_aceptarSalones"));
    if (!visible(*f, "fr_ImgColor"))
        return nullptr;
    f->ctl<QAbstractButton>(QStringLiteral("imgMesaTipo"), 11)->click();
    return visible(*f, "lblSeleccion") ? f : nullptr;
}

// Every table of the room takes the palette, entry by entry in the order of their codes.
inline Estado conPaleta(Estado e)
{
    int k = 0;
    for (QString &fila : e.otros)
        if (fila.startsWith(QLatin1String("mesa ")))
            fila = QStringLiteral("mesa %1  %2")
                       .arg(fila.section(QLatin1Char(' '), 1, 1),
                            PaginaSalones::coloresMesa().at(k++ % 10));
    return e;
}

// The room stays shown in browse mode; the look stored closes the chooser, a look not stored
// leaves it up with the choice on display, for its "Aceptar" again.
inline void cifrasAspecto(Prueba &p, Form &pantalla)
{
    auto &f = static_cast<frmopciones1024 &>(pantalla);
    const PaginaSalones &s = f.paginaSalones();
    QCOMPARE(caja(f, "txtCodigo")->text(), QString::number(kTerraza));
    QVERIFY(!s.modoCambios());
    const QStringList mesas
        = conMesas(p.leer()).filter(QRegularExpression(QStringLiteral("^mesa ")));
    QCOMPARE(s.totalMesas(), int(mesas.size()));
    Estado e;
    e.otros = mesas;
    const bool guardado = conPaleta(e).otros == mesas;
    QCOMPARE(visible(f, "fr_ImgColor"), !guardado);
    QCOMPARE(visible(f, "lblSeleccion"), !guardado);
    if (!guardado) {
        QCOMPARE(f.ctl<QLabel>(QStringLiteral("lblSeleccion"))->text(),
                 QStringLiteral("Ha selecionado: Color Aleatorio"));
        QVERIFY(visible(f, "cmd_AceptarTipoMesa"));
    }
}

inline void aspectoOtraVez(Prueba &, Form &f, QueSePerdio)
{
    if (visible(f, "fr_ImgColor"))
        tocarVisible(f, QStringLiteral("cmd_AceptarTipoMesa"));
}

inline Barrido barridoSalonCambiado()
{
    return {.programa = Programa::Principal,
            .abrir = [](Prueba &p) { return salonExistente(p, false); },
            .tocar = pulsar("cmd_aceptarSalones"),
            .leer = salones,
            .cambio = terraza(QStringLiteral("%1 Terraza Norte -1 4").arg(kTerraza)),
            .cifras = cifrasTerraza,
            .deNuevo = aceptarOtraVez};
}

inline Barrido barridoSalonEliminado()
{
    return {.programa = Programa::Principal,
            .abrir = [](Prueba &p) { return salonExistente(p, true); },
            .tocar = pulsar("cmd_aceptarSalones"),
            .leer = salones,
            .cambio = terraza(QStringLiteral("%1 Terraza 0 3").arg(kTerraza)),
            .cifras = cifrasTerraza,
            .deNuevo = aceptarOtraVez};
}

inline Barrido barridoAspectoMesas()
{
    return {.programa = Programa::Principal,
            .abrir = paletaElegida,
            .tocar = pulsar("cmd_AceptarTipoMesa"),
            .leer = conMesas,
            .cambio = conPaleta,
            .cifras = cifrasAspecto,
            .deNuevo = aspectoOtraVez};
}

// ---- A room deleted whose till opened a sale meanwhile: "Aceptar" asks to delete the sales too

// Two open sales of the room, one line each, by the "numero" of their headers.
constexpr qlonglong kVentas[] = {99001, 99002};

inline Form *eliminadoConVentas(Prueba &p)
{
    Form *f = salonExistente(p, true);
    for (const qlonglong numero : kVentas) {
        p.leer().execute(QStringLiteral("insert into cabecera_factura_temp (Numero, Zona_Venta) "
                                        "values (?, ?)"),
                         {numero, kTerraza});
        p.leer().execute(QStringLiteral("insert into detalle_factura_temp (codigo, Num_Factura) "
                                        "values (?, ?)"),
                         {numero, numero});
    }
    return f;
}

// The rooms, and the room's open sales: "ventas headers lines".
inline QStringList conVentas(Connection &c)
{
    return salones(c)
           << QStringLiteral("ventas %1 %2")
                  .arg(c.scalar(QStringLiteral("select count(*) from cabecera_factura_temp "
                                               "where zona_venta = ?"),
                                {kTerraza})
                           .toInt())
                  .arg(c.scalar(QStringLiteral("select count(*) from detalle_factura_temp "
                                               "where num_factura in (?, ?)"),
                                {kVentas[0], kVentas[1]})
                           .toInt());
}

// The room deleted with its sales.
inline Estado eliminadoSinVentas(Estado e)
{
    e = terraza(QStringLiteral("%1 Terraza 0 3").arg(kTerraza))(e);
    e.otros.last() = QStringLiteral("ventas 0 0");
    return e;
}

// "Aceptar", the sales' question answered "Aceptar" whenever it comes.
inline void aceptarBorrandoVentas(Prueba &p, Form &f)
{
    p.inst->dialogs().answers << true;
    clickControl(f, QStringLiteral("cmd_aceptarSalones"));
}

inline void ventasOtraVez(Prueba &p, Form &f, QueSePerdio dicho)
{
    p.inst->dialogs().answers << true;
    aceptarOtraVez(p, f, dicho);
}

inline Barrido barridoEliminadoConVentas()
{
    return {.programa = Programa::Principal,
            .abrir = eliminadoConVentas,
            .tocar = aceptarBorrandoVentas,
            .leer = conVentas,
            .cambio = eliminadoSinVentas,
            .cifras = cifrasTerraza,
            .deNuevo = ventasOtraVez};
}

// ---- Printers: a new one, one changed, its uses, its deletion

inline const QString kNombreCambiado = QStringLiteral("Cocina Norte");

// Whether "Impresoras Utilizadas" shows a line `que` picks.
inline bool listada(Form &f, const std::function<bool(QListWidgetItem *)> &que)
{
    auto *lista = f.ctl<QListWidget>(QStringLiteral("lb_ImpresorasUtilizadas"));
    for (int i = 0; i < lista->count(); ++i)
        if (que(lista->item(i)))
            return true;
    return false;
}

// Told it was not saved, the user accepts again the printer the wizard still holds (a report
// printer's name, when its step is still up). Told it may have been, he looks for it among the
// printers used here and adds it only when it is not there.
inline std::function<void(Prueba &, Form &, QueSePerdio)> nuevaOtraVez(const QString &nombre)
{
    return [nombre](Prueba &, Form &f, QueSePerdio dicho) {
        if (dicho == QueSePerdio::QuizaLaUltimaAccion && listada(f, [&](QListWidgetItem *i) {
                return i->text().startsWith(nombre + QStringLiteral(" = "));
            }))
            return;
        tocarVisible(f,
                     visible(f, "cmd_AceptarNombre") ? QStringLiteral("cmd_AceptarNombre")
                                                     : QStringLiteral("cmd_AceptarImp"));
    };
}

// "Impresoras", a report printer: its name typed; accepting it saves the printer, which has no
// connection step.
inline const QString kListados = QStringLiteral("Listados");
inline const QString kLaser = QStringLiteral("Laser_Oficina");

inline Form *listadosNombrada(Prueba &p)
{
    p.inst->platform().setPrinters(
        std::make_shared<FixedPrinters>(QStringList{kDispositivo, kLaser}));
    frmopciones1024 &f = configuracion(p);
    clickControl(f, QStringLiteral("cmd_impresoras"));
    clickControl(f, QStringLiteral("cmdImpListados"));
    doubleClickItem(f.ctl<QListWidget>(QStringLiteral("lb_Impresoras")), 1);
    caja(f, "txt_nombreImp")->setText(kListados);
    return visible(f, "txt_nombreImp") && visible(f, "cmd_AceptarNombre") ? &f : nullptr;
}

// A printer changed: its name, through the wizard to its connection step.
inline Form *cocinaRenombrada(Prueba &p)
{
    frmopciones1024 *f = cocinaElegida(p);
    if (!f)
        return nullptr;
    clickControl(*f, QStringLiteral("Command1"));
    caja(*f, "txt_nombreImp")->setText(kNombreCambiado);
    clickControl(*f, QStringLiteral("cmd_AceptarNombre"));
    return visible(*f, "frTipoImpresora") && visible(*f, "cmd_AceptarImp") ? f : nullptr;
}

inline Estado conNombreCambiado(Estado e)
{
    for (QString &fila : e.otros)
        if (fila.startsWith(QStringLiteral("%1 ").arg(kCocina)))
            fila = QStringLiteral("%1 %2 %3 %4")
                       .arg(kCocina)
                       .arg(kNombreCambiado, kDispositivo, kTerminal);
    return e;
}

// The list as the database holds it; the change stored goes on to the printer's uses, one not
// stored keeps the wizard at its connection step on the printer chosen, ready for "Aceptar".
inline void cifrasCambiada(Prueba &p, Form &f)
{
    QVERIFY(listaImpresorasComoLaBase(p, f));
    const bool cambiada
        = p.leer()
              .scalar(QStringLiteral("select nombre from impresoras where codigo = ?"), {kCocina})
              .toString()
          == kNombreCambiado;
    QCOMPARE(visible(f, "frUsosImpresora"), cambiada);
    if (cambiada) {
        QCOMPARE(f.ctl<QLabel>(QStringLiteral("lblcod"))->text(), QString::number(kCocina));
        QVERIFY(f.ctl<QCheckBox>(QStringLiteral("chTickets"))->isChecked());
        QVERIFY(!visible(f, "frTipoImpresora"));
        return;
    }
    QVERIFY2(visible(f, "frTipoImpresora") && visible(f, "cmd_AceptarImp"),
             "the change not stored cannot be saved again");
    QCOMPARE(caja(f, "txt_nombreImp")->text(), kNombreCambiado);
    const QListWidgetItem *elegida
        = f.ctl<QListWidget>(QStringLiteral("lb_ImpresorasUtilizadas"))->currentItem();
    QVERIFY2(elegida && elegida->isSelected()
                 && elegida->data(Qt::UserRole).toLongLong() == kCocina,
             "the printer changed is no longer the one chosen");
}

// The wizard still at its connection step is accepted again; the uses offered mean it was kept.
inline void cambiadaOtraVez(Prueba &, Form &f, QueSePerdio dicho)
{
    if (dicho == QueSePerdio::UltimaAccion || !visible(f, "frUsosImpresora"))
        tocarVisible(f, QStringLiteral("cmd_AceptarImp"));
}

inline void usosOtraVez(Prueba &, Form &f, QueSePerdio dicho)
{
    if (dicho == QueSePerdio::UltimaAccion || visible(f, "frUsosImpresora"))
        tocarVisible(f, QStringLiteral("cmd_AceptarImpresoras"));
}

inline void eliminar(Prueba &p, Form &f)
{
    p.inst->dialogs().answers << true;
    clickControl(f, QStringLiteral("cmd_eliminarImpresora"));
}

// Told it may have been deleted, the user deletes it again only when it is still listed.
inline void eliminadaOtraVez(Prueba &p, Form &f, QueSePerdio dicho)
{
    if (dicho == QueSePerdio::QuizaLaUltimaAccion && !listada(f, [](QListWidgetItem *i) {
            return i->data(Qt::UserRole).toLongLong() == kCocina;
        }))
        return;
    p.inst->dialogs().answers << true;
    tocarVisible(f, QStringLiteral("cmd_eliminarImpresora"));
}

inline Barrido barridoImpresora(std::function<Form *(Prueba &)> abrir,
                                std::function<void(Prueba &, Form &)> tocar,
                                std::function<Estado(Estado)> cambio,
                                std::function<void(Prueba &, Form &)> cifras,
                                std::function<void(Prueba &, Form &, QueSePerdio)> deNuevo)
{
    return {.programa = Programa::Principal,
            .abrir = std::move(abrir),
            .tocar = std::move(tocar),
            .leer = impresoras,
            .cambio = std::move(cambio),
            .cifras = std::move(cifras),
            .deNuevo = std::move(deNuevo)};
}

inline Barrido barridoImpresoraNueva()
{
    return barridoImpresora(impresoraNueva,
                            pulsar("cmd_AceptarImp"),
                            conImpresora(false),
                            cifrasImpresora,
                            nuevaOtraVez(kImpresora));
}

inline Barrido barridoListadosNueva()
{
    return barridoImpresora(
        listadosNombrada,
        pulsar("cmd_AceptarNombre"),
        conImpresora(false, kListados, kLaser),
        [](Prueba &p, Form &f) { cifrasImpresoraNueva(p, f, kListados, "chListados"); },
        nuevaOtraVez(kListados));
}

inline Barrido barridoImpresoraCambiada()
{
    return barridoImpresora(cocinaRenombrada,
                            pulsar("cmd_AceptarImp"),
                            conNombreCambiado,
                            cifrasCambiada,
                            cambiadaOtraVez);
}

inline Barrido barridoUsosImpresora()
{
    return barridoImpresora([](Prueba &p) { return impresoraExistente(p, false); },
                            pulsar("cmd_AceptarImpresoras"),
                            usosCocina({QStringLiteral("C"), QStringLiteral("T")}),
                            cifrasUsos,
                            usosOtraVez);
}

inline Barrido barridoImpresoraEliminada()
{
    return barridoImpresora([](Prueba &p) { return impresoraExistente(p, true); },
                            eliminar,
                            sinCocina(),
                            cifrasEliminada,
                            eliminadaOtraVez);
}

} // namespace PaginasConfiguracion
