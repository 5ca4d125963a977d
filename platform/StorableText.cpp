/*
 * Checks text against the storable-text rule and turns a failure into a DbError; the two refuse
 * functions share one helper and differ only in the message they throw.
 */
#include "StorableText.h"

#include "DbError.h"

bool isStorableText(const QString &text)
{
    // Only a leading U+FEFF is refused; one further into the text passes the loop below.
    if (text.startsWith(QChar(0xFEFF)))
        return false;
    const QChar *p = text.constData();
    const QChar *const end = p + text.size();
    for (; p != end; ++p) {
        const char16_t u = p->unicode();
        if (u == 0 || u == 0xFFFE || u == 0xFFFF || QChar::isLowSurrogate(u))
            return false;
        // A high surrogate must be followed by a low one, and the pair is then skipped together,
        // so a low surrogate met on its own is always an unpaired one.
        if (QChar::isHighSurrogate(u)) {
            if (p + 1 == end || !p[1].isLowSurrogate())
                return false;
            ++p;
        }
    }
    return true;
}

QString unstorableTextMessage()
{
    return QStringLiteral("El texto tiene caracteres que no se pueden guardar (un carácter nulo "
                          "o un carácter no válido). Quítelos y vuelva a intentarlo.");
}

QString unsearchableTextMessage()
{
    return QStringLiteral("El texto buscado tiene caracteres que no se pueden buscar (un carácter "
                          "nulo o un carácter no válido). Quítelos y vuelva a intentarlo.");
}

namespace {

void refuse(const QVariantList &values, const QString &message)
{
    // Only QString values are checked; numbers, dates and byte arrays pass, and the first refused
    // text throws.
    for (const QVariant &v : values)
        if (v.typeId() == QMetaType::QString
            && !isStorableText(*static_cast<const QString *>(v.constData())))
            throw DbError(message);
}

} // namespace

void refuseUnstorableText(const QVariantList &values)
{
    refuse(values, unstorableTextMessage());
}

void refuseUnsearchableText(const QVariantList &values)
{
    refuse(values, unsearchableTextMessage());
}
