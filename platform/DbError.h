#pragma once

#include <QString>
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

private:
    QString m_message;
};
