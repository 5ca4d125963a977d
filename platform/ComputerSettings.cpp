/*
 * Keeps named values as "name=value" lines of the [Equipo] section of an INI-style UTF-8 file in
 * the given folder. Reading scans the lines in order, noting when it is inside a section named
 * Equipo (in any case), and returns the first matching entry's unescaped value. Writing reads
 * every line, replaces the entry in the first Equipo section or adds it, and writes the whole file
 * again. escaped and unescaped are a pair, so a stored value survives the reader's trimming
 * unchanged.
 */
#include "ComputerSettings.h"

#include "FileAccess.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

const QString kSection = QStringLiteral("Equipo");

// Backslash, line ends, and the blanks at either end of a value (which the reader trims
// away with the line's own) are written as escapes, so a value reads back exactly.
QString escaped(const QString &value)
{
    int first = 0;
    while (first < value.size() && value.at(first).isSpace())
        ++first;
    int last = int(value.size());
    while (last > first && value.at(last - 1).isSpace())
        --last;
    QString out;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (i < first || i >= last)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QString unescaped(const QString &value)
{
    QString out;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash at the very end of the value has nothing to escape and is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value.at(++i);
        const QString cifras = value.mid(i + 1, 4);
        const bool hex = next == QLatin1Char('u') && cifras.size() == 4
                         && std::all_of(cifras.cbegin(), cifras.cend(), [](QChar d) {
                                return (d.unicode() < 128 && d.isDigit())
                                       || QStringLiteral("abcdefABCDEF").contains(d);
                            });
        if (next == QLatin1Char('n')) {
            out += QLatin1Char('\n');
        } else if (next == QLatin1Char('r')) {
            out += QLatin1Char('\r');
        } else if (hex) {
            out += QChar(ushort(cifras.toUInt(nullptr, 16)));
            // Skips the four digits; the loop's own increment then moves past the last one.
            i += 4;
        } else {
            // Any other escaped character, the backslash itself included, stands for itself.
            out += next;
        }
    }
    return out;
}

// The file is UTF-8: half of a surrogate pair would come back as another character.
bool enUtf8(const QString &text)
{
    // A lone surrogate comes back from UTF-8 as a replacement character, so the comparison fails.
    return QString::fromUtf8(text.toUtf8()) == text;
}

QStringList readLines(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file reads as no lines: value gives "", and GuardarDato starts a new
    // section.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    text.remove(QLatin1Char('\r'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // The final line end leaves an empty last piece, which is dropped so that rewriting adds no
    // blank line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool isSection(const QString &line, QString *name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']')))
        return false;
    *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

// The value part of a "name=value" line of `name`, or nothing.
std::optional<QString> valueOf(const QString &line, const QString &name)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
        return {};
    const int eq = t.indexOf(QLatin1Char('='));
    // eq <= 0 rejects lines without "=" and lines whose name is empty.
    if (eq <= 0 || t.left(eq).trimmed().compare(name, Qt::CaseInsensitive) != 0)
        return {};
    return unescaped(t.mid(eq + 1).trimmed());
}

} // namespace

ComputerSettings::ComputerSettings(QString folder)
    : m_folder(std::move(folder))
{}

QString ComputerSettings::fileName() const
{
    return QDir(m_folder).filePath(QStringLiteral("ConfiguracionEquipo.ini"));
}

QString ComputerSettings::value(const QString &name) const
{
    const QString key = name.trimmed();
    if (key.isEmpty())
        return {};
    QString section;
    bool inside = false;
    for (const QString &line : readLines(fileName())) {
        if (isSection(line, &section)) {
            // Every Equipo section is searched in turn, not only the first.
            inside = section.compare(kSection, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (inside)
            if (auto v = valueOf(line, key))
                return *v;
    }
    return {};
}

QString ComputerSettings::LeerDato(const QString &name, int field) const
{
    if (field < 1)
        return {};
    const QStringList fields = value(name).split(QLatin1Char('|'));
    // With "T01|Servidor Central", field 2 gives "Servidor Central" and field 3 gives "". A
    // missing setting splits into one empty field.
    return field <= fields.size() ? fields.at(field - 1) : QString();
}

bool ComputerSettings::GuardarDato(const QString &name, const QString &value)
{
    const QString key = name.trimmed();
    // Such names would be read back as another name, a section header or a comment, or would break
    // the line.
    if (key.isEmpty() || key.contains(QLatin1Char('=')) || key.contains(QLatin1Char('\n'))
        || key.contains(QLatin1Char('\r')) || !enUtf8(key) || !enUtf8(value)
        || key.startsWith(QLatin1Char('[')) || key.startsWith(QLatin1Char(';'))
        || key.startsWith(QLatin1Char('#')))
        return false;
    const QString entry = key + QLatin1Char('=') + escaped(value);

    QStringList lines = readLines(fileName());
    QString section;
    int sectionStart = -1;
    int sectionEnd = -1; // one past the section's last line
    int existing = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (isSection(lines.at(i), &section)) {
            if (sectionStart >= 0 && sectionEnd < 0)
                sectionEnd = i;
            if (section.compare(kSection, Qt::CaseInsensitive) == 0 && sectionStart < 0)
                sectionStart = i;
            continue;
        }
        // Only the first Equipo section is searched for an entry to replace.
        if (sectionStart >= 0 && sectionEnd < 0 && existing < 0 && valueOf(lines.at(i), key))
            existing = i;
    }
    if (sectionStart >= 0 && sectionEnd < 0)
        sectionEnd = int(lines.size());

    if (existing >= 0) {
        lines[existing] = entry;
    } else if (sectionStart >= 0) {
        int at = sectionEnd;
        // The entry goes after the section's last non-blank line, so blank lines before the next
        // header stay in place. The entry never goes above the header itself.
        while (at > sectionStart + 1 && lines.at(at - 1).trimmed().isEmpty())
            --at;
        lines.insert(at, entry);
    } else {
        // A new section is set off from earlier text by one blank line.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << QLatin1Char('[') + kSection + QLatin1Char(']') << entry;
    }

    // The computer's settings are its user's alone; the rename keeps the file's mode.
    if (!createPrivateFolder(m_folder) || !createPrivateFile(fileName()))
        return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file as it was.
    QSaveFile out(fileName());
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    return commitDurably(out);
}
