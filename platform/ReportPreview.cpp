/*
 * Shows a report's pages stacked one under another in a scroll area, inside a dialog with print,
 * PDF, page-number and zoom controls. ReportPageView turns the fit mode or the zoom into a scale.
 * From that scale it derives each page's slot height and sets the scroll ranges. Painting visits
 * only the pages in sight and draws each into a pixmap cached for the current scale; that pixmap's
 * rows come from a page-keyed map filled a stretch of pages at a time. ReportPreview keeps its
 * spin box and the view's current page in step through signals, and routes printing and saving
 * through the replaceable chooseFile and choosePrinter callbacks before handing the report to
 * ReportEngine.
 */
#include "ReportPreview.h"

#include "DbError.h"
#include "Dialogs.h"
#include "Platform.h"

#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Grey between the pages and around them, in pixels.
constexpr int Gap = 12;
// Rows are read for this many pages at a time, and kept for a few such stretches.
constexpr int PagesRead = 8;
// With PagesRead at 8, rows for up to 32 pages stay held; rowsOf drops the earliest-read pages
// beyond that.
constexpr int PagesKept = 4 * PagesRead;
// Both scale() and zoomBy clamp to this range, so no fit or zoom step can leave it.
constexpr double MinScale = 0.02;
constexpr double MaxScale = 0.5;

// The wait cursor while a long task runs.
struct Busy
{
    // Declared inside the try blocks of savePdf and printReport, so the cursor is restored during
    // unwinding, before a catch handler shows its error dialog.
    Busy() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Busy() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// A QCache of total cost 4 with the default cost of 1 per insert keeps at most four page pictures.
ReportPageView::ReportPageView(Report report, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_report(std::move(report))
    , m_pictures(4)
{
    // paintEvent fills the whole viewport grey itself.
    viewport()->setAutoFillBackground(false);
    // The view's width does not change as pages scroll, so neither does a page fitted to it.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Each arrow click scrolls 40 pixels.
    verticalScrollBar()->setSingleStep(40);
    // Every scroll, including the setValue in showPage, reports the page; the preview blocks its
    // spin box's signals when it receives this, so the two never loop.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        Q_EMIT currentPageChanged(currentPage());
    });
}

// Width mode fits the paper's width to the viewport less two gaps; Page mode also fits the height
// and takes the smaller result; Zoom mode uses m_zoom. For example, a viewport 824 wide and paper
// 2000 units wide give (824 - 24) / 2000 = 0.4.
double ReportPageView::scale() const
{
    const QSizeF paper = m_report.layout().paperSize();
    const double width = (viewport()->width() - 2 * Gap) / paper.width();
    double s = width;
    if (m_fit == Fit::Page)
        s = std::min(width, (viewport()->height() - 2 * Gap) / paper.height());
    else if (m_fit == Fit::Zoom)
        s = m_zoom;
    return std::clamp(s, MinScale, MaxScale);
}

// Page i's top lies at Gap + i * slot in content coordinates. For example, paper 2800 units high
// at 0.4 gives 1120 + 12 = 1132.
double ReportPageView::slot() const
{
    return m_report.layout().paperSize().height() * scale() + Gap;
}

// The content is pageCount slots plus the top gap tall; scrolling stops when its bottom meets the
// viewport's bottom. For example, 10 pages of 1132 in a viewport 700 high give a maximum of 11332
// - 700 = 10632. Content shorter than the view gives a range of zero.
void ReportPageView::updateRange()
{
    const QSizeF paper = m_report.layout().paperSize() * scale();
    const double height = m_report.pageCount() * slot() + Gap;
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(height)) - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setRange(
        0, std::max(0, int(std::floor(paper.width())) + 2 * Gap - viewport()->width()));
}

// The page is read before the mode changes, because a new scale changes the slot and so the page
// under the same scroll value.
void ReportPageView::setFit(Fit fit)
{
    const int page = currentPage();
    m_fit = fit;
    updateRange();
    showPage(page);
    viewport()->update();
}

void ReportPageView::zoomBy(double factor)
{
    const int page = currentPage();
    // The new zoom starts from the scale now shown, even in Width or Page mode. For example, 0.4
    // times 1.25 is 0.5, which is MaxScale, so a further "+" changes nothing.
    m_zoom = std::clamp(scale() * factor, MinScale, MaxScale);
    m_fit = Fit::Zoom;
    updateRange();
    showPage(page);
    viewport()->update();
}

int ReportPageView::currentPage() const
{
    // Picks the page whose slot holds the point half a slot below the scroll value. For example,
    // value 600 and slot 1132 give (600 + 566) / 1132, which truncates to page 1. The result is
    // clamped to the last page, and is 0 when there are no pages.
    const int page = int((verticalScrollBar()->value() + slot() / 2) / slot());
    return std::clamp(page, 0, std::max(0, m_report.pageCount() - 1));
}

void ReportPageView::showPage(int index)
{
    // Scrolls so the page's top sits one gap below the view's top; the scroll bar clamps the value
    // to its range.
    verticalScrollBar()->setValue(int(std::lround(index * slot())));
}

void ReportPageView::resizeEvent(QResizeEvent *event)
{
    // Keeps the page at the top across the resize: the range and slot follow the new size, and
    // then the same page is shown again.
    const int page = currentPage();
    QAbstractScrollArea::resizeEvent(event);
    updateRange();
    showPage(page);
}

// Serves cached rows, or else reads a stretch of up to PagesRead pages in one call. For example,
// if page 16 was read last, asking for page 10 reads pages 3 to 10, and asking for page 20 reads
// pages 20 to 27, cut at the last page.
const QVector<ReportData::Row> &ReportPageView::rowsOf(int page)
{
    auto found = m_rows.constFind(page);
    if (found != m_rows.cend())
        return *found;
    // Going back up reads the pages above; otherwise those below.
    const bool up = !m_rowsOrder.isEmpty() && m_rowsOrder.last() > page;
    const int first = up ? std::max(0, page - PagesRead + 1) : page;
    const int last = std::min(m_report.pageCount() - 1, first + PagesRead - 1);
    QVector<ReportData::Row> rows;
    try {
        rows = m_report.rows(first, last);
        // A successful read clears the message, so picture() caches pages again.
        m_failure.clear();
    } catch (const DbError &e) {
        // Told on the page; asked again when the page is drawn again.
        m_failure = QStringLiteral("No se pudieron leer las líneas del informe: %1")
                        .arg(DbError::explained(e.message()));
        // Nothing goes into m_rows on failure, so the page's rows are read again on the next
        // attempt.
        static const QVector<ReportData::Row> none;
        return none;
    }
    // The stretch's rows are split in page order by each page's row count from the layout. For
    // example, pages of 40, 40 and 12 rows take mid(0,40), mid(40,40) and mid(80,12).
    qsizetype at = 0;
    for (int p = first; p <= last; ++p) {
        const qint64 n = m_report.layout().page(p).rows;
        m_rows.insert(p, rows.mid(at, n));
        // Moves the page to the end, so m_rowsOrder runs from the earliest-read page to the
        // latest.
        m_rowsOrder.removeAll(p);
        m_rowsOrder << p;
        at += n;
    }
    // Eviction stops at the requested page, so its rows are never dropped before they are
    // returned.
    while (m_rowsOrder.size() > PagesKept && m_rowsOrder.first() != page)
        m_rows.remove(m_rowsOrder.takeFirst());
    return m_rows[page];
}

// Page pixmaps are cached only for the scale they were drawn at; any scale change empties the
// cache.
QPixmap ReportPageView::picture(int page)
{
    const double s = scale();
    if (s != m_picturesScale) {
        m_pictures.clear();
        m_picturesScale = s;
    }
    if (QPixmap *kept = m_pictures.object(page))
        return *kept;
    const QSizeF paper = m_report.layout().paperSize() * s;
    // The pixmap is sized in device pixels while painting stays in logical ones. For example, a
    // page 800 logical pixels wide at ratio 2 is 1600 device pixels wide, so text stays sharp on
    // dense screens.
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap((paper * ratio).toSize());
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::white);
    {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Layout units become pixels, then drawing starts at the layout's origin.
        p.scale(s, s);
        p.translate(m_report.layout().origin());
        const QVector<ReportData::Row> &rows = rowsOf(page);
        m_report.drawPage(p, page, rows);
        // When reading failed, the message is drawn in red below the page head, wrapped to the
        // layout's width.
        if (!m_failure.isEmpty()) {
            p.setPen(Qt::red);
            p.setFont(m_report.layout().font(ReportLayout::Bold));
            p.drawText(QRectF(0, m_report.layout().headHeight(), m_report.layout().width(), 2000),
                       Qt::TextWordWrap,
                       m_failure);
        }
    }
    // A page that shows a failure is not cached, so the next paint calls rowsOf again.
    if (m_failure.isEmpty())
        m_pictures.insert(page, new QPixmap(pixmap));
    return pixmap;
}

void ReportPageView::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), QColor(128, 128, 128));
    const int count = m_report.pageCount();
    if (count == 0)
        return;
    const QSizeF paper = m_report.layout().paperSize() * scale();
    const double step = slot();
    const int top = verticalScrollBar()->value();
    // The page follows the horizontal scroll; when it and its gaps are narrower than the view, it
    // is centred instead, and the scroll bar is ignored.
    double left = Gap - horizontalScrollBar()->value();
    if (paper.width() + 2 * Gap < viewport()->width())
        left = (viewport()->width() - paper.width()) / 2;
    // Starts at the first page whose slot can reach the top edge. For example, top 2300 and step
    // 1132 give (2300 - 12) / 1132, which truncates to page 2. The loop stops at the first page
    // that begins below the bottom edge.
    for (int page = std::max(0, int((top - Gap) / step)); page < count; ++page) {
        const double y = Gap + page * step - top;
        if (y >= viewport()->height())
            break;
        if (y + paper.height() < 0)
            continue;
        p.drawPixmap(QPointF(left, y), picture(page));
    }
}

// m_view is built from m_report, which works only because m_report is declared before m_view and
// so is initialised first.
ReportPreview::ReportPreview(Report report, QWidget *parent)
    : QDialog(parent)
    , m_report(std::move(report))
    , m_view(new ReportPageView(m_report, this))
    , m_page(new QSpinBox(this))
{
    setWindowTitle(m_report.definition().title);
    // Tests may replace these before calling savePdf or printReport.
    chooseFile = &ReportPreview::askFile;
    choosePrinter = &ReportPreview::askPrinter;

    auto *bar = new QHBoxLayout;
    // Object names let each button be found by name.
    auto button = [&](const char *name, const QString &text, const QString &tip, auto action) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(tip);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        connect(b, &QToolButton::clicked, this, action);
        bar->addWidget(b);
        return b;
    };
    button("imprimir", QStringLiteral("Imprimir"), {}, [this] { printReport(); });
    button("guardarPdf", QStringLiteral("Guardar PDF"), {}, [this] { savePdf(); });
    bar->addSpacing(12);
    m_page->setObjectName(QStringLiteral("pagina"));
    // A report without pages still gets the valid range 1 to 1.
    m_page->setRange(1, std::max(1, m_report.pageCount()));
    m_page->setPrefix(QStringLiteral("Página "));
    m_page->setSuffix(QStringLiteral(" de %1").arg(m_report.pageCount()));
    bar->addWidget(m_page);
    bar->addSpacing(12);
    button("alejar", QStringLiteral("−"), QStringLiteral("Alejar"), [this] {
        m_view->zoomBy(1 / 1.25);
    });
    button("acercar", QStringLiteral("+"), QStringLiteral("Acercar"), [this] {
        m_view->zoomBy(1.25);
    });
    button("ancho", QStringLiteral("Ancho de página"), {}, [this] {
        m_view->setFit(ReportPageView::Fit::Width);
    });
    button("entera", QStringLiteral("Página entera"), {}, [this] {
        m_view->setFit(ReportPageView::Fit::Page);
    });
    bar->addStretch(1);
    button("cerrar", QStringLiteral("Cerrar"), {}, [this] { reject(); });

    // The view moves only when the entered page differs from the one at the top, so a value
    // already shown does not snap the scroll to that page's top.
    connect(m_page, &QSpinBox::valueChanged, this, [this](int value) {
        if (m_view->currentPage() != value - 1)
            m_view->showPage(value - 1);
    });
    connect(m_view, &ReportPageView::currentPageChanged, this, [this](int index) {
        // Without the blocker, this update would fire the valueChanged handler, which could call
        // showPage and snap the scroll while the user drags.
        const QSignalBlocker quiet(m_page);
        m_page->setValue(index + 1);
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(m_view, 1);

    // The whole working area of the screen: a kiosk without a window manager ignores the
    // request to maximise.
    QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // An explicit geometry is set first, and the maximised state is then requested as well.
    if (screen)
        setGeometry(screen->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
}

QString ReportPreview::askFile(QWidget *parent, const QString &suggested)
{
    QFileDialog dialog(
        parent, QStringLiteral("Guardar PDF"), suggested, QStringLiteral("PDF (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // An empty result means the user gave up, and savePdf stops on it.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool ReportPreview::askPrinter(QPrinter &printer, QWidget *parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Imprimir"));
    // Lets the user choose a page range in the dialog.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    return dialog.exec() == QDialog::Accepted;
}

void ReportPreview::savePdf()
{
    // The suggested file name is the report definition's name plus ".pdf".
    const QString file = chooseFile(this, m_report.definition().name + QStringLiteral(".pdf"));
    if (file.isEmpty())
        return;
    try {
        const Busy busy;
        ReportEngine::writePdf(m_report, file);
    } catch (const ReportError &e) {
        // A ReportError is shown as it stands; a DbError is wrapped with the report's name and the
        // explained database message.
        Platform::current().dialogs().error(e.message(), {}, this);
    } catch (const DbError &e) {
        Platform::current().dialogs().error(
            QStringLiteral("No se pudo escribir el informe \"%1\": %2")
                .arg(m_report.definition().name, DbError::explained(e.message())),
            {},
            this);
    }
}

void ReportPreview::printReport()
{
    // The printer gets the report's title and page layout before the dialog opens, so the dialog
    // starts from them.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_report.definition().title);
    printer.setPageLayout(m_report.layout().pageLayout());
    if (!choosePrinter(printer, this))
        return;
    try {
        const Busy busy;
        ReportEngine::print(m_report, printer);
    } catch (const ReportError &e) {
        Platform::current().dialogs().error(e.message(), {}, this);
    } catch (const DbError &e) {
        Platform::current().dialogs().error(
            QStringLiteral("No se pudo imprimir el informe \"%1\": %2")
                .arg(m_report.definition().name, DbError::explained(e.message())),
            {},
            this);
    }
}
