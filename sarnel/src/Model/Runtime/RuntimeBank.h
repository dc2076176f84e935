#pragma once

#include "RuntimeObject.h"

#include <QList>
#include <QPair>
#include <QString>

// The runtime twin of a bank: the audio-table entries it will pack and the writer of the
// bank file. Stand-in until the runtime bridge exists: it keeps the entries, writes nothing
// and answers every write with WriterUnavailable, never with success.
class RuntimeBank : public RuntimeObject
{
    Q_OBJECT
public:
    using AudioTableEntries = QList<QPair<QString, QString>>;

    // The code of a write that the runtime cannot do in this build (0 is success).
    static constexpr int WriterUnavailable = -1;

    using RuntimeObject::RuntimeObject;

    const AudioTableEntries& audioTableEntries() const { return mEntries; }
    void setAudioTableEntries(const AudioTableEntries& entries) { mEntries = entries; }
    // Logs that bank writing is not available and returns WriterUnavailable.
    virtual int writeBank(const QString& path, int bankVersion, int exportFlags);

private:
    AudioTableEntries mEntries;
};

// The master bank's twin, which also writes the strings bank of a set of banks.
class RuntimeMasterBank : public RuntimeBank
{
    Q_OBJECT
public:
    using RuntimeBank::RuntimeBank;

    // Logs that strings-bank writing is not available and returns WriterUnavailable.
    int writeStringsBank(const QString& path, const QList<RuntimeBank*>& banks);
};
