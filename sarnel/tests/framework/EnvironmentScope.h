#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <vector>

// Sets or unsets environment variables for one test and restores them afterwards.
class EnvironmentScope
{
public:
    void set(const char* name, const QByteArray& value)
    {
        remember(name);
        qputenv(name, value);
    }
    void unset(const char* name)
    {
        remember(name);
        qunsetenv(name);
    }
    ~EnvironmentScope()
    {
        for (auto it = mSaved.rbegin(); it != mSaved.rend(); ++it) {
            if (it->wasSet)
                qputenv(it->name, it->value);
            else
                qunsetenv(it->name);
        }
    }

private:
    void remember(const char* name)
    {
        mSaved.push_back({ name, qgetenv(name), qEnvironmentVariableIsSet(name) });
    }
    struct Saved
    {
        const char* name;
        QByteArray value;
        bool wasSet;
    };
    std::vector<Saved> mSaved;
};
