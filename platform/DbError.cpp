/*
 * Keeps one process-wide explainer that explained() applies to a failure's text; until
 * setExplainer installs one, the text comes back unchanged.
 */
#include "DbError.h"

namespace {

DbError::Explainer &installedExplainer()
{
    static DbError::Explainer e;
    return e;
}

} // namespace

QString DbError::explained(const QString &text)
{
    const Explainer &e = installedExplainer();
    return e ? e(text) : text;
}

void DbError::setExplainer(Explainer e)
{
    installedExplainer() = std::move(e);
}
