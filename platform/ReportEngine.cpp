#include "ReportEngine.h"

#include "Connection.h"
#include "DbError.h"
#include "Fonts.h"
#include "PdfFile.h"
#include "Platform.h"
#include "Printers.h"
#include "Recordset.h"

#include <QAction>
#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QToolBar>

#include <algorithm>
#include <cmath>

namespace {

// The reports' face, installed with the suite like the screens' (Fonts).
const QString ReportFamily = Fonts::installed(QStringLiteral("DejaVu Sans"));

QPageLayout pageLayout(const ReportDefinition &def)
{
    return QPageLayout(QPageSize(QPageSize::A4),
                       def.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(12, 12, 12, 12),
                       QPageLayout::Millimeter);
}

bool isIdentifier(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

Qt::Alignment alignment(const QString &text)
{
    if (text == QLatin1String("right"))
        return Qt::AlignRight;
    if (text == QLatin1String("center"))
        return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

// A stored day, whatever form the engine gives it back in.
std::optional<QDate> toDay(const QVariant &v, const Formats &formats)
{
    if (v.isNull())
        return std::nullopt;
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QString text = v.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QDateTime iso = QDateTime::fromString(text, Qt::ISODate);
    if (iso.isValid())
        return iso.date();
    const QDate isoDay = QDate::fromString(text.left(10), Qt::ISODate);
    if (isoDay.isValid())
        return isoDay;
    if (const auto d = formats.toDate(text))
        return d->date();
    return std::nullopt;
}

} // namespace

// --- definition ------------------------------------------------------------------------------

ReportDefinition ReportDefinition::fromFile(const QString &file)
{
    const QString name = QFileInfo(file).completeBaseName();
    QFile f(file);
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
        for (const QJsonValue &v : g.value(QLatin1String("order")).toArray())
            group.order << v.toString();
        group.totals = g.value(QLatin1String("totals")).toBool(true);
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

    if (d.columns.isEmpty())
        throw broken(QStringLiteral("no tiene columnas"));
    if (!isIdentifier(d.source))
        throw broken(QStringLiteral("origen \"%1\"").arg(d.source));
    for (const QString &f : d.fields())
        if (!isIdentifier(f))
            throw broken(QStringLiteral("columna \"%1\"").arg(f));
    for (const Column &c : d.columns)
        if (!(c.width > 0))
            throw broken(QStringLiteral("ancho de \"%1\"").arg(c.field));
    return d;
}

QStringList ReportDefinition::fields() const
{
    QStringList out;
    auto add = [&](const QString &f) {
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

// --- report ----------------------------------------------------------------------------------

struct Report::Band
{
    enum Kind { GroupHeader, Detail, GroupTotal, GrandTotal, Summary, NoRows };
    Kind kind = Detail;
    int row = -1;
    QString text;
    QVector<double> totals; // per column; only `total` columns are printed
    int summary = -1;
};

Report::Report(ReportDefinition definition, QStringList fields, QVector<QVector<QVariant>> rows)
    : m_def(std::move(definition))
    , m_fields(std::move(fields))
    , m_rows(std::move(rows))
    , m_formats(Platform::current().formats())
{
    for (const auto &c : m_def.columns)
        m_columnIndex << FieldValue::indexOf(m_fields, c.field);
}

QVariant Report::value(int row, const QString &field) const
{
    return value(row, FieldValue::indexOf(m_fields, field));
}

QVariant Report::value(int row, int index) const
{
    if (index < 0 || row < 0 || row >= m_rows.size())
        return {};
    return m_rows.at(row).value(index);
}

double Report::number(int row, const QString &field) const
{
    return FieldValue::number(value(row, field), 0);
}

QString Report::formatNumber(double v, const QString &format) const
{
    return format.isEmpty() ? m_formats.text(v) : m_formats.number(v, format);
}

QString Report::cellText(int row, const ReportDefinition::Column &column) const
{
    return cellText(value(row, column.field), column);
}

QString Report::cellText(const QVariant &v, const ReportDefinition::Column &column) const
{
    if (v.isNull())
        return {};
    const int type = v.metaType().id();
    if (type == QMetaType::QDate || type == QMetaType::QDateTime) {
        const auto day = toDay(v, m_formats);
        return day ? m_formats.date(
                   *day, column.format.isEmpty() ? QStringLiteral("dd/mm/yyyy") : column.format)
                   : QString();
    }
    if (type == QMetaType::QString || type == QMetaType::QByteArray)
        return v.toString();
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? formatNumber(d, column.format) : v.toString();
}

QList<Report::Band> Report::bands() const
{
    // Sort keys are read once a row rather than at every comparison.
    struct Key
    {
        std::optional<QDate> day;
        bool numeric = false; // a number that is not text
        double number = 0;
        std::optional<QCollatorSortKey> text;
    };
    // Texts compare as the locale sorts them; each is turned into its sort key once.
    const QCollator collator{QLocale()};
    QHash<QString, std::optional<QDate>> days;
    const int groupIndex = m_def.group ? FieldValue::indexOf(m_fields, m_def.group->field) : -1;
    QVector<int> sortIndex;
    for (const ReportDefinition::SortKey &k : m_def.sort)
        sortIndex << FieldValue::indexOf(m_fields, k.field);
    const int nrow = int(m_rows.size());
    const int nkey = int(m_def.sort.size());
    QVector<QString> groupText(nrow);
    std::vector<std::optional<QCollatorSortKey>> groupKey(nrow);
    QVector<int> groupRank(nrow, 0);
    QVector<Key> keys(qsizetype(nrow) * nkey);
    for (int row = 0; row < nrow; ++row) {
        if (m_def.group) {
            groupText[row] = FieldValue::text(value(row, groupIndex));
            groupKey[row] = collator.sortKey(groupText.at(row));
            const int i = m_def.group->order.indexOf(groupText.at(row));
            groupRank[row] = i < 0 ? int(m_def.group->order.size()) : i;
        }
        for (int k = 0; k < nkey; ++k) {
            Key &key = keys[row * nkey + k];
            const QVariant v = value(row, sortIndex.at(k));
            if (m_def.sort.at(k).date) {
                // Rows share few days: each text is read as a date once.
                if (v.metaType().id() == QMetaType::QString) {
                    const QString t = v.toString();
                    auto it = days.constFind(t);
                    if (it == days.cend())
                        it = days.insert(t, toDay(v, m_formats));
                    key.day = *it;
                } else {
                    key.day = toDay(v, m_formats);
                }
            } else {
                // Text is never a number here: it is not asked to read as one.
                if (v.metaType().id() != QMetaType::QString) {
                    bool ok = false;
                    key.number = v.toDouble(&ok);
                    key.numeric = ok;
                }
                key.text = collator.sortKey(FieldValue::text(v));
            }
        }
    }

    QVector<int> order(nrow);
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (m_def.group) {
            const int ra = groupRank.at(a), rb = groupRank.at(b);
            if (ra != rb)
                return ra < rb;
            const int c = groupKey[a]->compare(*groupKey[b]);
            if (c != 0)
                return c < 0;
        }
        for (int k = 0; k < nkey; ++k) {
            const Key &ka = keys.at(a * nkey + k), &kb = keys.at(b * nkey + k);
            int c = 0;
            if (m_def.sort.at(k).date) {
                const auto &da = ka.day, &db = kb.day;
                c = da == db ? 0 : (!da ? -1 : (!db ? 1 : (*da < *db ? -1 : 1)));
            } else {
                if (ka.numeric && kb.numeric)
                    c = ka.number == kb.number ? 0 : (ka.number < kb.number ? -1 : 1);
                else
                    c = ka.text->compare(*kb.text);
            }
            if (c != 0)
                return m_def.sort.at(k).descending ? c > 0 : c < 0;
        }
        return false;
    });

    const int ncol = int(m_def.columns.size());
    auto add = [&](QVector<double> &sum, int row) {
        for (int c = 0; c < ncol; ++c)
            if (m_def.columns.at(c).total)
                sum[c] += FieldValue::number(value(row, m_columnIndex.at(c)), 0);
    };
    QList<Band> out;
    QVector<double> grand(ncol, 0), groupSum(ncol, 0);
    QString current;
    bool inGroup = false;
    for (int row : order) {
        if (m_def.group) {
            const QString &g = groupText.at(row);
            if (!inGroup || g != current) {
                if (inGroup && m_def.group->totals)
                    out.append(Band{Band::GroupTotal, -1, current, groupSum});
                current = g;
                inGroup = true;
                groupSum.fill(0);
                out.append(Band{Band::GroupHeader, -1, g});
            }
        }
        out.append(Band{Band::Detail, row});
        add(groupSum, row);
        add(grand, row);
    }
    if (inGroup && m_def.group->totals)
        out.append(Band{Band::GroupTotal, -1, current, groupSum});
    if (m_rows.isEmpty())
        out.append(Band{Band::NoRows});
    if (m_def.grandTotal && !m_rows.isEmpty())
        out.append(Band{Band::GrandTotal, -1, {}, grand});
    if (!m_rows.isEmpty())
        for (int s = 0; s < m_def.summary.size(); ++s)
            out.append(Band{Band::Summary, -1, {}, {}, s});
    return out;
}

void Report::setUp(QPagedPaintDevice &device) const
{
    device.setPageLayout(pageLayout(m_def));
}

// What a report is laid out on: a printer or the preview through QPainter, or a PDF file
// written directly. Units are the canvas's own; faces are fonts at a size.
class ReportCanvas
{
public:
    virtual ~ReportCanvas() = default;
    virtual double unitsPerMm() const = 0;
    virtual QSizeF area() const = 0;
    virtual int face(double points, bool bold) = 0;
    virtual double height(int face) const = 0;
    virtual double ascent(int face) const = 0;
    virtual double advance(int face, const QString &text) = 0;
    virtual void text(int face, QPointF baseline, const QString &text) = 0;
    virtual void fill(const QRectF &rect, const QColor &color) = 0;
    virtual void line(QPointF from, QPointF to, const QColor &color, double width) = 0;
    virtual void newPage() = 0;
};

namespace {

class PainterCanvas : public ReportCanvas
{
public:
    PainterCanvas(QPainter &painter, QPagedPaintDevice &device)
        : m_p(painter)
        , m_device(device)
        , m_area(device.pageLayout().paintRectPixels(device.logicalDpiX()).size())
    {}
    double unitsPerMm() const override { return m_device.logicalDpiY() / 25.4; }
    QSizeF area() const override { return m_area; }
    int face(double points, bool bold) override
    {
        QFont f(ReportFamily);
        f.setPointSizeF(points);
        f.setBold(bold);
        m_faces.push_back(Face{f, QFontMetricsF(f, &m_device), {}});
        return int(m_faces.size()) - 1;
    }
    double height(int face) const override { return m_faces.at(face).metrics.height(); }
    double ascent(int face) const override { return m_faces.at(face).metrics.ascent(); }
    double advance(int face, const QString &text) override
    {
        Face &f = m_faces.at(face);
        auto it = f.widths.constFind(text);
        if (it == f.widths.cend())
            it = f.widths.insert(text, f.metrics.horizontalAdvance(text));
        return *it;
    }
    void text(int face, QPointF baseline, const QString &text) override
    {
        if (m_font != face) {
            m_p.setFont(m_faces.at(face).font);
            m_font = face;
        }
        if (m_p.pen() != m_black)
            m_p.setPen(m_black);
        m_p.drawText(baseline, text);
    }
    void fill(const QRectF &rect, const QColor &color) override { m_p.fillRect(rect, color); }
    void line(QPointF from, QPointF to, const QColor &color, double width) override
    {
        const QPen pen(color, width);
        if (m_p.pen() != pen)
            m_p.setPen(pen);
        m_p.drawLine(from, to);
    }
    void newPage() override { m_device.newPage(); }

private:
    struct Face
    {
        QFont font;
        QFontMetricsF metrics;
        QHash<QString, double> widths;
    };
    QPainter &m_p;
    QPagedPaintDevice &m_device;
    QSizeF m_area;
    std::vector<Face> m_faces;
    int m_font = -1;
    const QPen m_black{Qt::black};
};

// Points; the page's margins are added here.
class PdfCanvas : public ReportCanvas
{
public:
    PdfCanvas(PdfFile &pdf, const QPageLayout &layout)
        : m_pdf(pdf)
        , m_origin(layout.paintRect(QPageLayout::Point).topLeft())
        , m_area(layout.paintRect(QPageLayout::Point).size())
    {}
    double unitsPerMm() const override { return 72 / 25.4; }
    QSizeF area() const override { return m_area; }
    int face(double points, bool bold) override
    {
        QFont f(ReportFamily);
        f.setBold(bold);
        const int font = m_pdf.addFont(f);
        if (font < 0)
            throw ReportError(QStringLiteral("No se puede incluir la letra en el PDF."));
        const double ascent = m_pdf.ascent(font, points);
        m_faces.push_back(Face{font, points, ascent, ascent + m_pdf.descent(font, points)});
        return int(m_faces.size()) - 1;
    }
    double height(int face) const override { return m_faces.at(face).height; }
    double ascent(int face) const override { return m_faces.at(face).ascent; }
    double advance(int face, const QString &text) override
    {
        return m_pdf.advance(m_faces.at(face).font, m_faces.at(face).size, text);
    }
    void text(int face, QPointF baseline, const QString &text) override
    {
        m_pdf.text(m_faces.at(face).font, m_faces.at(face).size, baseline + m_origin, text);
    }
    void fill(const QRectF &rect, const QColor &color) override
    {
        m_pdf.fill(rect.translated(m_origin), color);
    }
    void line(QPointF from, QPointF to, const QColor &color, double width) override
    {
        m_pdf.line(from + m_origin, to + m_origin, color, width);
    }
    void newPage() override { m_pdf.newPage(); }

private:
    struct Face
    {
        int font;
        double size;
        double ascent;
        double height;
    };
    PdfFile &m_pdf;
    QPointF m_origin;
    QSizeF m_area;
    std::vector<Face> m_faces;
};

} // namespace

int Report::render(QPagedPaintDevice &device) const
{
    QPainter p;
    if (!p.begin(&device))
        return 0;
    PainterCanvas canvas(p, device);
    const int pages = paint(canvas);
    p.end();
    return pages;
}

int Report::render(PdfFile &pdf) const
{
    PdfCanvas canvas(pdf, pageLayout(m_def));
    pdf.newPage();
    return paint(canvas);
}

int Report::paint(ReportCanvas &canvas) const
{
    const QSizeF area = canvas.area();
    const double width = area.width();
    const double height = area.height();
    const double mm = canvas.unitsPerMm();

    const int fCompany = canvas.face(11, true), fAddress = canvas.face(8.5, false),
              fTitle = canvas.face(14, true), fSub = canvas.face(9, false),
              fHead = canvas.face(8.5, true), fBody = canvas.face(8.5, false),
              fBold = canvas.face(8.5, true), fFoot = canvas.face(7.5, false);
    auto lineHeight = [&](int f) { return canvas.height(f); };
    const double lh = lineHeight(fBody) * 1.3;
    const double pad = 1.2 * mm;

    // Column places across the page, from the relative widths.
    double weights = 0;
    for (const auto &c : m_def.columns)
        weights += c.width;
    QVector<double> x, w;
    double at = 0;
    for (const auto &c : m_def.columns) {
        x << at;
        w << width * c.width / weights;
        at += w.last();
    }

    const QString company = FieldValue::text(value(0, m_def.companyName));
    const QString address = FieldValue::text(value(0, m_def.companyAddress));
    QString rangeText;
    if (!m_def.rangeFrom.isEmpty()) {
        const auto from = toDay(value(0, m_def.rangeFrom), m_formats);
        const auto to = toDay(value(0, m_def.rangeTo), m_formats);
        if (from && to)
            rangeText = QStringLiteral("Desde %1 hasta %2")
                            .arg(Formats::shortDate(*from), Formats::shortDate(*to));
    }

    // Heading height, the same on every page.
    double headHeight
        = lineHeight(fCompany) + lineHeight(fAddress) + 2 * mm + lineHeight(fTitle) * 1.2;
    if (!m_def.subtitle.isEmpty())
        headHeight += lineHeight(fSub);
    if (!rangeText.isEmpty())
        headHeight += lineHeight(fSub);
    headHeight += 2 * mm + lh + 1 * mm; // column headings and their rule
    const double footHeight = lineHeight(fFoot) + 3 * mm;
    const double bodyBottom = height - footHeight;

    auto bandHeight = [&](const Band &b) {
        switch (b.kind) {
        case Band::GroupHeader:
            return lh * 1.5;
        case Band::GroupTotal:
            return lh * 1.5;
        case Band::GrandTotal:
            return lh * 1.7;
        case Band::Summary:
            return lh * 1.2;
        case Band::NoRows:
            return lh * 2;
        case Band::Detail:
            break;
        }
        return lh;
    };

    // Pagination: each page holds (band, top) pairs; a group heading never ends a page.
    struct Placed
    {
        int band;
        double top;
        bool continued;
    };
    const QList<Band> all = bands();
    QList<QList<Placed>> pages{{}};
    double y = headHeight;
    int openGroup = -1;
    for (int i = 0; i < all.size(); ++i) {
        const Band &b = all.at(i);
        double need = bandHeight(b);
        if (b.kind == Band::GroupHeader)
            need += lh;
        if (y + need > bodyBottom && !pages.last().isEmpty()) {
            pages.append(QList<Placed>());
            y = headHeight;
            if (openGroup >= 0 && (b.kind == Band::Detail || b.kind == Band::GroupTotal)) {
                pages.last().append(Placed{openGroup, y, true});
                y += bandHeight(all.at(openGroup));
            }
        }
        if (b.kind == Band::GroupHeader)
            openGroup = i;
        else if (b.kind == Band::GroupTotal)
            openGroup = -1;
        pages.last().append(Placed{i, y, false});
        y += bandHeight(b);
    }

    // Elided at the end when too wide (`span` is the whole text's); figures are never cut: a
    // long one reaches into the space to its left.
    auto elided = [&](int f, const QString &s, double room, double &span) {
        if (span <= room)
            return s;
        const QString dots(QChar(0x2026));
        int lo = 0, hi = int(s.size());
        while (lo < hi) {
            const int mid = (lo + hi + 1) / 2;
            if (canvas.advance(f, s.left(mid) + dots) <= room)
                lo = mid;
            else
                hi = mid - 1;
        }
        const QString shown = lo == 0 ? QString() : s.left(lo) + dots;
        span = canvas.advance(f, shown);
        return shown;
    };
    auto textLine = [&](const QRectF &r, const QString &one, Qt::Alignment a, int f, double top) {
        double span = canvas.advance(f, one);
        const QString shown = a & Qt::AlignRight ? one : elided(f, one, r.width(), span);
        double left = r.left();
        if (a & Qt::AlignRight)
            left = r.right() - span;
        else if (a & Qt::AlignHCenter)
            left = r.left() + (r.width() - span) / 2;
        if (!shown.isEmpty())
            canvas.text(f, QPointF(left, top + canvas.ascent(f)), shown);
    };
    auto text = [&](const QRectF &r, const QString &s, Qt::Alignment a, int f) {
        if (s.isEmpty())
            return;
        // Nearly every cell is one line.
        if (!s.contains(QLatin1Char('\n')) && !s.contains(QChar::LineSeparator)) {
            textLine(r, s, a, f, r.top() + (r.height() - lineHeight(f)) / 2);
            return;
        }
        QString flat = s;
        flat.replace(QChar::LineSeparator, QLatin1Char('\n'));
        const QStringList lines = flat.split(QLatin1Char('\n'));
        double top = r.top() + (r.height() - lines.size() * lineHeight(f)) / 2;
        for (const QString &one : lines) {
            textLine(r, one, a, f, top);
            top += lineHeight(f);
        }
    };
    // Listings repeat their figures (quantities, prices): each is formatted once per column.
    QVector<QHash<double, QString>> figures(m_def.columns.size());
    // And their days, which a date column shows without the time.
    QVector<QHash<qint64, QString>> days(m_def.columns.size());
    auto detailText = [&](int row, int c) {
        const QVariant v = value(row, m_columnIndex.at(c));
        const int type = v.metaType().id();
        if (type == QMetaType::QDateTime) {
            const qint64 day = v.toDateTime().date().toJulianDay();
            QHash<qint64, QString> &memo = days[c];
            auto it = memo.constFind(day);
            if (it == memo.cend())
                it = memo.insert(day, cellText(v, m_def.columns.at(c)));
            return *it;
        }
        if (type != QMetaType::Double && type != QMetaType::Int && type != QMetaType::LongLong)
            return cellText(v, m_def.columns.at(c));
        QHash<double, QString> &memo = figures[c];
        const double d = v.toDouble();
        auto it = memo.constFind(d);
        if (it == memo.cend()) {
            if (memo.size() > 4096)
                memo.clear();
            it = memo.insert(d, cellText(v, m_def.columns.at(c)));
        }
        return *it;
    };
    auto cell
        = [&](int c, double top, double h) { return QRectF(x[c] + pad, top, w[c] - 2 * pad, h); };
    const QColor black(Qt::black), grey(150, 150, 150);
    const double thin = 0.2 * mm, hair = 0.1 * mm;
    const QString title = m_def.title;

    for (int page = 0; page < pages.size(); ++page) {
        if (page > 0)
            canvas.newPage();
        // Heading.
        double hy = 0;
        text(QRectF(0, hy, width, lineHeight(fCompany)), company, Qt::AlignLeft, fCompany);
        hy += lineHeight(fCompany);
        text(QRectF(0, hy, width, lineHeight(fAddress)), address, Qt::AlignLeft, fAddress);
        hy += lineHeight(fAddress) + 2 * mm;
        text(QRectF(0, hy, width, lineHeight(fTitle) * 1.2), title, Qt::AlignHCenter, fTitle);
        hy += lineHeight(fTitle) * 1.2;
        if (!m_def.subtitle.isEmpty()) {
            text(QRectF(0, hy, width, lineHeight(fSub)), m_def.subtitle, Qt::AlignHCenter, fSub);
            hy += lineHeight(fSub);
        }
        if (!rangeText.isEmpty()) {
            text(QRectF(0, hy, width, lineHeight(fSub)), rangeText, Qt::AlignHCenter, fSub);
            hy += lineHeight(fSub);
        }
        hy += 2 * mm;
        canvas.fill(QRectF(0, hy, width, lh), QColor(225, 225, 225));
        for (int c = 0; c < m_def.columns.size(); ++c)
            text(cell(c, hy, lh), m_def.columns.at(c).caption, m_def.columns.at(c).align, fHead);
        canvas.line(QPointF(0, hy + lh), QPointF(width, hy + lh), black, thin);

        // Bands.
        for (const Placed &pl : pages.at(page)) {
            const Band &b = all.at(pl.band);
            const double top = pl.top;
            const double h = bandHeight(b);
            switch (b.kind) {
            case Band::GroupHeader:
                canvas.fill(QRectF(0, top + lh * 0.25, width, lh * 1.15), QColor(242, 242, 242));
                text(QRectF(pad, top + lh * 0.25, width - 2 * pad, lh * 1.15),
                     pl.continued ? b.text + QStringLiteral(" (continuación)") : b.text,
                     Qt::AlignLeft,
                     fBold);
                break;
            case Band::Detail:
                for (int c = 0; c < m_def.columns.size(); ++c)
                    text(cell(c, top, h), detailText(b.row, c), m_def.columns.at(c).align, fBody);
                canvas.line(QPointF(0, top + h), QPointF(width, top + h), grey, hair);
                break;
            case Band::GroupTotal:
            case Band::GrandTotal: {
                const bool grand = b.kind == Band::GrandTotal;
                const double ty = top + lh * 0.2;
                int first = -1;
                for (int c = 0; c < m_def.columns.size(); ++c)
                    if (m_def.columns.at(c).total) {
                        if (first < 0)
                            first = c;
                        canvas.line(QPointF(x[c], ty), QPointF(x[c] + w[c], ty), black, thin);
                        if (grand)
                            canvas.line(QPointF(x[c], ty + 0.6 * mm),
                                        QPointF(x[c] + w[c], ty + 0.6 * mm),
                                        black,
                                        thin);
                        text(cell(c, ty + 0.8 * mm, lh),
                             formatNumber(b.totals.value(c), m_def.columns.at(c).format),
                             m_def.columns.at(c).align,
                             fBold);
                    }
                const QString label = grand ? QStringLiteral("Total general")
                                            : QStringLiteral("Total %1").arg(b.text);
                const double labelRight = first > 0 ? x[first] : width / 2;
                text(QRectF(pad, ty + 0.8 * mm, labelRight - 2 * pad, lh),
                     label,
                     Qt::AlignRight,
                     fBold);
                break;
            }
            case Band::Summary: {
                const auto &s = m_def.summary.at(b.summary);
                const double valueW = width * 0.22;
                text(QRectF(0, top, width - valueW - pad, h), s.caption, Qt::AlignRight, fBold);
                text(QRectF(width - valueW, top, valueW - pad, h),
                     formatNumber(number(0, s.field), s.format),
                     Qt::AlignRight,
                     fBold);
                break;
            }
            case Band::NoRows:
                text(QRectF(0, top, width, h),
                     QStringLiteral("Sin líneas que mostrar."),
                     Qt::AlignHCenter,
                     fSub);
                break;
            }
        }

        // Foot.
        canvas.line(QPointF(0, height - footHeight + 1.5 * mm),
                    QPointF(width, height - footHeight + 1.5 * mm),
                    black,
                    thin);
        const QRectF foot(0, height - lineHeight(fFoot), width, lineHeight(fFoot));
        text(foot, title, Qt::AlignLeft, fFoot);
        text(foot,
             QStringLiteral("Página %1 de %2").arg(page + 1).arg(pages.size()),
             Qt::AlignRight,
             fFoot);
    }
    return int(pages.size());
}

// --- engine ----------------------------------------------------------------------------------

namespace ReportEngine {

QString definitionFile(const QString &folder, const QString &name)
{
    return QDir(folder).filePath(name + QStringLiteral(".json"));
}

Report load(const QString &folder, const QString &name, Connection &connection)
{
    if (!isIdentifier(name))
        throw ReportError(QStringLiteral("No se encuentra el informe \"%1\".").arg(name));
    ReportDefinition def = ReportDefinition::fromFile(definitionFile(folder, name));
    const QStringList fields = def.fields();
    QVector<QVector<QVariant>> rows;
    LocalDateTimes dates;
    // Identifiers come from our own definition and were checked above; there are no values.
    connection.forEachRow(
        QStringLiteral("select %1 from %2").arg(fields.join(QStringLiteral(", ")), def.source),
        {},
        [&](const QueryRow &r) {
            QVector<QVariant> row(fields.size());
            for (int i = 0; i < fields.size(); ++i)
                row[i] = r.value(i, dates);
            rows.append(std::move(row));
            return true;
        });
    return Report(std::move(def), fields, std::move(rows));
}

void writePdf(const Report &report, const QString &file)
{
    {
        const QPageLayout layout = pageLayout(report.definition());
        PdfFile pdf(layout.fullRect(QPageLayout::Point).size());
        QFont regular(ReportFamily), bold(ReportFamily);
        bold.setBold(true);
        if (pdf.addFont(regular) >= 0 && pdf.addFont(bold) >= 0) {
            pdf.setTitle(report.definition().title);
            pdf.setCreator(QStringLiteral("Tezmarin"));
            if (report.render(pdf) > 0 && pdf.save(file))
                return;
        } else {
            // Outlines that cannot be embedded by hand: the general paint engine does it.
            QPdfWriter writer(file);
            writer.setTitle(report.definition().title);
            writer.setCreator(QStringLiteral("Tezmarin"));
            report.setUp(writer);
            if (report.render(writer) > 0)
                return;
        }
    }
    throw ReportError(QStringLiteral("No se pudo escribir el informe \"%1\" en %2.")
                          .arg(report.definition().name, file));
}

void print(const Report &report, QPrinter &printer)
{
    if (printer.docName().isEmpty())
        printer.setDocName(report.definition().title);
    // The print system must hold the whole job before the listing counts as printed.
    try {
        PrintJob::print(printer, [&] { return report.render(printer) > 0; });
    } catch (const PrinterError &e) {
        throw ReportError(QStringLiteral("No se pudo imprimir el informe \"%1\": %2")
                              .arg(report.definition().name, e.text()));
    }
}

void preview(const Report &report, QWidget *parent, const ChoosePrinter &choose)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(report.definition().title);
    report.setUp(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(report.definition().title);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter *pr) {
        report.render(*pr);
    });
    if (auto *bar = dialog.findChild<QToolBar *>()) {
        // The dialog's own Print hands the pages over without asking how the job went.
        for (QAction *action : bar->actions()) {
            if (action->text() != QCoreApplication::translate("QPrintPreviewDialog", "Print"))
                continue;
            QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
            QObject::connect(action, &QAction::triggered, &dialog, [&] {
                if (choose ? !choose(printer, &dialog)
                           : QPrintDialog(&printer, &dialog).exec() != QDialog::Accepted)
                    return;
                try {
                    print(report, printer);
                    dialog.accept();
                } catch (const ReportError &e) {
                    Platform::current().dialogs().error(e.message(), {}, &dialog);
                }
            });
        }
        QAction *save = bar->addAction(QStringLiteral("Guardar PDF"));
        QObject::connect(save, &QAction::triggered, &dialog, [&] {
            const QString file
                = QFileDialog::getSaveFileName(&dialog,
                                               QStringLiteral("Guardar PDF"),
                                               report.definition().name + QStringLiteral(".pdf"),
                                               QStringLiteral("PDF (*.pdf)"));
            if (file.isEmpty())
                return;
            try {
                writePdf(report, file);
            } catch (const ReportError &e) {
                Platform::current().dialogs().error(e.message(), {}, &dialog);
            }
        });
    }
    dialog.setWindowState(Qt::WindowMaximized);
    dialog.exec();
}

} // namespace ReportEngine
