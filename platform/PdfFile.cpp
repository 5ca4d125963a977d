/*
 * Builds a PDF in memory from drawing calls and returns or saves it. text, fill and line append
 * PDF operators to the current page's byte array, leave out state changes the page already has,
 * and keep one text object open across consecutive text runs; fill, line, newPage and document
 * close it first. Each registered font records which glyph ids were drawn and with which
 * character, so document() can embed a TrueType subset holding those outlines, a widths array and
 * a ToUnicode map. document() then compresses the pages, numbers every object and writes the
 * cross-reference table; save stores that result through a QSaveFile.
 */
#include "PdfFile.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <map>
#include <thread>
#include <unordered_map>

namespace {

// Numbers in page descriptions: two decimals are a hundredth of a point. A page holds
// thousands of them, so they are written by hand rather than through the general
// formatter, which costs more than the rest of the page.
void putHundredths(QByteArray &out, qint64 n)
{
    // Works on the magnitude and adds the sign last; the two lowest digits always come out, so
    // 1234 gives "12.34 ", 5 gives "0.05 " and -150 gives "-1.50 ", each followed by the
    // separating blank.
    quint64 u = n < 0 ? quint64(-n) : quint64(n);
    // Filled from its end backwards, so the digits need no reversing; 32 bytes exceed the digits,
    // point, sign and blank of any 64-bit value.
    char buffer[32];
    char *end = buffer + sizeof buffer;
    char *p = end;
    *--p = ' ';
    *--p = char('0' + u % 10);
    u /= 10;
    *--p = char('0' + u % 10);
    u /= 10;
    *--p = '.';
    // At least one digit is written before the point, so values under one point still start with
    // 0.
    do {
        *--p = char('0' + u % 10);
        u /= 10;
    } while (u);
    if (n < 0)
        *--p = '-';
    out.append(p, end - p);
}

bool inHundredths(double v, qint64 &n)
{
    // Rounds to whole hundredths, the precision every coordinate and size is written with.
    const double hundredths = std::round(v * 100);
    // Written negated so that NaN, which fails every comparison, is refused along with infinities
    // and magnitudes of 1e15 hundredths or more; `n` is then left untouched.
    if (!(std::abs(hundredths) < 1e15))
        return false;
    n = qint64(hundredths);
    return true;
}

// Falls back to the general formatter only for values the fast path refuses, with the same two
// decimals and trailing blank.
void put(QByteArray &out, double v)
{
    qint64 n;
    if (inHundredths(v, n)) {
        putHundredths(out, n);
    } else {
        out += QByteArray::number(v, 'f', 2);
        out += ' ';
    }
}

// `op` is the three-component colour operator: "rg" sets the fill, "RG" the stroke.
void putColor(QByteArray &out, const QColor &c, const char *op)
{
    // A gray takes the shorter one-operand form, the fill's "rg" becoming "g" and the stroke's
    // "RG" becoming "G"; QColor(128,128,128) as a fill writes "0.502 g".
    if (c.red() == c.green() && c.green() == c.blue()) {
        out += QByteArray::number(c.redF(), 'f', 3);
        out += op[0] == 'r' ? " g\n" : " G\n";
        return;
    }
    out += QByteArray::number(c.redF(), 'f', 3) + ' ' + QByteArray::number(c.greenF(), 'f', 3) + ' '
           + QByteArray::number(c.blueF(), 'f', 3) + ' ' + op + '\n';
}

const char HexDigits[] = "0123456789ABCDEF";

// Writes the low 16 bits of `v` as four uppercase hex digits at `p` and returns the position after
// them; 0xE9 gives "00E9".
char *hex4(char *p, quint32 v)
{
    p[0] = HexDigits[(v >> 12) & 0xF];
    p[1] = HexDigits[(v >> 8) & 0xF];
    p[2] = HexDigits[(v >> 4) & 0xF];
    p[3] = HexDigits[v & 0xF];
    return p + 4;
}

void putHex4(QByteArray &out, quint32 v)
{
    char digits[4];
    out.append(digits, hex4(digits, v) - digits);
}

// A PDF text string: UTF-16BE with its byte-order mark, in hex.
QByteArray textString(const QString &s)
{
    // Each UTF-16 unit becomes four hex digits after the FEFF mark, so "Ab" gives <FEFF00410062>;
    // characters above U+FFFF come out as their two surrogate units.
    QByteArray out = "<FEFF";
    for (const QChar ch : s)
        putHex4(out, ch.unicode());
    out += '>';
    return out;
}

// zlib data for a FlateDecode stream (qCompress puts the length in front).
QByteArray deflate(const QByteArray &data, int level)
{
    // qCompress prepends the uncompressed length as four bytes, which a PDF filter would not read;
    // what remains is the zlib stream FlateDecode expects.
    return qCompress(data, level).mid(4);
}

// The page descriptions compressed, fast (they shrink to a fifth even so); a long report's
// pages on a few threads at once.
QVector<QByteArray> deflatePages(const QVector<QByteArray> &pages)
{
    QVector<QByteArray> packed(pages.size());
    // One worker per eight pages, between one and four and no more than the hardware offers; below
    // sixteen pages this is at most one, the loop below starts no thread and all the work runs on
    // the caller. Forty pages on an eight-core machine give four.
    const int workers = int(std::min<qsizetype>(
        std::clamp(int(std::thread::hardware_concurrency()), 1, 4), pages.size() / 8));
    QByteArray *out = packed.data(); // detached once, before the threads share it
    // Each thread takes the next unclaimed index, so every page is compressed once and each thread
    // writes only its own slots of `packed`.
    std::atomic<qsizetype> next{0};
    auto work = [&] {
        for (qsizetype i; (i = next++) < pages.size();)
            out[i] = deflate(pages.at(i), 1);
    };
    std::vector<std::thread> helpers;
    for (int w = 1; w < workers; ++w)
        helpers.emplace_back(work);
    // The calling thread works too, then waits for the helpers before `packed` is returned.
    work();
    for (std::thread &t : helpers)
        t.join();
    return packed;
}

quint32 be32(const QByteArray &b, int at)
{
    return (quint32(quint8(b.at(at))) << 24) | (quint32(quint8(b.at(at + 1))) << 16)
           | (quint32(quint8(b.at(at + 2))) << 8) | quint32(quint8(b.at(at + 3)));
}

// The signed 16-bit value at `at`, for fields such as the bounding box that may be negative.
int be16s(const QByteArray &b, int at)
{
    return qint16((quint16(quint8(b.at(at))) << 8) | quint16(quint8(b.at(at + 1))));
}

void append32(QByteArray &out, quint32 v)
{
    out += char(v >> 24);
    out += char(v >> 16);
    out += char(v >> 8);
    out += char(v);
}

void append16(QByteArray &out, quint16 v)
{
    out += char(v >> 8);
    out += char(v);
}

quint16 be16(const QByteArray &b, qsizetype at)
{
    return quint16((quint16(quint8(b.at(at))) << 8) | quint16(quint8(b.at(at + 1))));
}

// The tables a PDF reader needs to draw TrueType glyphs.
const char *const OutlineTables[]
    = {"OS/2", "cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "prep"};

// A font's tables never change while the program runs: read once.
std::map<QByteArray, QByteArray> outlineTables(const QRawFont &raw)
{
    // Guards the cache, which every caller of this function shares.
    static QMutex mutex;
    static QHash<QString, std::map<QByteArray, QByteArray>> cache;
    // Faces are told apart by family and style only, the same test addFont uses to avoid
    // registering a face twice.
    const QString key = raw.familyName() + QLatin1Char('|') + raw.styleName();
    QMutexLocker lock(&mutex);
    auto it = cache.find(key);
    if (it == cache.end()) {
        std::map<QByteArray, QByteArray> tables;
        for (const char *tag : OutlineTables) {
            const QByteArray t = raw.fontTable(tag);
            // Absent tables are not stored; hasOutlines and the subset check for the ones they
            // need.
            if (!t.isEmpty())
                tables.emplace(QByteArray(tag), t);
        }
        it = cache.insert(key, tables);
    }
    // A copy of the cached map is returned, so callers may replace its tables freely.
    return *it;
}

bool hasOutlines(const QRawFont &raw)
{
    // The tables without which the subset cannot be built; cvt, fpgm, prep and OS/2 are embedded
    // only when present.
    const std::map<QByteArray, QByteArray> tables = outlineTables(raw);
    for (const char *needed : {"glyf", "head", "hhea", "hmtx", "loca", "maxp"})
        if (!tables.count(needed))
            return false;
    return true;
}

// The font's TrueType file put back together from its tables, keeping the outlines of the
// glyphs in `used` (and of the parts they are built from) and leaving the others empty, so
// glyph numbers stay those of the font. Empty when the tables are not as expected.
QByteArray trueTypeSubset(const QRawFont &raw, QSet<quint32> used)
{
    // `tables` is a copy and `used` is taken by value, so both are rewritten here without touching
    // the cache or the caller's set.
    std::map<QByteArray, QByteArray> tables = outlineTables(raw);
    const QByteArray head = tables["head"], maxp = tables["maxp"], glyf = tables["glyf"],
                     loca = tables["loca"];
    // head must reach its loca-format field at offset 50 and maxp its glyph count at offset 4.
    if (head.size() < 54 || maxp.size() < 6)
        return {};
    // Long loca entries are 32-bit byte offsets; short ones are 16-bit and hold the offset halved,
    // hence the doubling in `offset`.
    const bool longOffsets = be16(head, 50) == 1;
    const int glyphs = be16(maxp, 4);
    // loca has one entry more than there are glyphs, the last marking the end of the final glyph.
    if (loca.size() < (glyphs + 1) * (longOffsets ? 4 : 2))
        return {};
    const auto offset = [&](int g) -> qsizetype {
        return longOffsets ? qsizetype(be32(loca, g * 4)) : qsizetype(be16(loca, g * 2)) * 2;
    };
    // Composite glyphs name their parts.
    used.insert(0);
    // Each glyph is examined once: a part is pushed only when it is first added to `used`, so
    // shared or nested parts cannot loop.
    QList<quint32> pending(used.begin(), used.end());
    while (!pending.isEmpty()) {
        const quint32 g = pending.takeLast();
        // Ids past the font's glyph count have no outline and are skipped.
        if (int(g) >= glyphs)
            continue;
        const qsizetype from = offset(int(g)), to = offset(int(g) + 1);
        // Simple glyphs (a non-negative contour count), empty glyphs and glyphs running past glyf
        // name no parts; a composite's components start after its 10-byte header.
        if (to - from < 10 || to > glyf.size() || qint16(be16(glyf, from)) >= 0)
            continue;
        qsizetype at = from + 10;
        for (;;) {
            if (at + 4 > to)
                break;
            // Each component record is flags, glyph index, two arguments of one byte each or two
            // (flag 0x1), then an optional transform: one scale (0x8), separate x and y scales
            // (0x40) or a two-by-two matrix (0x80), two bytes a value.
            const quint16 flags = be16(glyf, at);
            const quint32 part = be16(glyf, at + 2);
            if (!used.contains(part)) {
                used.insert(part);
                pending.append(part);
            }
            at += 4 + ((flags & 0x1) ? 4 : 2);
            if (flags & 0x8)
                at += 2;
            else if (flags & 0x40)
                at += 4;
            else if (flags & 0x80)
                at += 8;
            // Flag 0x20 says another component follows; without it the record list ends.
            if (!(flags & 0x20))
                break;
        }
    }
    // The font ends at the last glyph drawn: reports use the low glyphs of a font, and the
    // per-glyph tables of all the others would be most of the file. Metrics not laid out as
    // expected are kept whole, with every glyph number.
    int kept = glyphs;
    const QByteArray hhea = tables["hhea"], hmtx = tables["hmtx"];
    // hhea's field at offset 34 counts the glyphs with a full four-byte advance and bearing pair
    // in hmtx; the glyphs after them store only a two-byte bearing.
    const int metrics = hhea.size() >= 36 ? be16(hhea, 34) : 0;
    // With 1000 glyphs, 900 full metrics and glyph 119 the highest used, kept is 120: hmtx keeps
    // 480 bytes of pairs and both counts become 120. Were the highest 949, all 3600 bytes of pairs
    // stay, plus 50 two-byte bearings.
    if (metrics >= 1 && metrics <= glyphs && hmtx.size() >= metrics * 4 + (glyphs - metrics) * 2) {
        kept = 1;
        for (const quint32 g : std::as_const(used))
            if (int(g) < glyphs)
                kept = std::max(kept, int(g) + 1);
        const int keptMetrics = std::min(metrics, kept);
        QByteArray newHmtx = hmtx.left(keptMetrics * 4);
        if (kept > keptMetrics)
            newHmtx += hmtx.mid(metrics * 4, (kept - keptMetrics) * 2);
        QByteArray newHhea = hhea, newMaxp = maxp;
        // Both counts are big-endian 16-bit fields, patched in copies of the original tables.
        newHhea[34] = char(keptMetrics >> 8);
        newHhea[35] = char(keptMetrics);
        newMaxp[4] = char(kept >> 8);
        newMaxp[5] = char(kept);
        tables["hmtx"] = newHmtx;
        tables["hhea"] = newHhea;
        tables["maxp"] = newMaxp;
    }

    QByteArray newGlyf, newLoca;
    // Writes kept + 1 loca entries, the extra one closing the last glyph; a glyph not in `used`
    // gets the same offset as the next, so it has no outline but keeps its number.
    for (int g = 0; g <= kept; ++g) {
        if (longOffsets)
            append32(newLoca, quint32(newGlyf.size()));
        else
            append16(newLoca, quint16(newGlyf.size() / 2));
        if (g == kept || !used.contains(quint32(g)))
            continue;
        const qsizetype from = offset(g), to = offset(g + 1);
        if (to > from && to <= glyf.size()) {
            newGlyf += glyf.mid(from, to - from);
            // Padding every outline to four bytes keeps each offset even, as the halved short
            // format needs.
            while (newGlyf.size() % 4)
                newGlyf += '\0';
        }
    }
    tables["glyf"] = newGlyf;
    tables["loca"] = newLoca;

    // The directory's search fields come from the largest power of two not above the table count:
    // ten tables give power 8, log 3, search range 128 and range shift 32.
    const auto n = quint16(tables.size());
    quint16 power = 1, log = 0;
    while (power * 2 <= n) {
        power *= 2;
        ++log;
    }
    QByteArray out;
    append32(out, 0x00010000);
    append16(out, n);
    append16(out, quint16(power * 16));
    append16(out, log);
    append16(out, quint16(n * 16 - power * 16));
    // Table data starts after the 12-byte header and one 16-byte directory entry per table.
    quint32 at = 12 + 16 * n;
    QByteArray body;
    // std::map yields the tags in ascending byte order, the order the directory lists them in;
    // each table is padded to four bytes, its checksum is the sum of its big-endian 32-bit words,
    // and the recorded length stays unpadded.
    for (const auto &[tag, data] : tables) {
        QByteArray padded = data;
        while (padded.size() % 4)
            padded += '\0';
        quint32 sum = 0;
        for (int i = 0; i < padded.size(); i += 4)
            sum += be32(padded, i);
        out += tag;
        append32(out, sum);
        append32(out, at);
        append32(out, quint32(data.size()));
        at += quint32(padded.size());
        body += padded;
    }
    return out + body;
}

} // namespace

// One registered face: the glyphs looked up and drawn with it, their advances and the character
// each drawn glyph stands for, collected while pages are written and read back by document().
struct PdfFile::Font
{
    QRawFont raw; // at one pixel per font unit
    double unitsPerEm = 1000;
    QByteArray name;
    // What a character is drawn with. Reports use few characters many times: the ones below
    // U+10000 are looked up in blocks of 256 made when first needed, the others in a map.
    struct Glyph
    {
        double advance = 0; // font units
        quint32 id = 0;
        // `known` marks an entry whose id and advance are filled in; `drawn` marks one already
        // offered to unicodeOf.
        bool known = false;
        bool drawn = false;
    };
    using Block = std::array<Glyph, 256>;
    // Indexed by the high byte of a code point below U+10000; each block is allocated on its first
    // lookup.
    std::array<std::unique_ptr<Block>, 256> blocks;
    std::unordered_map<char32_t, Glyph> astral;
    QHash<quint32, double> advanceOf;   // font units
    QHash<quint32, char32_t> unicodeOf; // the glyphs drawn, with a character each
    // Set by text(); only fonts with text on some page are embedded.
    bool used = false;

    Glyph &glyph(char32_t c)
    {
        Glyph *g;
        // U+00E9 lands in block 0 at slot 0xE9; U+1F600 goes to the map.
        if (c < 0x10000) {
            std::unique_ptr<Block> &block = blocks[c >> 8];
            if (!block)
                block = std::make_unique<Block>();
            g = &(*block)[c & 0xFF];
        } else {
            g = &astral[c];
        }
        if (!g->known) {
            const QVector<quint32> ids = raw.glyphIndexesForString(QString::fromUcs4(&c, 1));
            // A character the font lacks, or one that maps to several glyphs, is drawn with glyph
            // 0.
            g->id = ids.size() == 1 ? ids.first() : 0;
            // Advances are cached per glyph id, so characters sharing a glyph ask the font once.
            auto a = advanceOf.constFind(g->id);
            if (a == advanceOf.cend()) {
                const QList<QPointF> found = raw.advancesForGlyphIndexes(QList<quint32>{g->id});
                // At one pixel per font unit the x advance is already in font units.
                a = advanceOf.insert(g->id, found.isEmpty() ? 0 : found.first().x());
            }
            g->advance = *a;
            g->known = true;
        }
        return *g;
    }
};

namespace {

// Calls `each` with every character of `text`, surrogate pairs joined.
template<typename Each>
void forEachCharacter(const QString &text, Each each)
{
    const QChar *p = text.constData();
    const QChar *end = p + text.size();
    while (p != end) {
        // A high surrogate not followed by a low one, and a lone low surrogate, are passed on as
        // their own code.
        char32_t c = p->unicode();
        ++p;
        if (QChar::isHighSurrogate(c) && p != end && p->isLowSurrogate()) {
            c = QChar::surrogateToUcs4(char16_t(c), p->unicode());
            ++p;
        }
        each(c);
    }
}

} // namespace

PdfFile::PdfFile(QSizeF pagePoints)
    : m_size(pagePoints)
{}

PdfFile::~PdfFile() = default;

int PdfFile::addFont(const QFont &font)
{
    QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid())
        return -1;
    // With the pixel size equal to unitsPerEm, every metric the raw font reports is in font units,
    // which advance, ascent and descent scale by size / unitsPerEm.
    raw.setPixelSize(raw.unitsPerEm());
    // A face already registered returns its earlier index, before the outline check below.
    for (int i = 0; i < int(m_fonts.size()); ++i)
        if (m_fonts.at(i)->raw.familyName() == raw.familyName()
            && m_fonts.at(i)->raw.styleName() == raw.styleName())
            return i;
    auto f = std::make_unique<Font>();
    if (!hasOutlines(raw))
        return -1;
    f->raw = raw;
    f->unitsPerEm = raw.unitsPerEm();
    // The PDF name keeps only the ASCII letters, digits and hyphens of family-style, so "DejaVu
    // Sans" in "Bold" becomes DejaVuSans-Bold.
    for (const QChar ch : raw.familyName() + QLatin1Char('-') + raw.styleName())
        if ((ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))
            || (ch >= QLatin1Char('a') && ch <= QLatin1Char('z'))
            || (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || ch == QLatin1Char('-'))
            f->name += char(ch.unicode());
    m_fonts.push_back(std::move(f));
    return int(m_fonts.size()) - 1;
}

double PdfFile::advance(int font, double size, const QString &text)
{
    Font &f = *m_fonts.at(font);
    double w = 0;
    forEachCharacter(text, [&](char32_t c) { w += f.glyph(c).advance; });
    // A 2048-unit font whose characters add up to 1139 units measures 1139 × 10 / 2048 ≈ 5.56
    // points at size 10.
    return w * size / f.unitsPerEm;
}

double PdfFile::ascent(int font, double size) const
{
    const Font &f = *m_fonts.at(font);
    return f.raw.ascent() * size / f.unitsPerEm;
}

double PdfFile::descent(int font, double size) const
{
    const Font &f = *m_fonts.at(font);
    return f.raw.descent() * size / f.unitsPerEm;
}

QByteArray &PdfFile::page()
{
    // The first drawing call starts the first page, so callers need not call newPage before
    // drawing.
    if (m_pages.isEmpty())
        newPage();
    return m_pages.last();
}

void PdfFile::newPage()
{
    // Must come before the append: afterwards it would write ET into the new page and leave the
    // old page's text object open.
    endText();
    m_pages.append(QByteArray());
    m_pages.last().reserve(32 * 1024);
    // Each page's content stream starts from the reader's default state, black fill and stroke, so
    // the cache is reset; -1 matches no real width, font or size, forcing their first use on the
    // page to be written.
    m_fillColor = Qt::black;
    m_strokeColor = Qt::black;
    m_lineWidth = -1;
    m_textFont = -1;
    m_textSize = -1;
}

// Runs of text share one text object; shapes are drawn outside it.
void PdfFile::endText()
{
    if (!m_inText)
        return;
    m_pages.last() += "ET\n";
    m_inText = false;
}

void PdfFile::text(int font, double size, QPointF baseline, const QString &text)
{
    if (text.isEmpty())
        return;
    QByteArray &out = page();
    // Text is always drawn black; the fill colour is set back before the text object opens when a
    // fill left another.
    if (m_fillColor != Qt::black) {
        putColor(out, Qt::black, "rg");
        m_fillColor = Qt::black;
    }
    Font &f = *m_fonts.at(font);
    f.used = true;
    // Consecutive runs share this BT object until fill, line, a new page or document closes it.
    if (!m_inText) {
        out += "BT\n";
        m_inText = true;
        m_placed = false;
    }
    // The font and size stay set across text objects until the page ends.
    if (font != m_textFont || size != m_textSize) {
        out += "/F";
        out += QByteArray::number(font);
        out += ' ';
        put(out, size);
        out += "Tf\n";
        m_textFont = font;
        m_textSize = size;
    }
    // Where the text starts: the first run of a text object is placed, the next ones are
    // moved from the one before, in the hundredths written (so nothing adds up).
    qint64 x, y;
    // PDF measures y upward from the bottom, so the baseline is turned around the page height; a
    // coordinate too large for hundredths puts the run at the origin.
    if (!inHundredths(baseline.x(), x) || !inHundredths(m_size.height() - baseline.y(), y)) {
        x = 0;
        y = 0;
    }
    // After a run at x 72.00, y 500.00, one at x 100.00 on the same line writes "28.00 0.00 Td";
    // moving by differences of the rounded values lands each run exactly on its own rounded
    // position.
    if (m_placed) {
        putHundredths(out, x - m_lineX);
        putHundredths(out, y - m_lineY);
        out += "Td (";
    } else {
        // Tm sets the text matrix to a plain translation, placing the first run absolutely.
        out += "1 0 0 1 ";
        putHundredths(out, x);
        putHundredths(out, y);
        out += "Tm (";
        m_placed = true;
    }
    m_lineX = x;
    m_lineY = y;
    // Two bytes a glyph, with the three that end or escape a string and the carriage return
    // (which a reader would turn into a line feed) escaped: at most four bytes a UTF-16 unit.
    const qsizetype at = out.size();
    // Reserves the worst case and trims afterwards: a character below U+10000 writes two glyph
    // bytes, each escaped at most once, and a surrogate pair writes two bytes for its two units.
    out.resize(at + 4 * text.size());
    char *p = out.data() + at;
    auto byte = [&p](quint32 b) {
        if (b == '(' || b == ')' || b == '\\') {
            *p++ = '\\';
        } else if (b == '\r') {
            *p++ = '\\';
            b = 'r';
        }
        *p++ = char(b);
    };
    forEachCharacter(text, [&](char32_t c) {
        Font::Glyph &g = f.glyph(c);
        // The first character drawn with a glyph is the one its ToUnicode entry will give back.
        if (!g.drawn) {
            g.drawn = true;
            if (!f.unicodeOf.contains(g.id))
                f.unicodeOf.insert(g.id, c);
        }
        // The glyph id is written as a two-byte big-endian code, matching the Identity-H encoding
        // and identity glyph map document() declares.
        byte((g.id >> 8) & 0xFF);
        byte(g.id & 0xFF);
    });
    out.resize(p - out.constData());
    out += ") Tj\n";
}

void PdfFile::fill(const QRectF &rect, const QColor &color)
{
    QByteArray &out = page();
    endText();
    if (m_fillColor != color) {
        putColor(out, color, "rg");
        m_fillColor = color;
    }
    put(out, rect.left());
    // PDF places a rectangle by its lower left corner: on an 842-point page, a rect from y 100 to
    // y 120 is written at 722.
    put(out, m_size.height() - rect.bottom());
    put(out, rect.width());
    put(out, rect.height());
    out += "re f\n";
}

void PdfFile::line(QPointF from, QPointF to, const QColor &color, double width)
{
    QByteArray &out = page();
    endText();
    // Stroke colour and width are written only when they differ from the page's current ones.
    if (m_strokeColor != color) {
        putColor(out, color, "RG");
        m_strokeColor = color;
    }
    if (m_lineWidth != width) {
        put(out, width);
        out += "w\n";
        m_lineWidth = width;
    }
    put(out, from.x());
    put(out, m_size.height() - from.y());
    out += "m ";
    put(out, to.x());
    put(out, m_size.height() - to.y());
    out += "l S\n";
}

QByteArray PdfFile::document()
{
    // An empty document still gets one blank page.
    if (m_pages.isEmpty())
        newPage();
    endText();
    // Objects are written as they are made, each at its number's place in the cross-reference
    // table: the fonts used (five objects each), each page's contents and page, then the
    // catalog, page tree and information, which were given numbers 1 to 3.
    QByteArray out;
    // A capacity guess: compressed pages take about a third of their size or less, plus room for
    // each page's objects, and 64 KB per embedded font.
    qsizetype size = 1024;
    for (const QByteArray &content : std::as_const(m_pages))
        size += content.size() / 3 + 256;
    for (const auto &f : m_fonts)
        size += f->used ? 64 * 1024 : 0;
    out.reserve(size);
    out += "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    // Entry 0 is the free head of the cross-reference table and 1 to 3 are reserved for the
    // catalog, page tree and information written last; every other object takes the next number
    // when added.
    QVector<qsizetype> offsets(4, 0);
    // Records the byte offset at which object `number` starts, for the cross-reference table; a
    // null `data` makes a plain object, anything else a stream.
    const auto object = [&](int number, const QByteArray &head, const QByteArray &data = {}) {
        offsets[number] = out.size();
        out += QByteArray::number(number);
        out += " 0 obj\n";
        out += head;
        if (!data.isNull()) {
            out += "\nstream\n";
            out += data;
            out += "\nendstream";
        }
        out += "\nendobj\n";
    };
    const auto add = [&](const QByteArray &head, const QByteArray &data = {}) {
        offsets.append(0);
        object(int(offsets.size()) - 1, head, data);
        return int(offsets.size()) - 1;
    };
    // /Length is the byte count of the data as stored, after compression.
    const auto streamHead = [](const QByteArray &entries, const QByteArray &data) {
        return "<< " + entries + " /Length " + QByteArray::number(data.size()) + " >>";
    };
    QByteArray fontResources;
    for (int i = 0; i < int(m_fonts.size()); ++i) {
        Font &f = *m_fonts.at(i);
        if (!f.used)
            continue;
        // PDF widths are in thousandths of an em: a 1139-unit advance in a 2048-unit font is
        // written as 556.
        const double k = 1000.0 / f.unitsPerEm;
        // Only the glyphs actually drawn are listed, embedded and mapped back to text, sorted by
        // id.
        QList<quint32> used = f.unicodeOf.keys();
        std::sort(used.begin(), used.end());
        QByteArray widths = "[";
        for (const quint32 g : used)
            widths += QByteArray::number(g) + " ["
                      + QByteArray::number(qRound(f.advanceOf.value(g) * k)) + "] ";
        widths += ']';
        QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                          "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> "
                          "def\n/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                          "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
        // The glyph-to-text pairs go in groups of at most 100, the most one bfchar block may hold.
        for (int from = 0; from < used.size(); from += 100) {
            const int n = std::min<int>(100, int(used.size()) - from);
            cmap += QByteArray::number(n) + " beginbfchar\n";
            for (int j = from; j < from + n; ++j) {
                cmap += '<';
                putHex4(cmap, used.at(j));
                cmap += "> <";
                const char32_t c = f.unicodeOf.value(used.at(j));
                // A character above U+FFFF is written as its two UTF-16 units.
                for (const QChar u : QString::fromUcs4(&c, 1))
                    putHex4(cmap, u.unicode());
                cmap += ">\n";
            }
            cmap += "endbfchar\n";
        }
        cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend";
        const QByteArray head = outlineTables(f.raw)["head"];
        // The font box is head's xMin, yMin, xMax and yMax at offsets 36 to 42, read signed and
        // scaled to thousandths; 0 when head is short.
        const auto box = [&](int at) {
            return QByteArray::number(head.size() >= 54 ? qRound(be16s(head, at) * k) : 0);
        };
        const QByteArray file = trueTypeSubset(f.raw, QSet<quint32>(used.begin(), used.end()));
        // A font whose tables cannot be rebuilt makes the whole document empty, which save reports
        // as failure.
        if (file.isEmpty())
            return {};
        // Length1 gives the uncompressed size of the font file.
        const QByteArray packedFile = deflate(file, 6);
        const int program
            = add(streamHead("/Filter /FlateDecode /Length1 " + QByteArray::number(file.size()),
                             packedFile),
                  packedFile);
        // QRawFont's descent is positive below the baseline, while the descriptor wants it
        // negative.
        const int descriptor
            = add("<< /Type /FontDescriptor /FontName /" + f.name + " /Flags 32 /FontBBox ["
                  + box(36) + ' ' + box(38) + ' ' + box(40) + ' ' + box(42)
                  + "] /ItalicAngle 0 /Ascent " + QByteArray::number(qRound(f.raw.ascent() * k))
                  + " /Descent " + QByteArray::number(-qRound(f.raw.descent() * k)) + " /CapHeight "
                  + QByteArray::number(qRound(f.raw.capHeight() * k)) + " /StemV 80 /FontFile2 "
                  + QByteArray::number(program) + " 0 R >>");
        // The codes text() writes are glyph ids, so the CID font maps them to glyphs unchanged and
        // /W gives each drawn glyph its width.
        const int cid = add("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + f.name
                            + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
                              "/Supplement 0 >> /FontDescriptor "
                            + QByteArray::number(descriptor)
                            + " 0 R /CIDToGIDMap /Identity /DW 1000 /W " + widths + " >>");
        const QByteArray packedMap = deflate(cmap, 6);
        const int toUnicode = add(streamHead("/Filter /FlateDecode", packedMap), packedMap);
        const int type0
            = add("<< /Type /Font /Subtype /Type0 /BaseFont /" + f.name
                  + " /Encoding /Identity-H /DescendantFonts [" + QByteArray::number(cid)
                  + " 0 R] /ToUnicode " + QByteArray::number(toUnicode) + " 0 R >>");
        // The resource name is /F plus the font's index, the same name text() selects with Tf.
        fontResources += "/F" + QByteArray::number(i) + ' ' + QByteArray::number(type0) + " 0 R ";
    }
    QByteArray mediaBox = "[0 0 ";
    put(mediaBox, m_size.width());
    put(mediaBox, m_size.height());
    mediaBox += ']';
    QByteArray kids;
    // Pages are compressed only now, after the fonts, possibly on several threads.
    const QVector<QByteArray> packedPages = deflatePages(m_pages);
    for (const QByteArray &packed : packedPages) {
        const int contents = add(streamHead("/Filter /FlateDecode", packed), packed);
        // Every page lists every embedded font among its resources, whether or not it draws with
        // it; /Parent names the page tree's reserved number 2.
        const int pageObject
            = add("<< /Type /Page /Parent 2 0 R /MediaBox " + mediaBox + " /Resources << /Font << "
                  + fontResources + ">> >> /Contents " + QByteArray::number(contents) + " 0 R >>");
        kids += QByteArray::number(pageObject) + " 0 R ";
    }
    // The reserved objects come last because the page tree needs the numbers of all the pages.
    object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    object(2,
           "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(m_pages.size())
               + " >>");
    // The creator string serves as the producer too.
    object(3,
           "<< /Title " + textString(m_title) + " /Creator " + textString(m_creator) + " /Producer "
               + textString(m_creator) + " >>");

    const qsizetype xref = out.size();
    // Each entry is a 10-digit offset, generation and n, with the trailing blank making the fixed
    // 20 bytes; the free entry 0 opens the list and /Size counts it.
    out += "xref\n0 " + QByteArray::number(offsets.size()) + "\n0000000000 65535 f \n";
    for (int i = 1; i < offsets.size(); ++i)
        out += QByteArray::number(offsets.at(i)).rightJustified(10, '0') + " 00000 n \n";
    // startxref gives the byte offset of the table, so a reader can find it from the end of the
    // file.
    out += "trailer\n<< /Size " + QByteArray::number(offsets.size())
           + " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

bool PdfFile::save(const QString &file)
{
    const QByteArray pdf = document();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves an existing file as it was.
    QSaveFile f(file);
    if (pdf.isEmpty() || !f.open(QIODevice::WriteOnly))
        return false;
    f.write(pdf);
    return f.commit();
}
