// One touch, one outcome on Principal's configuration: a new room and a new printer meet the
// loss at their save's confirmation (the driver: Desenlace.h). After the box the page shows what
// the database holds, and the user who follows it stores the room or the printer once.

#include "PaginasConfiguracion.h"

using namespace PaginasConfiguracion;

namespace {

// The user saves again only a room the page does not show stored.
void salonDeNuevo(Prueba &, Form &f)
{
    if (static_cast<frmopciones1024 &>(f).paginaSalones().modoCambios())
        clickControl(f, QStringLiteral("cmd_aceptarSalones"));
}

void terrazaDeNuevo(Prueba &, Form &f)
{
    const PaginaSalones &s = static_cast<frmopciones1024 &>(f).paginaSalones();
    if (s.modoCambios() && !visible(f, "frSeleccioneSalon"))
        clickControl(f, QStringLiteral("cmd_aceptarSalones"));
}

void cocinaDeNuevo(Prueba &p, Form &f)
{
    if (visible(f, "frUsosImpresora"))
        clickControl(f, QStringLiteral("cmd_AceptarImpresoras"));
    else if (visible(f, "cmd_eliminarImpresora") && visible(f, "fr_Impresoras")) {
        p.inst->dialogs().answers << true;
        clickControl(f, QStringLiteral("cmd_eliminarImpresora"));
    }
}

// The user saves again a printer the page does not show stored, then gives it its use.
void impresoraDeNuevo(Prueba &, Form &f)
{
    if (!visible(f, "frUsosImpresora"))
        clickControl(f, QStringLiteral("cmd_AceptarImp"));
    if (visible(f, "frUsosImpresora"))
        clickControl(f, QStringLiteral("cmd_AceptarImpresoras"));
}

void filas()
{
    using M = ProxyCorte::Momento;
    using Q = QueSePerdio;
    const QString commit = QStringLiteral("commit");
    // The confirmation cut before it reaches the server, once it has, once it was answered: the
    // box cannot tell, the page shows which. A statement of the save cut: nothing was saved.
    const struct
    {
        QString marca;
        M momento;
        const char *nombre;
        Q dicho;
        bool hecho;
    } cortes[] = {
        {commit, M::Antes, "confirmación antes", Q::QuizaLaUltimaAccion, false},
        {commit, M::Enviada, "confirmación enviada", Q::QuizaLaUltimaAccion, true},
        {commit, M::Respondida, "confirmación respondida", Q::QuizaLaUltimaAccion, true},
        {QStringLiteral("insert into"), M::Enviada, "alta enviada", Q::UltimaAccion, false},
    };
    for (const auto &c : cortes)
        QTest::newRow(qPrintable(QStringLiteral("nuevo salón: %1").arg(c.nombre)))
            << Caso{.programa = Programa::Principal,
                    .abrir = salonNuevo,
                    .marca = c.marca,
                    .momento = c.momento,
                    .tocar = [](Prueba &,
                                Form &f) { clickControl(f, QStringLiteral("cmd_aceptarSalones")); },
                    .confirma = false,
                    .dicho = c.dicho,
                    .leer = salones,
                    .cambio = c.hecho ? conSalon() : std::function<Estado(Estado)>(),
                    .cifras = cifrasSalon,
                    .deNuevo = salonDeNuevo,
                    .cambioUnaVez = conSalon()};
    for (const auto &c : cortes)
        if (c.marca != commit || c.momento != M::Enviada)
            QTest::newRow(qPrintable(QStringLiteral("nueva impresora: %1").arg(c.nombre)))
                << Caso{.programa = Programa::Principal,
                        .abrir = impresoraNueva,
                        .marca = c.marca,
                        .momento = c.momento,
                        .tocar = [](Prueba &,
                                    Form &f) { clickControl(f, QStringLiteral("cmd_AceptarImp")); },
                        .confirma = false,
                        .dicho = c.dicho,
                        .leer = impresoras,
                        .cambio = c.hecho ? conImpresora(false) : std::function<Estado(Estado)>(),
                        .cifras = cifrasImpresora,
                        .deNuevo = impresoraDeNuevo,
                        .cambioUnaVez = conImpresora(true)};

    // The other changes of the two pages, their confirmation's answer cut.
    const struct
    {
        const char *nombre;
        std::function<Form *(Prueba &)> abrir;
        std::function<void(Prueba &, Form &)> tocar;
        std::function<QStringList(Connection &)> leer;
        std::function<Estado(Estado)> cambio;
        std::function<void(Prueba &, Form &)> cifras;
        std::function<void(Prueba &, Form &)> deNuevo;
    } otros[] = {
        {"modificar salón",
         [](Prueba &p) { return salonExistente(p, false); },
         [](Prueba &, Form &f) { clickControl(f, QStringLiteral("cmd_aceptarSalones")); },
         salones,
         terraza(QStringLiteral("%1 Terraza Norte -1 4").arg(kTerraza)),
         cifrasTerraza,
         terrazaDeNuevo},
        {"eliminar salón",
         [](Prueba &p) { return salonExistente(p, true); },
         [](Prueba &, Form &f) { clickControl(f, QStringLiteral("cmd_aceptarSalones")); },
         salones,
         terraza(QStringLiteral("%1 Terraza 0 3").arg(kTerraza)),
         cifrasTerraza,
         terrazaDeNuevo},
        {"usos de la impresora",
         [](Prueba &p) { return impresoraExistente(p, false); },
         [](Prueba &, Form &f) { clickControl(f, QStringLiteral("cmd_AceptarImpresoras")); },
         impresoras,
         usosCocina({QStringLiteral("C"), QStringLiteral("T")}),
         cifrasUsos,
         cocinaDeNuevo},
        {"eliminar impresora",
         [](Prueba &p) { return impresoraExistente(p, true); },
         [](Prueba &p, Form &f) {
             p.inst->dialogs().answers << true;
             clickControl(f, QStringLiteral("cmd_eliminarImpresora"));
         },
         impresoras,
         sinCocina(),
         cifrasEliminada,
         cocinaDeNuevo},
    };
    for (const auto &o : otros)
        QTest::newRow(qPrintable(QStringLiteral("%1: confirmación respondida").arg(o.nombre)))
            << Caso{.programa = Programa::Principal,
                    .abrir = o.abrir,
                    .marca = commit,
                    .momento = M::Respondida,
                    .tocar = o.tocar,
                    .confirma = false,
                    .dicho = Q::QuizaLaUltimaAccion,
                    .leer = o.leer,
                    .cambio = o.cambio,
                    .cifras = o.cifras,
                    .deNuevo = o.deNuevo,
                    .cambioUnaVez = o.cambio};

    // A ticket printer's name checked, the save still to come: the check cut is a read not made,
    // told once, and the name step stays for its "Aceptar" again.
    QTest::newRow("nombre de impresora: comprobación enviada") << Caso{
        .programa = Programa::Principal,
        .abrir = [](Prueba &p) -> Form * {
            frmopciones1024 &f = impresoraEnNombre(p);
            return enPasoNombre(f) ? &f : nullptr;
        },
        .marca = QStringLiteral("from impresoras where nombre"),
        .momento = M::Enviada,
        .tocar = [](Prueba &, Form &f) { clickControl(f, QStringLiteral("cmd_AceptarNombre")); },
        .confirma = false,
        .dicho = Q::Lectura,
        .leer = impresoras,
        .cifras =
            [](Prueba &, Form &f) {
                QVERIFY(enPasoNombre(f));
                QVERIFY(!visible(f, "frTipoImpresora"));
            }};
}

} // namespace

int main(int argc, char **argv)
{
    return Desenlace::ejecutar(argc, argv, filas);
}
