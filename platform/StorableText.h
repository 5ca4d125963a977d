#pragma once

#include <QString>
#include <QVariantList>

// Text a column keeps exactly, on every engine: no NUL (a server cuts a text there or refuses
// it, and so do the suite's other programs reading the database), nothing UTF-8 cannot carry
// (half of a surrogate pair), neither U+FFFE nor U+FFFF (SQLite reads them back as U+FFFD), and
// no U+FEFF to begin with (taken for a byte-order mark and dropped: by SQLite as Qt's driver
// hands it the text, by Qt's PostgreSQL driver as it reads it back).
bool isStorableText(const QString &text);

// What every write says of any other text, whatever the engine.
QString unstorableTextMessage();

// Throws DbError with that message when one of `values` is a text no column keeps exactly.
void refuseUnstorableText(const QVariantList &values);

// What every read says of a value it is given that is such a text (a search for it): no
// column holds one, and each engine would take it its own way (a server refuses a NUL, SQLite
// reads a text only up to it and drops a leading U+FEFF), so every engine refuses it alike.
QString unsearchableTextMessage();
void refuseUnsearchableText(const QVariantList &values);
