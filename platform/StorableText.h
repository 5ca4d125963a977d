#pragma once

#include <QString>
#include <QVariantList>

// Text a column keeps exactly, on every engine: no NUL (a server cuts a text there or refuses
// it, and so do the suite's other programs reading the database), nothing UTF-8 cannot carry
// (half of a surrogate pair), and neither U+FFFE nor U+FFFF (SQLite reads them back as U+FFFD).
bool isStorableText(const QString &text);

// What every write says of any other text, whatever the engine.
QString unstorableTextMessage();

// Throws DbError with that message when one of `values` is a text no column keeps exactly.
void refuseUnstorableText(const QVariantList &values);
