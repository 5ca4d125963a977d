// Every statement of the forms of "Otras opciones" cut in turn (the driver: Desenlace.h): the
// opening and kitchen hours, and the cash drawer's opening sequence tried and stored. Whichever
// the loss meets, the box says what the database holds; told "not saved", the user finds the
// form as he left it and accepts it again; told "perhaps", he finds the form showing what is
// stored and fills it again only where it does not show his choice.

#include "PantallasOpciones.h"

#include "ComputerSettings.h"
#include "Platform.h"

#include <QAbstractButton>

using namespace Desenlace;
using namespace PantallasOpciones;

namespace {

// ---- Hours

const QString kDesde = QStringLiteral("09:30");
const QString kHasta = QStringLiteral("22:30");

QComboBox *hora(Form &f, const char *caja)
{
    return f.ctl<QComboBox>(QLatin1String(caja));
}

bool horarioAbierto(Form &f)
{
    return f.control(QStringLiteral("frHorario"))->isVisibleTo(&f);
}

QAbstractButton *aceptarHorario(Form &f)
{
    return f.ctl<QAbstractButton>(QStringLiteral("cmdHorario"), 0);
}

// The dialog's "Aceptar" as a finger touches it: shown and enabled.
void tocarAceptarHorario(Form &f)
{
    QAbstractButton *b = aceptarHorario(f);
    QVERIFY2(b->isVisible() && b->isEnabled(), "the hours' Aceptar is not there to be touched");
    b->click();
}

struct Horario
{
    const char *nombre;
    Horarios::Tipo tipo;
    QString boton;
};

QStringList horasGuardadas(Connection &c, Horarios::Tipo tipo)
{
    const auto r = Horarios::LeerHorario(c, kId1, tipo);
    return r ? QStringList{r->desde, r->hasta} : QStringList();
}

QStringList horasMostradas(Form &f)
{
    return {hora(f, "txtDesde")->currentText(), hora(f, "txtHasta")->currentText()};
}

// Closed, the hours were stored; open, its boxes show the stored hours, or (told that they were
// not saved) still the hours typed, with "Aceptar" to store them again.
std::function<void(Prueba &, Form &)> horasComoLaBase(Horarios::Tipo tipo)
{
    return [tipo](Prueba &p, Form &f) {
        const QStringList guardadas = horasGuardadas(p.leer(), tipo);
        const QStringList tecleadas{kDesde, kHasta};
        if (!horarioAbierto(f)) {
            QCOMPARE(guardadas, tecleadas);
            return;
        }
        QVERIFY2(aceptarHorario(f)->isVisible(), "the hours cannot be accepted again");
        if (dicho(p) == QueSePerdio::UltimaAccion && guardadas != tecleadas)
            QCOMPARE(horasMostradas(f), tecleadas);
        else
            QCOMPARE(horasMostradas(f), guardadas);
    };
}

// Told "not saved", he accepts the dialog as it stands; told "perhaps", he types the hours again
// and accepts only where the dialog does not show them. A closed dialog has stored them.
void horasOtraVez(Prueba &, Form &f, QueSePerdio dicho)
{
    if (!horarioAbierto(f))
        return;
    if (dicho != QueSePerdio::UltimaAccion) {
        if (horasMostradas(f) == QStringList{kDesde, kHasta})
            return;
        hora(f, "txtDesde")->setEditText(kDesde);
        hora(f, "txtHasta")->setEditText(kHasta);
    }
    tocarAceptarHorario(f);
}

// ---- The cash drawer

constexpr int kImpresora = 990;

QStringList impresora(Connection &c)
{
    const Recordset rs
        = c.query(QStringLiteral("select puerto, secuencia, tipoimpresora from impresoras where "
                                 "codigo = ?"),
                  {kImpresora});
    QStringList campos;
    for (const QVariant &v : rs.row(0))
        campos << v.toString();
    return campos;
}

// This terminal's one ticket printer, its drawer opened through the first parallel port with
// the parallel preset; no printer name, so the standard USB opening prints nothing. The first
// serial port leads nowhere.
bool impresoraTickets(Prueba &p)
{
    Connection &c = p.leer();
    c.execute(QStringLiteral("delete from terminalimpresora where tipoimpresora = ?"),
              {QStringLiteral("T")});
    c.execute(QStringLiteral("delete from impresoras where codigo = ?"), {kImpresora});
    c.execute(
        QStringLiteral("insert into impresoras (codigo, nombre, impresora, tipoimpresora, "
                       "terminal, puerto, secuencia, fuente) values (?, ?, ?, ?, ?, ?, ?, ?)"),
        {kImpresora,
         QStringLiteral("Tickets"),
         QString(),
         QStringLiteral("paralelo"),
         ProcesoHijo::kTerminal,
         QStringLiteral("LPT1:"),
         QStringLiteral("27|112|48"),
         QString()});
    c.execute(QStringLiteral("insert into terminalimpresora (impresora, terminal, tipoimpresora) "
                             "values (?, ?, ?)"),
              {kImpresora, ProcesoHijo::kTerminal, QStringLiteral("T")});
    return Platform::current().computerSettings().GuardarDato(QStringLiteral("COM1"),
                                                              QStringLiteral("/dev/null"));
}

// The drawer's frame opened, `opcion` chosen for its port.
std::function<Form *(Prueba &)> cajonCon(const QString &opcion)
{
    return [opcion](Prueba &p) -> Form * {
        if (!impresoraTickets(p))
            return nullptr;
        frmOtrasOpciones *f = otrasOpciones(p);
        if (!f)
            return nullptr;
        clickControl(*f, QStringLiteral("cmd_AperturaCajon"));
        if (!f->control(QStringLiteral("frAP"))->isVisibleTo(f))
            return nullptr;
        clickControl(*f, opcion);
        return f->ctl<QRadioButton>(opcion)->isChecked() ? f : nullptr;
    };
}

// The port chosen is the one stored; or (told that the sequence was not saved) still the one
// the user chose, ready to try and store it again.
std::function<void(Prueba &, Form &)> cajonComoLaBase(const QString &opcion, const QString &puerto)
{
    return [opcion, puerto](Prueba &p, Form &f) {
        QVERIFY2(f.control(QStringLiteral("frAP"))->isVisibleTo(&f), "the drawer's panel is gone");
        const bool guardado = impresora(p.leer()).value(0) == puerto;
        const bool elegido = f.ctl<QRadioButton>(opcion)->isChecked();
        if (guardado || dicho(p) == QueSePerdio::UltimaAccion)
            QVERIFY2(elegido, "the port stored, or the one to store again, is not chosen");
        else
            QVERIFY2(f.ctl<QRadioButton>(QStringLiteral("opt_LPT1"))->isChecked(),
                     "the port shown is not the one stored");
    };
}

// Told "not saved", he touches the row again; told "perhaps", he does only when the port shown
// is not the one he chose, choosing it first.
std::function<void(Prueba &, Form &, QueSePerdio)> cajonOtraVez(const QString &opcion,
                                                                const QString &boton)
{
    return [opcion, boton](Prueba &, Form &f, QueSePerdio dicho) {
        if (dicho != QueSePerdio::UltimaAccion) {
            if (f.ctl<QRadioButton>(opcion)->isChecked())
                return;
            tocarVisible(f, opcion);
        }
        tocarVisible(f, boton);
    };
}

std::function<Estado(Estado)> quedan(const QStringList &campos)
{
    return [campos](Estado e) {
        e.otros = campos;
        return e;
    };
}

void barridos()
{
    const Horario horarios[] = {
        {"horario de atención al público", Horarios::Apertura, QStringLiteral("Boton_SM6")},
        {"horario de cocina", Horarios::Cocina, QStringLiteral("Boton_SM5")},
    };
    for (const Horario &h : horarios)
        for (const auto &[momento, nombre] : kMomentos)
            QTest::newRow(
                qPrintable(QStringLiteral("%1, cada sentencia %2")
                               .arg(QString::fromUtf8(h.nombre), QString::fromUtf8(nombre))))
                << Barrido{.programa = Programa::Principal,
                           .abrir = [h](Prueba &p) -> Form * {
                               if (!Horarios::GuardarHorario(p.leer(),
                                                             kId1,
                                                             h.tipo,
                                                             QStringLiteral("10:00"),
                                                             QStringLiteral("23:00")))
                                   return nullptr;
                               frmOtrasOpciones *f = otrasOpciones(p);
                               if (!f)
                                   return nullptr;
                               clickControl(*f, h.boton);
                               hora(*f, "txtDesde")->setEditText(kDesde);
                               hora(*f, "txtHasta")->setEditText(kHasta);
                               return horarioAbierto(*f) ? f : nullptr;
                           },
                           .tocar = [](Prueba &, Form &f) { aceptarHorario(f)->click(); },
                           .momento = momento,
                           .leer
                           = [tipo = h.tipo](Connection &c) { return horasGuardadas(c, tipo); },
                           .cambio = quedan({kDesde, kHasta}),
                           .cifras = horasComoLaBase(h.tipo),
                           .deNuevo = horasOtraVez};

    // A row tried on the first serial port, and the standard USB opening: each sends its bytes
    // (to no device here) and stores the port, the sequence and the kind of connection.
    const struct
    {
        const char *nombre;
        QString opcion;
        QString boton;
        QStringList guardado;
    } cajones[] = {
        {"apertura del cajón por el puerto serie",
         QStringLiteral("opt_Com1"),
         QStringLiteral("cmdProbar"),
         {QStringLiteral("COM1:"), QStringLiteral("27|112|0|9|9"), QStringLiteral("serie")}},
        {"apertura estándar del cajón por USB",
         QStringLiteral("opt_USB"),
         QStringLiteral("cmdUsb"),
         {QStringLiteral("USB"), QString(), QStringLiteral("usb")}},
    };
    for (const auto &c : cajones)
        for (const auto &[momento, nombre] : kMomentos)
            QTest::newRow(
                qPrintable(QStringLiteral("%1, cada sentencia %2")
                               .arg(QString::fromUtf8(c.nombre), QString::fromUtf8(nombre))))
                << Barrido{.programa = Programa::Principal,
                           .abrir = cajonCon(c.opcion),
                           .tocar = pulsar(c.boton),
                           .momento = momento,
                           .leer = impresora,
                           .cambio = quedan(c.guardado),
                           .cifras = cajonComoLaBase(c.opcion, c.guardado.first()),
                           .deNuevo = cajonOtraVez(c.opcion, c.boton)};
}

} // namespace

int main(int argc, char **argv)
{
    return Desenlace::ejecutar(argc, argv, {}, barridos);
}
