/*
 * Reads a report definition from a JSON file into a ReportDefinition, filling defaults for absent
 * keys. It then rejects a definition that could not be used: one with no columns, a source or read
 * column that is not a plain identifier, or a column width that is not positive. That identifier
 * check is what lets ReportData put the source and field names straight into its statements, and
 * file() applies it to a report name before the name becomes a file path. Failures are
 * ReportErrors with a Spanish text naming the report.
 */
#include "ReportDefinition.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Names that reach a statement are plain identifiers, checked before they are used.
bool isIdentifier(const QString &name)
{
    // Anchored at both ends, so a name must be wholly letters, digits and underscores and not
    // start with a digit: "ventas_2" passes, while "2ventas", "a.b" and an empty text do not.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

Qt::Alignment alignment(const QString &text)
{
    if (text == QLatin1String("right"))
        return Qt::AlignRight;
    if (text == QLatin1String("center"))
        return Qt::AlignHCenter;
    // Any other text, including an absent key, aligns left.
    return Qt::AlignLeft;
}

QStringList texts(const QJsonValue &array)
{
    QStringList out;
    // A value that is not an array gives an empty list, and an element that is not a string gives
    // an empty text.
    for (const QJsonValue &v : array.toArray())
        out << v.toString();
    return out;
}

} // namespace

QString ReportDefinition::file(const QString &folder, const QString &name)
{
    // Checking the name first keeps a name with a path separator or a dot from choosing the file;
    // the error reads as a missing report.
    if (!isIdentifier(name))
        throw ReportError(QStringLiteral("No se encuentra el informe \"%1\".").arg(name));
    return QDir(folder).filePath(name + QStringLiteral(".json"));
}

ReportDefinition ReportDefinition::fromFile(const QString &file)
{
    // The file's name without its last suffix names the definition and appears in every message.
    const QString name = QFileInfo(file).completeBaseName();
    QFile f(file);
    // A missing file and an unreadable one get different messages.
    if (!f.exists())
        throw ReportError(
            QStringLiteral("No se encuentra el informe \"%1\" (%2).").arg(name, file));
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("No se puede leer el informe \"%1\" (%2): %3")
                              .arg(name, file, f.errorString()));
    return fromJson(f.readAll(), name);
}

ReportDefinition ReportDefinition::fromJson(const QByteArray &json, const QString &name)
{
    auto broken = [&](const QString &why) {
        return ReportError(QStringLiteral("El informe \"%1\" no es válido: %2").arg(name, why));
    };
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // Invalid JSON reports the parser's own text.
    if (error.error != QJsonParseError::NoError)
        throw broken(error.errorString());
    if (!doc.isObject())
        throw broken(QStringLiteral("no es un objeto"));
    const QJsonObject o = doc.object();

    ReportDefinition d;
    d.name = name;
    d.title = o.value(QLatin1String("title")).toString();
    d.subtitle = o.value(QLatin1String("subtitle")).toString();
    d.landscape = o.value(QLatin1String("orientation")).toString() == QLatin1String("landscape");
    // Absent keys keep the defaults: source "informes", a column width of 1 and group totals on;
    // other absent texts are empty and absent flags false.
    d.source = o.value(QLatin1String("source")).toString(QStringLiteral("informes"));
    const QJsonObject company = o.value(QLatin1String("company")).toObject();
    d.companyName = company.value(QLatin1String("name")).toString();
    d.companyAddress = company.value(QLatin1String("address")).toString();
    const QJsonObject range = o.value(QLatin1String("range")).toObject();
    d.rangeFrom = range.value(QLatin1String("from")).toString();
    d.rangeTo = range.value(QLatin1String("to")).toString();
    for (const QJsonValue &k : o.value(QLatin1String("sort")).toArray()) {
        const QJsonObject s = k.toObject();
        d.sort.append({s.value(QLatin1String("field")).toString(),
                       s.value(QLatin1String("date")).toBool(),
                       s.value(QLatin1String("descending")).toBool()});
    }
    if (o.contains(QLatin1String("group"))) {
        const QJsonObject g = o.value(QLatin1String("group")).toObject();
        Group group;
        group.field = g.value(QLatin1String("field")).toString();
        group.order = texts(g.value(QLatin1String("order")));
        group.totals = g.value(QLatin1String("totals")).toBool(true);
        group.untotalled = texts(g.value(QLatin1String("untotalled")));
        d.group = group;
    }
    for (const QJsonValue &c : o.value(QLatin1String("columns")).toArray()) {
        const QJsonObject col = c.toObject();
        d.columns.append({col.value(QLatin1String("field")).toString(),
                          col.value(QLatin1String("caption")).toString(),
                          col.value(QLatin1String("width")).toDouble(1),
                          alignment(col.value(QLatin1String("align")).toString()),
                          col.value(QLatin1String("format")).toString(),
                          col.value(QLatin1String("total")).toBool()});
    }
    d.grandTotal = o.value(QLatin1String("totals")).toBool();
    for (const QJsonValue &s : o.value(QLatin1String("summary")).toArray()) {
        const QJsonObject sum = s.toObject();
        d.summary.append({sum.value(QLatin1String("caption")).toString(),
                          sum.value(QLatin1String("field")).toString(),
                          sum.value(QLatin1String("format")).toString()});
    }

    // Validation runs after everything is read, so a definition is returned whole or not at all.
    if (d.columns.isEmpty())
        throw broken(QStringLiteral("no tiene columnas"));
    if (!isIdentifier(d.source))
        throw broken(QStringLiteral("origen \"%1\"").arg(d.source));
    // fields() lists every non-empty field the report reads, so this covers the company, range,
    // sort, group, column and summary fields alike.
    for (const QString &f : d.fields())
        if (!isIdentifier(f))
            throw broken(QStringLiteral("columna \"%1\"").arg(f));
    // Written as !(width > 0) so zero and negative widths fail.
    for (const Column &c : d.columns)
        if (!(c.width > 0))
            throw broken(QStringLiteral("ancho de \"%1\"").arg(c.field));
    return d;
}

QStringList ReportDefinition::fields() const
{
    QStringList out;
    auto add = [&](const QString &f) {
        // Empty names are skipped and names differing only in case are kept once, at their first
        // place: company, address, range, sort keys, group, columns, then summaries.
        if (!f.isEmpty() && !out.contains(f, Qt::CaseInsensitive))
            out << f;
    };
    add(companyName);
    add(companyAddress);
    add(rangeFrom);
    add(rangeTo);
    for (const SortKey &k : sort)
        add(k.field);
    if (group)
        add(group->field);
    for (const Column &c : columns)
        add(c.field);
    for (const Summary &s : summary)
        add(s.field);
    return out;
}

bool ReportDefinition::hasTotals() const
{
    // True as soon as one column has a total; false with none.
    for (const Column &c : columns)
        if (c.total)
            return true;
    return false;
}
