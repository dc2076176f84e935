#pragma once

#include <QObject>

// The tool's owner of a runtime system and its output device.
//
// Stand-in until the runtime is wired in: it never initialises, never connects to a game and
// says so through its state text.
class SoundSystem : public QObject
{
    Q_OBJECT

public:
    explicit SoundSystem(QObject* parent = nullptr);

    // False: there is no runtime to start in this build.
    bool initialize();
    bool isInitialized() const { return false; }
    void uninitialize();
    // Stops and starts again, as when the user picks another output driver or device.
    void reinitialize();

    bool isConnected() const { return false; }
    bool autoReconnect() const { return false; }
    // Fails: live update is not available.
    bool connectToGame(const QString& address, bool autoReconnect);
    void disconnectFromGame();
    QString connectionStateText() const;

signals:
    void uninitialized();
};

// The process-wide sound system without audio output that reads audio files.
SoundSystem* fileReadingSoundSystem();
