// The PDF writer of the reports: what a reader extracts and draws from its files.

#include "PdfFile.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Outcome of one external tool; exitCode stays -1 and the output stays empty when the tool did not
// finish in time.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    Run r;
    // Waits up to a minute; a tool that has not finished by then, or did not start, leaves the Run
    // at its defaults.
    if (!p.waitForFinished(60000))
        return r;
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Dark pixels of page `page` drawn at 72 dpi, inside `area` (points).
int ink(const QString &pdf, int page, const QRect &area, const QString &folder)
{
    const QString base = folder + QStringLiteral("/page");
    // At 72 dpi one pixel is one point, so area uses the same units as the PdfFile calls;
    // -singlefile makes pdftoppm write base.png with no page number in the name.
    const Run r = run(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-r"),
                       QStringLiteral("72"),
                       QStringLiteral("-f"),
                       QString::number(page),
                       QStringLiteral("-l"),
                       QString::number(page),
                       QStringLiteral("-png"),
                       QStringLiteral("-singlefile"),
                       pdf,
                       base});
    // -1 tells a failed render apart from a page with no ink.
    if (r.exitCode != 0)
        return -1;
    const QImage image(base + QStringLiteral(".png"));
    int dark = 0;
    // The area is clipped to the rendered image, and a pixel counts as dark when its gray level is
    // below 128 out of 255.
    for (int y = area.top(); y <= area.bottom() && y < image.height(); ++y)
        for (int x = area.left(); x <= area.right() && x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++dark;
    return dark;
}

// A4 in points, the units PdfFile takes for its page size and its drawing positions.
const QSizeF A4(595.28, 841.89);

// The page descriptions of a file written by PdfFile, unpacked, in page order.
QList<QByteArray> pageContents(const QString &pdf)
{
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    QList<QByteArray> pages;
    qsizetype at = 0;
    // Each stream begins right after the ten bytes '>>\nstream\n' and ends before '\nendstream';
    // the next search resumes after this stream.
    while ((at = all.indexOf(">>\nstream\n", at)) >= 0) {
        const qsizetype from = at + 10;
        const qsizetype to = all.indexOf("\nendstream", from);
        if (to < 0)
            break;
        // The stream's dictionary is taken to start at the last '<<' before the stream.
        const qsizetype dict = all.lastIndexOf("<<", at);
        at = to;
        // Fonts carry /Length1; their character maps are not pages.
        if (all.mid(dict, from - dict).contains("/Length1"))
            continue;
        QByteArray packed = all.mid(from, to - from);
        // qUncompress expects a four-byte length before the zlib data, so one is put in front of
        // the raw stream bytes.
        packed.prepend(QByteArray("\x01\x00\x00\x00", 4));
        const QByteArray content = qUncompress(packed);
        // Character maps used for text extraction are not page descriptions either.
        if (!content.contains("begincmap"))
            pages << content;
    }
    return pages;
}

// What strict readers (printers among them) refuse in a page description: text shown with
// no font set on the page, shapes drawn inside a text object, unbalanced text objects.
QString pageFaults(const QByteArray &content)
{
    // The operators in order; strings (which hold any byte) are skipped whole.
    QList<QByteArray> ops;
    QByteArray word;
    // Letters build an operator name, and any other byte ends it.
    for (qsizetype i = 0; i < content.size(); ++i) {
        const char ch = content.at(i);
        // A string is skipped to its matching ')', counting nested parentheses and jumping over
        // each byte after a backslash.
        if (ch == '(') {
            int depth = 1;
            for (++i; i < content.size() && depth > 0; ++i) {
                if (content.at(i) == '\\')
                    ++i;
                else if (content.at(i) == '(')
                    ++depth;
                else if (content.at(i) == ')')
                    --depth;
            }
            // The inner loop stops one past the closing ')'; stepping back keeps the outer ++i
            // from skipping the next byte.
            --i;
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) {
            word += ch;
            continue;
        }
        // A string, like any other non-letter, ends the word built so far.
        if (!word.isEmpty())
            ops << word;
        word.clear();
    }
    if (!word.isEmpty())
        ops << word;
    // Once Tf sets a font, it counts for the rest of the page, even across text objects.
    bool inText = false, font = false;
    for (const QByteArray &op : std::as_const(ops)) {
        if (op == "BT") {
            if (inText)
                return QStringLiteral("BT inside a text object");
            inText = true;
        } else if (op == "ET") {
            if (!inText)
                return QStringLiteral("ET outside a text object");
            inText = false;
        } else if (op == "Tf") {
            font = true;
        } else if (op == "Tj" || op == "Td" || op == "Tm") {
            // Positioning needs an open text object, and showing text also needs a font set
            // earlier on the page.
            if (!inText || (op == "Tj" && !font))
                return QStringLiteral("%1 outside a text object or with no font")
                    .arg(QString::fromLatin1(op));
        } else if (op == "re" || op == "m" || op == "l" || op == "S" || op == "f") {
            if (inText)
                return QStringLiteral("a shape inside a text object");
        }
    }
    // A page must end with every text object closed.
    return inText ? QStringLiteral("a text object left open") : QString();
}

} // namespace

class tst_PdfFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void textIsExtractedAsWritten_data();
    void textIsExtractedAsWritten();
    void pagesAndReaderWarnings();
    void accentsAreDrawnWithTheirParts();
    void measuresFollowTheSize();
    void fillsAndLinesAreDrawn();
    void textBetweenShapesAndPages();
    void unwritableFileIsRefused();

private:
    // One temporary folder for all tests; tests that reuse a file name overwrite the earlier file.
    QTemporaryDir m_dir;
    int m_regular = -1;
};

void tst_PdfFile::initTestCase()
{
    // Every test that reads a PDF back runs these poppler tools, so the run stops early if one is
    // missing from the PATH.
    for (const char *tool : {"pdftotext", "pdftoppm", "pdfinfo"})
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(),
                 "poppler-utils are needed");
    QVERIFY(m_dir.isValid());
}

void tst_PdfFile::textIsExtractedAsWritten_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bold");
    QTest::newRow("plain") << QStringLiteral("Aceite de freír") << false;
    QTest::newRow("spanish letters")
        << QStringLiteral("Ñandú, pingüino, acción ¿sí? ¡no!") << false;
    QTest::newRow("bold") << QStringLiteral("Total general 1.234,56 €") << true;
    // Parentheses and the backslash must be escaped inside PDF strings, and the quotes must
    // survive too.
    QTest::newRow("symbols") << QStringLiteral("50% [x] a_b \"c\" 'd' (e) \\f") << false;
    // Letters whose glyph numbers hold the bytes a string must escape.
    QTest::newRow("escaped glyph bytes") << QStringLiteral("EFy* (Ey) *F\\y") << false;
    QTest::newRow("ellipsis") << QStringLiteral("Producto muy larg…") << false;
}

void tst_PdfFile::textIsExtractedAsWritten()
{
    QFETCH(QString, text);
    QFETCH(bool, bold);
    PdfFile pdf(A4);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(bold);
    const int font = pdf.addFont(f);
    QVERIFY(font >= 0);
    pdf.newPage();
    // One run of text at 10 points with its baseline at 40,100 on the only page.
    pdf.text(font, 10, QPointF(40, 100), text);
    const QString file = m_dir.filePath(QStringLiteral("text.pdf"));
    QVERIFY(pdf.save(file));
    const Run r = run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    QCOMPARE(r.exitCode, 0);
    // With '-' pdftotext writes to standard output, and the extracted text must match character
    // for character.
    QCOMPARE(QString::fromUtf8(r.out).trimmed(), text);
    // Any warning printed by the reader fails the test.
    QVERIFY2(r.err.isEmpty(), r.err.constData());
}

void tst_PdfFile::pagesAndReaderWarnings()
{
    PdfFile pdf(A4);
    pdf.setTitle(QStringLiteral("Valoración"));
    const int font = pdf.addFont(QFont(QStringLiteral("DejaVu Sans")));
    // 120 pages of 50 lines, 14 points apart: the last line sits at 60 + 49 × 14 = 746, inside the
    // 841.89-point page.
    for (int page = 1; page <= 120; ++page) {
        pdf.newPage();
        for (int line = 0; line < 50; ++line)
            pdf.text(font,
                     8.5,
                     QPointF(40, 60 + line * 14),
                     QStringLiteral("Página %1 línea %2").arg(page).arg(line));
    }
    const QString file = m_dir.filePath(QStringLiteral("pages.pdf"));
    QVERIFY(pdf.save(file));
    const Run info = run(QStringLiteral("pdfinfo"), {file});
    QCOMPARE(info.exitCode, 0);
    QVERIFY2(info.err.isEmpty(), info.err.constData());
    // pdfinfo pads its labels to a fixed column, hence the run of spaces.
    QVERIFY(info.out.contains("Pages:           120"));
    // The accented title must come back intact.
    QVERIFY(QString::fromUtf8(info.out).contains(QStringLiteral("Title:           Valoración")));
    // -f 120 starts extraction at the last page, so its last line shows that every page was
    // written.
    const Run text = run(QStringLiteral("pdftotext"),
                         {QStringLiteral("-f"), QStringLiteral("120"), file, QStringLiteral("-")});
    QVERIFY(QString::fromUtf8(text.out).contains(QStringLiteral("Página 120 línea 49")));
}

void tst_PdfFile::accentsAreDrawnWithTheirParts()
{
    // Accented capitals are built from the letter and the accent: both must be embedded.
    const QRect accentArea(40, 70, 200, 14); // above the capitals' height
    // plain counts ink above AEIOUN and accented counts ink above ÁÉÍÓÚÑ, both drawn at 30 points
    // on the baseline at 110.
    int plain = 0, accented = 0;
    for (const QString &s : {QStringLiteral("AEIOUN"), QStringLiteral("ÁÉÍÓÚÑ")}) {
        PdfFile pdf(A4);
        const int font = pdf.addFont(QFont(QStringLiteral("DejaVu Sans")));
        pdf.newPage();
        pdf.text(font, 30, QPointF(40, 110), s);
        const QString file = m_dir.filePath(QStringLiteral("accents.pdf"));
        QVERIFY(pdf.save(file));
        (s.startsWith(QLatin1Char('A')) ? plain : accented)
            = ink(file, 1, accentArea, m_dir.path());
        // y 86 to 109 holds the bodies of the letters, which must be drawn for either string.
        const int letters = ink(file, 1, QRect(40, 86, 200, 24), m_dir.path());
        QVERIFY2(letters > 200, "the letters themselves are drawn");
    }
    // The unaccented capitals leave the area blank, so any ink there for the second string comes
    // from the accents.
    QCOMPARE(plain, 0);
    QVERIFY2(accented > 20, qPrintable(QString::number(accented)));
}

void tst_PdfFile::measuresFollowTheSize()
{
    PdfFile pdf(A4);
    const int font = pdf.addFont(QFont(QStringLiteral("DejaVu Sans")));
    const double at10 = pdf.advance(font, 10, QStringLiteral("Hamburguesa"));
    QVERIFY(at10 > 30 && at10 < 90);
    // Advance scales linearly with size: twice the size gives exactly twice the width.
    QCOMPARE(pdf.advance(font, 20, QStringLiteral("Hamburguesa")), 2 * at10);
    QVERIFY(pdf.advance(font, 10, QStringLiteral("WWW"))
            > pdf.advance(font, 10, QStringLiteral("iii")));
    // An empty string takes no space.
    QCOMPARE(pdf.advance(font, 10, QString()), 0.0);
    // Ascent and descent are both positive distances in points.
    QVERIFY(pdf.ascent(font, 10) > 6 && pdf.ascent(font, 10) < 11);
    QVERIFY(pdf.descent(font, 10) > 1 && pdf.descent(font, 10) < 4);
}

void tst_PdfFile::fillsAndLinesAreDrawn()
{
    PdfFile pdf(A4);
    pdf.newPage();
    // PdfFile coordinates run down from the top left like the rendered image, so this rectangle
    // covers pixels 100,100 to 149,119.
    pdf.fill(QRectF(100, 100, 50, 20), QColor(0, 0, 0));
    pdf.line(QPointF(100, 300), QPointF(300, 300), Qt::black, 2);
    pdf.newPage();
    const QString file = m_dir.filePath(QStringLiteral("shapes.pdf"));
    QVERIFY(pdf.save(file));
    // More than 900 of the rectangle's 1000 pixels must be dark.
    QVERIFY(ink(file, 1, QRect(100, 100, 50, 20), m_dir.path()) > 900);
    // The 2-point line at y 300 falls in the 4-pixel band from y 298; at least 200 of its 800
    // pixels must be dark.
    QVERIFY(ink(file, 1, QRect(100, 298, 200, 4), m_dir.path()) >= 200);
    // Elsewhere the page stays blank, and the second page, started but never drawn on, is saved
    // blank.
    QCOMPARE(ink(file, 1, QRect(200, 400, 100, 100), m_dir.path()), 0);
    QCOMPARE(ink(file, 2, QRect(0, 0, 595, 841), m_dir.path()), 0);
}

void tst_PdfFile::textBetweenShapesAndPages()
{
    // Text runs share text objects and the font set for them; shapes end a text object and a
    // page starts with no font: each page and each run must still be read back whole.
    PdfFile pdf(A4);
    QFont boldFace(QStringLiteral("DejaVu Sans"));
    boldFace.setBold(true);
    const int regular = pdf.addFont(QFont(QStringLiteral("DejaVu Sans")));
    const int bold = pdf.addFont(boldFace);
    QVERIFY(regular >= 0 && bold >= 0 && regular != bold);
    pdf.newPage();
    pdf.text(regular, 10, QPointF(40, 100), QStringLiteral("Primera"));
    pdf.fill(QRectF(40, 110, 200, 12), QColor(242, 242, 242));
    pdf.text(regular, 10, QPointF(40, 120), QStringLiteral("Segunda"));
    pdf.text(bold, 12, QPointF(40, 140), QStringLiteral("Tercera"));
    pdf.line(QPointF(40, 150), QPointF(240, 150), Qt::black, 0.5);
    pdf.text(bold, 12, QPointF(40, 170), QStringLiteral("Cuarta"));
    pdf.newPage();
    pdf.text(bold, 12, QPointF(40, 100), QStringLiteral("Quinta"));
    const QString file = m_dir.filePath(QStringLiteral("runs.pdf"));
    QVERIFY(pdf.save(file));
    for (const auto &[page, expected] :
         {std::pair{1, QStringLiteral("Primera\nSegunda\nTercera\nCuarta")},
          std::pair{2, QStringLiteral("Quinta")}}) {
        const Run r = run(QStringLiteral("pdftotext"),
                          {QStringLiteral("-f"),
                           QString::number(page),
                           QStringLiteral("-l"),
                           QString::number(page),
                           file,
                           QStringLiteral("-")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.isEmpty(), r.err.constData());
        QString text = QString::fromUtf8(r.out).trimmed();
        // Lines in different sizes may come out with blank lines between them; collapsing those
        // compares only the order of the runs.
        text.replace(QStringLiteral("\n\n"), QStringLiteral("\n"));
        QCOMPARE(text, expected);
    }
    // Ink where Quinta is drawn shows that the bold font is set again on the new page, so the text
    // is drawn and not just extractable.
    QVERIFY(ink(file, 2, QRect(40, 88, 80, 14), m_dir.path()) > 50);
    const QList<QByteArray> pages = pageContents(file);
    // One page description per page, since pageContents leaves out fonts and character maps.
    QCOMPARE(pages.size(), 2);
    for (const QByteArray &content : pages)
        QVERIFY2(pageFaults(content).isEmpty(), qPrintable(pageFaults(content)));
}

void tst_PdfFile::unwritableFileIsRefused()
{
    PdfFile pdf(A4);
    pdf.newPage();
    // A folder that does not exist makes save return false.
    QVERIFY(!pdf.save(m_dir.filePath(QStringLiteral("no/such/folder/x.pdf"))));
}

QTEST_MAIN(tst_PdfFile)
#include "tst_pdffile.moc"
