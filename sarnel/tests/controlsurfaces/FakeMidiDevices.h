/*
 * Stands in for the system's MIDI driver, so that tests can feed input and read output without
 * hardware. An object installs itself in the device layer when constructed and is taken out when
 * destroyed. Input goes from inject() through the stream that openInput() stored; output goes from
 * write() through the handle table into records kept per device number. Tests and the threads of
 * the code under test both come in here, so the changing tables are guarded by one mutex.
 */
#pragma once

#include "ControlSurfaces/MidiDeviceLayer.h"

#include <mutex>
#include <QStringList>

#include <atomic>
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
    // Clears the driver whichever one is installed, so the lifetimes of two fakes must not
    // overlap.
    ~FakeMidiDevices() override { MidiDeviceLayer::installDriver(nullptr); }

    // Changes only the list of names. Outputs that are open keep their device number, so their
    // bytes go on being recorded under the old index.
    void setOutputs(const QStringList& outputs)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mOutputs = outputs;
    }

    // Raw bytes arriving at an open input device, delivered on another thread.
    void inject(int device, const QByteArray& bytes)
    {
        MidiDeviceLayer::InputStream* stream = nullptr;
        {
            std::unique_lock<std::mutex> lock(mMutex);
            auto it = mOpenInputs.find(device);
            if (it == mOpenInputs.end())
                return;
            // Only the pointer is fetched under the lock; the feeding runs without it, so code
            // reached from feed() may call this driver. The input must stay open until inject()
            // returns.
            stream = it->second.get();
        }
        // The bytes arrive on a foreign thread, but join() makes the call synchronous: feed() has
        // returned before the test goes on.
        std::thread([stream, bytes] {
            stream->feed(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
        }).join();
    }

    // Deep copies: a shared copy would let the output thread's next append write in place
    // while the test still reads it (the share count is checked without ordering).
    QByteArray written(int device)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        const QByteArray& bytes = mWritten[device];
        return QByteArray(bytes.constData(), bytes.size());
    }
    // Keeps the borders between writes. Two writes of three bytes are two entries here, but a
    // single run of six bytes in written().
    QList<QByteArray> writes(int device)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        QList<QByteArray> copies;
        for (const QByteArray& bytes : mWrites[device])
            copies.append(QByteArray(bytes.constData(), bytes.size()));
        return copies;
    }

    // Needs no lock, as the list of inputs is not changed after construction.
    int inputCount() override { return mInputs.size(); }
    int outputCount() override
    {
        std::unique_lock<std::mutex> lock(mMutex);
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
        std::unique_lock<std::mutex> lock(mMutex);
        if (device < 0 || device >= mOutputs.size())
            return false;
        *name = mOutputs[device];
        return true;
    }
    int openInput(int device, std::unique_ptr<MidiDeviceLayer::InputStream> stream, void** handle) override
    {
        std::unique_lock<std::mutex> lock(mMutex);
        if (device < 0 || device >= mInputs.size())
            return MidiDeviceLayer::BadDeviceId;
        // An input can be open once only. On either refusal the stream passed in is destroyed with
        // the parameter; outputs have no such limit and give each opener a handle of its own.
        if (mOpenInputs.count(device))
            return MidiDeviceLayer::Allocated;
        *handle = stream.get();
        // The handle is the address of the stream, taken before the move empties the pointer.
        mOpenInputs[device] = std::move(stream);
        return MidiDeviceLayer::NoError;
    }
    // Handles of another (earlier) fake driver are unknown here, as a real driver refuses them.
    MidiDeviceLayer::InputStream* inputStream(void* handle) override
    {
        std::unique_lock<std::mutex> lock(mMutex);
        // Compares addresses without following the handle, so a stale one is harmless to look up.
        for (const auto& open : mOpenInputs) {
            if (open.second.get() == handle)
                return open.second.get();
        }
        return nullptr;
    }
    int startInput(void* handle) override
    {
        // inputStream() takes the mutex itself. Holding it here too would deadlock, as std::mutex
        // is not recursive.
        MidiDeviceLayer::InputStream* stream = inputStream(handle);
        if (!stream)
            return MidiDeviceLayer::InvalidHandle;
        stream->start();
        return MidiDeviceLayer::NoError;
    }
    int closeInput(void* handle) override
    {
        std::unique_lock<std::mutex> lock(mMutex);
        for (auto it = mOpenInputs.begin(); it != mOpenInputs.end(); ++it) {
            if (it->second.get() == handle) {
                // Destroys the stream, so its handle is invalid from here on. The return leaves
                // the loop before the erased iterator would be advanced.
                mOpenInputs.erase(it);
                return MidiDeviceLayer::NoError;
            }
        }
        return MidiDeviceLayer::InvalidHandle;
    }
    int openOutput(int device, void** handle) override
    {
        std::unique_lock<std::mutex> lock(mMutex);
        if (device < 0 || device >= mOutputs.size())
            return MidiDeviceLayer::BadDeviceId;
        // One counter for all fakes of the process: the handles start at 1 and do not repeat, so
        // one from an earlier fake is not found in this table. They are plain numbers, not
        // addresses.
        static std::atomic<intptr_t> lastHandle{0};
        *handle = reinterpret_cast<void*>(++lastHandle);
        mOpenOutputs[*handle] = device;
        return MidiDeviceLayer::NoError;
    }
    int write(void* handle, const QByteArray& bytes) override
    {
        std::unique_lock<std::mutex> lock(mMutex);
        auto open = mOpenOutputs.find(handle);
        if (open == mOpenOutputs.end())
            return MidiDeviceLayer::InvalidHandle;
        mWritten[open->second] += bytes;
        mWrites[open->second].append(bytes);
        return MidiDeviceLayer::NoError;
    }
    int closeOutput(void* handle) override
    {
        std::unique_lock<std::mutex> lock(mMutex);
        // erase() gives the number of entries removed, so closing twice yields InvalidHandle. The
        // recorded bytes stay readable after the close.
        return mOpenOutputs.erase(handle) ? MidiDeviceLayer::NoError : MidiDeviceLayer::InvalidHandle;
    }

private:
    std::mutex mMutex;
    QStringList mInputs;
    QStringList mOutputs;
    std::map<int, std::unique_ptr<MidiDeviceLayer::InputStream>> mOpenInputs;
    // From output handle to device number, which is the key of both records below.
    std::map<void*, int> mOpenOutputs;
    std::map<int, QByteArray> mWritten;
    std::map<int, QList<QByteArray>> mWrites;
};
