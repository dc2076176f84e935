#pragma once

// The user's notation in tests of typed numbers: a locale named by the environment for one scope, and the
// full-width forms a Japanese input method types.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace typed_notation {

class LocaleScope
{
public:
    explicit LocaleScope(const char* name)
        : mHad(qEnvironmentVariableIsSet("LC_ALL"))
        , mOld(qgetenv("LC_ALL"))
    {
        qputenv("LC_ALL", name);
    }
    ~LocaleScope()
    {
        if (mHad)
            qputenv("LC_ALL", mOld);
        else
            qunsetenv("LC_ALL");
    }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

private:
    bool mHad;
    QByteArray mOld;
};

inline QString fullWidth(const QString& text)
{
    QString wide = text;
    for (QChar& c : wide) {
        if (c.unicode() > 0x20 && c.unicode() < 0x7f)
            c = QChar(char16_t(c.unicode() + 0xfee0));
    }
    return wide;
}

} // namespace typed_notation
