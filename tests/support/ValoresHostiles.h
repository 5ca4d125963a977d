#pragma once

#include <QList>
#include <QString>

// What people type, paste or scan into a box: the one table of hostile texts every screen's
// boxes are tried with.
struct ValorHostil
{
    const char *nombre;
    QString texto;
};

inline QList<ValorHostil> valoresHostiles()
{
    QString nul = QStringLiteral("ab");
    nul.insert(1, QChar(0));
    // What UTF-8 cannot carry, and the two characters SQLite gives back as U+FFFD.
    const auto con
        = [](char16_t c) { return QStringLiteral("a") + QChar(c) + QStringLiteral("b"); };
    return {
        {"apostrophe", QStringLiteral("O'Brien d'Or '")},
        {"double quote", QStringLiteral("Bar \"La Plaza\"")},
        {"statement end", QStringLiteral("x'; delete from clientes;--")},
        {"per cent", QStringLiteral("100%")},
        {"underscore", QStringLiteral("a_b")},
        {"bracket", QStringLiteral("[Mesa]")},
        {"bar", QStringLiteral("a|b")},
        {"equals", QStringLiteral("a=b")},
        {"10 kB", QString(10240, QLatin1Char('x'))},
        {"NUL", nul},
        {"lone high surrogate", con(0xD83C)},
        {"lone low surrogate", con(0xDF7A)},
        {"U+FFFE", con(0xFFFE)},
        {"U+FFFF", con(0xFFFF)},
        // A byte-order mark pasted from a file, at the start (no engine gives it back) and
        // inside.
        {"leading U+FEFF", QChar(0xFEFF) + QStringLiteral("Bar")},
        {"inner U+FEFF", QStringLiteral("Bar") + QChar(0xFEFF) + QStringLiteral("Sol")},
        {"emoji", QStringLiteral("Caf\u00e9 \U0001F37A\U0001F44D")},
        {"blanks around", QStringLiteral("  Ana  ")},
        {"not a number", QStringLiteral("12a")},
        {"comma number", QStringLiteral("1,5")},
        {"negative", QStringLiteral("-3")},
    };
}
