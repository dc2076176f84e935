#pragma once

#include "ControlSurfaces/MidiDeviceLayer.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <map>
#include <thread>

// In-process MIDI devices behind the device layer: input is injected from a thread of its own,
// as a driver would deliver it, and output bytes are kept per device.
class FakeMidiDevices : public MidiDeviceLayer::Driver
{
public:
    FakeMidiDevices(QStringList inputs, QStringList outputs)
        : mInputs(std::move(inputs))
        , mOutputs(std::move(outputs))
    {
        MidiDeviceLayer::installDriver(this);
    }
    ~FakeMidiDevices() override { MidiDeviceLayer::installDriver(nullptr); }

    void setOutputs(const QStringList& outputs)
    {
        QMutexLocker lock(&mMutex);
        mOutputs = outputs;
    }

    // Raw bytes arriving at an open input device, delivered on another thread.
    void inject(int device, const QByteArray& bytes)
    {
        MidiDeviceLayer::InputStream* stream = nullptr;
        {
            QMutexLocker lock(&mMutex);
            auto it = mOpenInputs.find(device);
            if (it == mOpenInputs.end())
                return;
            stream = it->second.get();
        }
        std::thread([stream, bytes] {
            stream->feed(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
        }).join();
    }

    QByteArray written(int device)
    {
        QMutexLocker lock(&mMutex);
        return mWritten[device];
    }
    QList<QByteArray> writes(int device)
    {
        QMutexLocker lock(&mMutex);
        return mWrites[device];
    }

    int inputCount() override { return mInputs.size(); }
    int outputCount() override
    {
        QMutexLocker lock(&mMutex);
        return mOutputs.size();
    }
    bool inputName(int device, QString* name) override
    {
        if (device < 0 || device >= mInputs.size())
            return false;
        *name = mInputs[device];
        return true;
    }
    bool outputName(int device, QString* name) override
    {
        QMutexLocker lock(&mMutex);
        if (device < 0 || device >= mOutputs.size())
            return false;
        *name = mOutputs[device];
        return true;
    }
    int openInput(int device, std::unique_ptr<MidiDeviceLayer::InputStream> stream, void** handle) override
    {
        QMutexLocker lock(&mMutex);
        if (device < 0 || device >= mInputs.size())
            return MidiDeviceLayer::BadDeviceId;
        if (mOpenInputs.count(device))
            return MidiDeviceLayer::Allocated;
        *handle = stream.get();
        mOpenInputs[device] = std::move(stream);
        return MidiDeviceLayer::NoError;
    }
    MidiDeviceLayer::InputStream* inputStream(void* handle) override
    {
        return static_cast<MidiDeviceLayer::InputStream*>(handle);
    }
    int startInput(void* handle) override
    {
        inputStream(handle)->start();
        return MidiDeviceLayer::NoError;
    }
    int closeInput(void* handle) override
    {
        QMutexLocker lock(&mMutex);
        for (auto it = mOpenInputs.begin(); it != mOpenInputs.end(); ++it) {
            if (it->second.get() == handle) {
                mOpenInputs.erase(it);
                return MidiDeviceLayer::NoError;
            }
        }
        return MidiDeviceLayer::InvalidHandle;
    }
    int openOutput(int device, void** handle) override
    {
        QMutexLocker lock(&mMutex);
        if (device < 0 || device >= mOutputs.size())
            return MidiDeviceLayer::BadDeviceId;
        *handle = reinterpret_cast<void*>(intptr_t(device + 1));
        return MidiDeviceLayer::NoError;
    }
    int write(void* handle, const QByteArray& bytes) override
    {
        QMutexLocker lock(&mMutex);
        const int device = int(reinterpret_cast<intptr_t>(handle)) - 1;
        mWritten[device] += bytes;
        mWrites[device].append(bytes);
        return MidiDeviceLayer::NoError;
    }
    int closeOutput(void*) override { return MidiDeviceLayer::NoError; }

private:
    QMutex mMutex;
    QStringList mInputs;
    QStringList mOutputs;
    std::map<int, std::unique_ptr<MidiDeviceLayer::InputStream>> mOpenInputs;
    std::map<int, QByteArray> mWritten;
    std::map<int, QList<QByteArray>> mWrites;
};
