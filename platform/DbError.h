#pragma once

#include <QString>

#include <functional>
#include <stdexcept>

// A failing statement. what() and message() carry the engine's own text.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {}
    QString message() const { return m_message; }

    // A failure's text as the user is told it, for what the platform's own windows show: the
    // programs' common layer installs its Spanish causes (InstalarAvisoFallos); until then the
    // text as it is.
    static QString explained(const QString &text);
    using Explainer = std::function<QString(const QString &text)>;
    static void setExplainer(Explainer explainer);

private:
    QString m_message;
};
