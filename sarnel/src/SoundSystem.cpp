#include "SoundSystem.h"

#include "Log.h"

#include <QMutex>
#include <QMutexLocker>

SoundSystem::SoundSystem(QObject* parent)
    : QObject(parent)
{
}

bool SoundSystem::initialize()
{
    writeLog(LogCategoryRuntime, LogLevelWarning, QStringLiteral("Sound system: no runtime is available."));
    return false;
}

void SoundSystem::uninitialize()
{
    emit uninitialized();
}

void SoundSystem::reinitialize()
{
    uninitialize();
    initialize();
}

bool SoundSystem::connectToGame(const QString& address, bool autoReconnect)
{
    writeLog(LogCategoryGeneral, LogLevelError,
             QStringLiteral("Cannot connect to \"%1\": live update is not available.").arg(address));
    return false;
}

void SoundSystem::disconnectFromGame()
{
}

QString SoundSystem::connectionStateText() const
{
    return tr("Live update is not available.");
}

SoundSystem* fileReadingSoundSystem()
{
    static QMutex mutex;
    static SoundSystem* system = nullptr;
    QMutexLocker locker(&mutex);
    if (!system) {
        system = new SoundSystem;
        system->initialize();
    }
    return system;
}
