/*
 * Opens and closes MIDI ports through MidiDeviceLayer and moves messages between its threads and
 * the rest of the program. Input arrives in inputCallback, is queued under a mutex, and is emitted
 * by flush on a timer. Output goes the other way: queueMessage fills a queue that MidiOutputThread
 * empties in batches, dropping values that are already outdated before it calls sendMessage. Both
 * directions share the connection state, error reporting and device-count watch of MidiBase.
 */
#include "ControlSurfaces/MidiPorts.h"

#include "ControlSurfaces/MidiMessage.h"

#include <QDebug>

namespace ML = MidiDeviceLayer;

namespace {

// One watch for every port, never stopped.
QTimer* portCountTimer()
{
    // Created by the first port and run by the event loop of the thread that made it.
    static QTimer* timer = [] {
        auto* t = new QTimer;
        t->start(MidiBase::portCountInterval);
        return t;
    }();
    return timer;
}

} // namespace

// Common

MidiBase::MidiBase(QObject* parent)
    : QObject(parent)
{
    connect(portCountTimer(), &QTimer::timeout, this, &MidiBase::checkPortCount);
}

QString MidiBase::errorText() const
{
    std::unique_lock<std::mutex> lock(mErrorMutex);
    return mErrorText;
}

int MidiBase::errorType() const
{
    std::unique_lock<std::mutex> lock(mErrorMutex);
    return mErrorType;
}

// Announces a change in the number of devices. While mLastPortCount is -1 there is nothing to
// compare with, so the count is just stored.
void MidiBase::checkPortCount()
{
    int count = 0;
    if (!getPortCount(&count))
        return;
    if (count != mLastPortCount && mLastPortCount != -1)
        emit portCountChanged();
    mLastPortCount = count;
}

// Refreshes the cached device name and count. A closed port, or one whose name can't be read, gets
// an empty name, so callers change the connection state first.
void MidiBase::refreshPortState()
{
    QString name;
    if (!mConnected || !getPortName(mPortNumber, &name))
        name.clear();
    mDeviceName = name;
    int count = 0;
    mPortCount = getPortCount(&count) ? count : 0;
}

// Stores the error, logs it and signals it. This can run on the output thread, through
// sendMessage, which is why the text and type are guarded.
void MidiBase::reportError(int type, const QString& text)
{
    {
        std::unique_lock<std::mutex> lock(mErrorMutex);
        mErrorType = type;
        mErrorText = text;
    }
    if (type != MidiWarning)
        qDebug().noquote() << QStringLiteral("MidiError (Type %1):").arg(type) << text;
    else
        qDebug().noquote() << QStringLiteral("MidiWarning: ") + text;
    // Emitted after the lock is released: a directly connected slot may call errorText(), which
    // takes the same mutex.
    emit errorDetected();
}

QString MidiBase::mmErrorText(const QString& message, int code)
{
    return message + QLatin1Char(' ') + ML::errorText(code);
}

// Called once the device is open. The state is set before refreshPortState, which reads mConnected
// and mPortNumber.
void MidiBase::setOpen(unsigned portNumber, const QString& portName)
{
    mConnected = true;
    mPortNumber = portNumber;
    mPortName = portName;
    refreshPortState();
}

// The number falls back to 0, which is also a valid device, so portNumber() means something only
// while the port is connected.
void MidiBase::setClosed()
{
    mConnected = false;
    mPortNumber = 0;
}

// Input

MidiInput::MidiInput(QObject* parent)
    : MidiBase(parent)
{
    connect(&mFlushTimer, &QTimer::timeout, this, &MidiInput::flush);
    mFlushTimer.start(flushInterval);
}

MidiInput::~MidiInput()
{
    // Has to happen here, while the buffers and queue that inputCallback uses still exist.
    closePort();
}

static QString invalidPortText(const char* where, unsigned n)
{
    return QStringLiteral("%1: the 'portNumber' argument (%2) is invalid.").arg(QLatin1String(where)).arg(n);
}

// Opens device n and gives the layer its system-exclusive buffers before starting it. On any
// failure the port stays closed, the error is reported and false is returned. An open port is not
// switched over; it must be closed first.
bool MidiInput::openPort(unsigned n, const QString& name)
{
    if (isConnected()) {
        reportError(MidiWarning, QStringLiteral("MidiInput::openPort: a valid connection already exists."));
        return false;
    }
    const int count = ML::inGetNumDevs();
    if (count == 0) {
        reportError(MidiNoDevicesFound, QStringLiteral("MidiInput::openPort: no MIDI input sources found."));
        return false;
    }
    // Valid numbers run from 0 to count - 1. As n is unsigned, a negative number converted by a
    // caller becomes very large and is refused here too.
    if (n >= unsigned(count)) {
        reportError(MidiInvalidPortNumber, invalidPortText("MidiInput::openPort", n));
        return false;
    }
    int result = ML::inOpen(&mHandle, int(n), &MidiInput::inputCallback, this);
    if (result != ML::NoError) {
        mHandle = nullptr;
        reportError(MidiDriverError,
                    mmErrorText(QStringLiteral("MidiInput::openPort: error creating Windows MM MIDI input port."), result));
        return false;
    }
    // Undoes a half-finished open. The device is closed before the buffers are freed, because its
    // stream holds pointers to the headers queued so far.
    const auto fail = [this](const QString& text) {
        ML::inClose(mHandle);
        mHandle = nullptr;
        releaseBuffers();
        reportError(MidiDriverError, text);
        return false;
    };
    for (int i = 0; i < bufferCount; ++i) {
        mBuffers[i] = std::make_unique<char[]>(ML::inputBufferSize);
        mHeaders[i] = std::make_unique<ML::Header>();
        mHeaders[i]->data = mBuffers[i].get();
        mHeaders[i]->bufferLength = ML::inputBufferSize;
        mHeaders[i]->user = uintptr_t(i);
        if (ML::inPrepareHeader(mHandle, mHeaders[i].get()) != ML::NoError)
            return fail(QStringLiteral("MidiInput::openPort: error starting Windows MM MIDI input port (PrepareHeader)."));
        if (ML::inAddBuffer(mHandle, mHeaders[i].get()) != ML::NoError)
            return fail(QStringLiteral("MidiInput::openPort: error starting Windows MM MIDI input port (AddBuffer)."));
    }
    if (ML::inStart(mHandle) != ML::NoError)
        return fail(QStringLiteral("MidiInput::openPort: error starting Windows MM MIDI input port."));
    setOpen(n, name);
    emit portOpened();
    return true;
}

void MidiInput::releaseBuffers()
{
    for (int i = 0; i < bufferCount; ++i) {
        mHeaders[i].reset();
        mBuffers[i].reset();
    }
}

// Closes in a fixed order: the reset hands the buffers back, then they are unprepared, the device
// is closed, and the memory is freed last. Closing a port that isn't open succeeds and emits
// nothing.
bool MidiInput::closePort()
{
    if (!isConnected())
        return true;
    ML::inReset(mHandle);
    ML::inStop(mHandle);
    int failure = ML::NoError;
    for (int i = 0; i < bufferCount; ++i) {
        const int result = ML::inUnprepareHeader(mHandle, mHeaders[i].get());
        // A failure is kept and reported later, so that the remaining buffers and the device are
        // still released.
        if (result != ML::NoError)
            failure = result;
    }
    ML::inClose(mHandle);
    mHandle = nullptr;
    releaseBuffers();
    setClosed();
    if (failure != ML::NoError)
        reportError(MidiDriverError,
                    mmErrorText(QStringLiteral("MidiInput::closePort: error closing Windows MM MIDI input port "
                                               "(midiInUnprepareHeader)."),
                                failure));
    refreshPortState();
    emit portClosed();
    return true;
}

bool MidiInput::openVirtualPort(const QString&)
{
    reportError(MidiWarning, QStringLiteral("MidiInput::openVirtualPort: cannot be implemented in Windows MM MIDI API."));
    refreshPortState();
    return false;
}

bool MidiInput::getPortCount(int* count)
{
    *count = ML::inGetNumDevs();
    return true;
}

// A failure also reports a warning, so a lookup with a bad number emits errorDetected.
bool MidiInput::getPortName(unsigned n, QString* name)
{
    if (n < unsigned(ML::inGetNumDevs()) && ML::inGetDevName(int(n), name))
        return true;
    reportError(MidiWarning, invalidPortText("MidiInput::getPortName", n));
    return false;
}

void MidiInput::flush()
{
    QList<QByteArray> taken;
    {
        std::unique_lock<std::mutex> lock(mQueueMutex);
        // Takes the whole queue in one swap and emits after unlocking, so slow slots don't hold up
        // the thread that delivers input.
        taken.swap(mQueue);
    }
    for (const QByteArray& message : qAsConst(taken))
        emit received(message);
}

// Turns what the layer delivers into byte arrays for flush. It runs on a layer thread, so it emits
// no signal itself and touches the shared queue under the lock.
void MidiInput::inputCallback(void* instance, int message, uintptr_t param1)
{
    auto* input = static_cast<MidiInput*>(instance);
    if (message == ML::Data) {
        const auto word = quint32(param1);
        const int status = int(word & 0xFF);
        if (!(status & 0x80))
            return;
        // Unpacks as many bytes as the status calls for, lowest first: 0x7F3C90 becomes 90 3C 7F,
        // while a 0xF8 gives one byte.
        const int take = midiShortMessageLength(status);
        for (int i = 0; i < take; ++i)
            input->mMessage.append(char((word >> (8 * i)) & 0xFF));
    } else if (message == ML::LongData || message == ML::LongError) {
        auto* header = reinterpret_cast<ML::Header*>(param1);
        if (message == ML::LongData)
            input->mMessage.append(header->data, int(header->bytesRecorded));
        // A header given back by a reset must not be queued again, since closePort is about to
        // free it.
        if (header->bytesRecorded == 0)
            return; // given back by a reset
        // Comes after the copy above, because queuing the buffer again sets bytesRecorded to 0 and
        // lets new input overwrite the data.
        ML::inAddBuffer(input->mHandle, header);
    } else {
        return;
    }
    std::unique_lock<std::mutex> lock(input->mQueueMutex);
    input->mQueue.append(input->mMessage);
    input->mMessage.clear();
}

// Output

MidiOutputThread::MidiOutputThread(MidiOutput* output)
    : QThread(output)
    , mOutput(output)
{
}

void MidiOutputThread::run()
{
    // Waits for messages, takes them all and sends them with the lock released. Whatever is queued
    // during a slow send forms the next batch, which gives coalesce something to thin out. A stop
    // is tested before the queue, so it wins over messages still waiting.
    forever {
        QList<QByteArray> batch;
        {
            std::unique_lock<std::mutex> lock(mMutex);
            while (mRunning && mQueue.isEmpty())
                mWake.wait(lock);
            if (!mRunning)
                return;
            batch.swap(mQueue);
        }
        processMessages(batch);
    }
}

// Keeps just the newest message for each key, in the order of those newest messages. From B0 07
// 10, 90 3C 7F, B0 07 20 it returns 90 3C 7F, B0 07 20. This suits values where the last one
// counts, such as fader positions.
QList<QByteArray> MidiOutputThread::coalesce(const QList<QByteArray>& batch)
{
    QList<QByteArray> out;
    out.reserve(batch.size());
    // Newest first; a key seen already has a newer value in the output. Sysex never matches.
    QSet<quint32> seen;
    for (int i = batch.size() - 1; i >= 0; --i) {
        const QByteArray& m = batch.at(i);
        const bool sysex = !m.isEmpty() && static_cast<unsigned char>(m.at(0)) == 0xF0;
        // The key of a channel-pressure message is its status byte alone, so messages with
        // different data would count as one control; all of them are kept.
        if (midiStatusKind(m) == 0xD0 || sysex) {
            out.append(m);
            continue;
        }
        const quint32 key = midiKey(m);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        out.append(m);
    }
    // The batch was walked from the end, so this restores the order of sending.
    std::reverse(out.begin(), out.end());
    return out;
}

void MidiOutputThread::processMessages(const QList<QByteArray>& messages)
{
    for (const QByteArray& m : coalesce(messages))
        mOutput->sendMessage(m);
}

MidiOutput::MidiOutput(QObject* parent)
    : MidiBase(parent)
    , mThread(new MidiOutputThread(this))
{
}

MidiOutput::~MidiOutput()
{
    closePort();
    // The thread is a child object and is destroyed with this one; a QThread must not be destroyed
    // while it runs. closePort returns early for a port that isn't open, so the stop is repeated
    // here and does no harm the second time.
    stopThread();
}

bool MidiOutput::openPort(unsigned n, const QString& name)
{
    if (isConnected()) {
        reportError(MidiWarning, QStringLiteral("MidiOutput::openPort: a valid connection already exists."));
        return false;
    }
    const int count = ML::outGetNumDevs();
    if (count == 0) {
        reportError(MidiNoDevicesFound, QStringLiteral("MidiOutput::openPort: no MIDI output destinations found."));
        return false;
    }
    if (n >= unsigned(count)) {
        reportError(MidiInvalidPortNumber, invalidPortText("MidiOutput::openPort", n));
        return false;
    }
    const int result = ML::outOpen(&mHandle, int(n));
    if (result != ML::NoError) {
        mHandle = nullptr;
        reportError(MidiDriverError,
                    mmErrorText(QStringLiteral("MidiOutput::openPort: error creating Windows MM MIDI output port."), result));
        return false;
    }
    // Comes before the thread starts, because sendMessage refuses to send while the port is not
    // connected.
    setOpen(n, name);
    {
        std::unique_lock<std::mutex> lock(mThread->mMutex);
        if (!mThread->mRunning) {
            mThread->mRunning = true;
            lock.unlock();
            // QThread::start does nothing while an earlier run is still ending, so that run is
            // waited for first. The mutex is released before this, as run() needs it to finish.
            mThread->wait();
            mThread->start(QThread::InheritPriority);
        }
    }
    emit portOpened();
    return true;
}

// Stops the thread and drops messages still in the queue. A batch already taken is sent to its
// end, since wait() returns only after run() has finished.
void MidiOutput::stopThread()
{
    {
        std::unique_lock<std::mutex> lock(mThread->mMutex);
        mThread->mRunning = false;
        mThread->mQueue.clear();
        mThread->mWake.notify_all();
    }
    mThread->wait();
}

bool MidiOutput::closePort()
{
    if (!isConnected())
        return true;
    // The thread sends through mHandle, so it has to finish before the device is closed.
    stopThread();
    ML::outReset(mHandle);
    ML::outClose(mHandle);
    mHandle = nullptr;
    setClosed();
    refreshPortState();
    emit portClosed();
    return true;
}

bool MidiOutput::openVirtualPort(const QString&)
{
    reportError(MidiWarning,
                QStringLiteral("MidiOutput::openVirtualPort: cannot be implemented in Windows MM MIDI API."));
    refreshPortState();
    return false;
}

bool MidiOutput::getPortCount(int* count)
{
    *count = ML::outGetNumDevs();
    return true;
}

bool MidiOutput::getPortName(unsigned n, QString* name)
{
    if (n < unsigned(ML::outGetNumDevs()) && ML::outGetDevName(int(n), name))
        return true;
    reportError(MidiWarning, invalidPortText("MidiOutput::getPortName", n));
    return false;
}

// Hands the message to the output thread. True means queued, not sent: it may still be replaced by
// a newer value or dropped when the port closes.
bool MidiOutput::queueMessage(const QByteArray& message)
{
    if (!isConnected())
        return false;
    std::unique_lock<std::mutex> lock(mThread->mMutex);
    mThread->mQueue.append(message);
    mThread->mWake.notify_all();
    return true;
}

// Writes one message to the device on the calling thread, normally the output thread.
// System-exclusive messages take the long path; the rest must be 1 to 3 bytes.
bool MidiOutput::sendMessage(const QByteArray& message)
{
    if (!isConnected())
        return false;
    if (message.isEmpty()) {
        reportError(MidiWarning, QStringLiteral("MidiOutput::sendMessage: message argument is empty."));
        return false;
    }
    if (static_cast<unsigned char>(message.at(0)) == 0xF0) {
        // mSysexBuffer has a fixed size, so the length has to be checked before the copy.
        if (message.size() > sysexBufferSize) {
            reportError(MidiMessageTooLong, QStringLiteral("MidiOutput::sendMessage: message is longer than static buffer."));
            return false;
        }
        memcpy(mSysexBuffer, message.constData(), size_t(message.size()));
        ML::Header header;
        header.data = mSysexBuffer;
        header.bufferLength = uint32_t(message.size());
        int result = ML::outPrepareHeader(mHandle, &header);
        if (result != ML::NoError)
            reportError(MidiDriverError, mmErrorText(QStringLiteral("MidiOutput::sendMessage: error preparing sysex header."), result));
        result = ML::outLongMsg(mHandle, &header);
        if (result != ML::NoError)
            reportError(MidiDriverError, mmErrorText(QStringLiteral("MidiOutput::sendMessage: error sending sysex message."), result));
        // The header is a local variable, so the function must not return while the device still
        // uses it.
        while (ML::outUnprepareHeader(mHandle, &header) == ML::StillPlaying)
            QThread::msleep(1);
        return true;
    }
    if (message.size() <= 3) {
        quint32 word = 0;
        // Packs the first byte lowest, as outShortMsg expects: 90 3C 7F becomes 0x7F3C90.
        for (int i = 0; i < message.size(); ++i)
            word |= quint32(static_cast<unsigned char>(message.at(i))) << (8 * i);
        const int result = ML::outShortMsg(mHandle, word);
        if (result != ML::NoError) {
            reportError(MidiDriverError, mmErrorText(QStringLiteral("MidiOutput::sendMessage: error sending MIDI message."), result));
            return false;
        }
        return true;
    }
    reportError(MidiWarning, QStringLiteral("MidiOutput::sendMessage: message size is greater than 3 bytes (and not sysex)."));
    return false;
}
