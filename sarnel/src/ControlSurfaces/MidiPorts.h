#pragma once

#include "ControlSurfaces/MidiDeviceLayer.h"

#include <QByteArray>
#include <QList>
#include <mutex>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <condition_variable>

#include <array>
#include <memory>

enum MidiErrorType { MidiWarning = 0, MidiNoDevicesFound = 1, MidiMessageTooLong = 2, MidiInvalidPortNumber = 3,
                     MidiDriverError = 4 };

// What the MIDI input and output ports share: the open device, its name, the last error and
// a watch on the number of devices, checked every 2 seconds.
class MidiBase : public QObject
{
    Q_OBJECT
public:
    static constexpr int portCountInterval = 2000;

    explicit MidiBase(QObject* parent = nullptr);

    bool isConnected() const { return mConnected; }
    unsigned portNumber() const { return mPortNumber; }
    QString portName() const { return mPortName; }
    QString deviceName() const { return mDeviceName; }
    QString errorText() const;
    int errorType() const;
    int portCount() const { return mPortCount; }

    virtual bool openPort(unsigned portNumber, const QString& portName) = 0;
    virtual bool openVirtualPort(const QString& portName) = 0;
    virtual bool closePort() = 0;
    virtual bool getPortCount(int* count) = 0;
    virtual bool getPortName(unsigned portNumber, QString* name) = 0;

signals:
    void portOpened();
    void portClosed();
    void portCountChanged();
    void errorDetected();

public slots:
    void checkPortCount();

protected:
    void refreshPortState();
    void reportError(int type, const QString& text);
    static QString mmErrorText(const QString& message, int code);
    void setOpen(unsigned portNumber, const QString& portName);
    void setClosed();

private:
    bool mConnected = false;
    unsigned mPortNumber = 0;
    QString mPortName;
    QString mDeviceName;
    int mPortCount = 0;
    int mLastPortCount = -1;
    mutable std::mutex mErrorMutex;
    QString mErrorText;
    int mErrorType = MidiWarning;
};

// A MIDI input port: messages from the device's thread are queued and handed to the GUI
// thread every 30 ms as received().
class MidiInput : public MidiBase
{
    Q_OBJECT
public:
    static constexpr int flushInterval = 30;
    static constexpr int bufferCount = 4;

    explicit MidiInput(QObject* parent = nullptr);
    ~MidiInput() override;

    bool openPort(unsigned portNumber, const QString& portName) override;
    bool openVirtualPort(const QString& portName) override;
    bool closePort() override;
    bool getPortCount(int* count) override;
    bool getPortName(unsigned portNumber, QString* name) override;

signals:
    void received(const QByteArray& message);

public slots:
    void flush();

private:
    static void inputCallback(void* instance, int message, uintptr_t param1);
    void releaseBuffers();

    void* mHandle = nullptr;
    std::array<std::unique_ptr<MidiDeviceLayer::Header>, bufferCount> mHeaders;
    std::array<std::unique_ptr<char[]>, bufferCount> mBuffers;
    QByteArray mMessage; // touched by the device's thread only
    std::mutex mQueueMutex;
    QList<QByteArray> mQueue;
    QTimer mFlushTimer;
};

class MidiOutput;

// Sends a MIDI output port's queue on a thread of its own, keeping only the newest value of
// each control in a batch.
class MidiOutputThread : public QThread
{
    Q_OBJECT
public:
    explicit MidiOutputThread(MidiOutput* output);

    // The batch with only the newest message of each control; channel pressure and
    // system-exclusive messages all stay.
    static QList<QByteArray> coalesce(const QList<QByteArray>& batch);

protected:
    void run() override;
    virtual void processMessages(const QList<QByteArray>& messages);

private:
    friend class MidiOutput;
    MidiOutput* mOutput;
    std::mutex mMutex;
    std::condition_variable mWake;
    QList<QByteArray> mQueue;
    bool mRunning = false;
};

// A MIDI output port. queueMessage never blocks the caller; the output thread sends.
class MidiOutput : public MidiBase
{
    Q_OBJECT
public:
    static constexpr int sysexBufferSize = 1024;

    explicit MidiOutput(QObject* parent = nullptr);
    ~MidiOutput() override;

    bool openPort(unsigned portNumber, const QString& portName) override;
    bool openVirtualPort(const QString& portName) override;
    bool closePort() override;
    bool getPortCount(int* count) override;
    bool getPortName(unsigned portNumber, QString* name) override;

    bool queueMessage(const QByteArray& message);
    // Sends at once on the calling thread.
    bool sendMessage(const QByteArray& message);

private:
    void stopThread();

    void* mHandle = nullptr;
    char mSysexBuffer[sysexBufferSize];
    MidiOutputThread* mThread;
};
