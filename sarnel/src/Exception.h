#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The tool's exception: one message text. Loading, migration and patch writing throw it;
// the opening of a project shows the text.
class Exception : public std::exception
{
public:
    explicit Exception(const QString& message);

    QString message() const { return mMessage; }
    const char* what() const noexcept override;

private:
    QString mMessage;
    QByteArray mUtf8;
};
