/*
 * The fakes record every call as a prefixed string in one list, so asked and closed each recover
 * their own kind, in order, by stripping the prefix. m_running counts down the close requests
 * still needed for each lower-case name.
 */
#include "ProgramFakes.h"

#include <QDir>

namespace {

const QString kAsked = QStringLiteral("activo ");
const QString kClosed = QStringLiteral("terminar ");

QStringList withPrefix(const QStringList &calls, const QString &prefix)
{
    QStringList out;
    for (const QString &c : calls)
        if (c.startsWith(prefix))
            out << c.mid(prefix.size());
    return out;
}

} // namespace

void FakeProgramControl::run(const QString &name, int requestsToEnd)
{
    // A count of 0 or less is stored as -1, which TerminarPrograma never counts down; for example,
    // run("x", 2) ends x at its second close request.
    m_running.insert(name.toLower(), requestsToEnd > 0 ? requestsToEnd : -1);
}

bool FakeProgramControl::ProgramaActivo(const QString &name)
{
    calls << kAsked + name;
    return m_running.contains(name.toLower());
}

void FakeProgramControl::TerminarPrograma(const QString &name)
{
    calls << kClosed + name;
    // failures is looked up by the exact name, not the lower-case one. A failing request throws
    // after being recorded but before counting down, so it does not bring the program nearer to
    // its end.
    if (failures.contains(name))
        throw ProgramControlError(failures.value(name));
    const auto it = m_running.find(name.toLower());
    if (it != m_running.end() && *it > 0 && --*it == 0)
        m_running.erase(it);
}

QStringList FakeProgramControl::asked() const
{
    return withPrefix(calls, kAsked);
}

QStringList FakeProgramControl::closed() const
{
    return withPrefix(calls, kClosed);
}

bool FakeProgramStarter::start(const QString &folder, const QString &fileName, QString *)
{
    started << QDir(folder).filePath(fileName);
    return true;
}
