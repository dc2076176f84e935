#pragma once

#include "RuntimeLinkSet.h"
#include "RuntimeObject.h"

#include <QList>
#include <QPair>
#include <QString>

// The runtime twin of a bank: the audio-table entries it will pack and the writer of the
// bank file. Stand-in until the runtime bridge exists: it keeps the entries, writes nothing
// and answers every write with WriterUnavailable, never with success.
class RuntimeAutomationScale;
class RuntimeEvent;
class RuntimeStrip;

class RuntimeBank : public RuntimeObject
{
    Q_OBJECT
public:
    using AudioTableEntries = QList<QPair<QString, QString>>;

    // The code of a write that the runtime cannot do in this build (0 is success).
    static constexpr int WriterUnavailable = -1;

    RuntimeBank(const QUuid& id, QObject* owner);

    // The bus and VCA twins the bank carries, and those of them the runtime bank holds now
    // (both it and they are valid), in the order they arrived.
    RuntimeLinkSet& strips() { return mStrips; }
    const QList<RuntimeStrip*>& validStrips() const { return mValidStrips; }
    // The event twins of the bank's events (the master bank's also those of its snapshots),
    // and those held now.
    RuntimeLinkSet& eventLinks() { return mEvents; }
    const QList<RuntimeEvent*>& validEvents() const { return mValidEvents; }
    // The automation scales the bank carries, and those held now.
    RuntimeLinkSet& scaleLinks() { return mScales; }
    const QList<RuntimeAutomationScale*>& validScales() const { return mValidScales; }

    const AudioTableEntries& audioTableEntries() const { return mEntries; }
    void setAudioTableEntries(const AudioTableEntries& entries) { mEntries = entries; }
    // Logs that bank writing is not available and returns WriterUnavailable.
    virtual int writeBank(const QString& path, int bankVersion, int exportFlags);

public slots:
    void addValidStrip(RuntimeStrip* strip);
    void removeValidStrip(RuntimeStrip* strip);
    void addValidEvent(RuntimeEvent* event);
    void removeValidEvent(RuntimeEvent* event);
    void addValidScale(RuntimeAutomationScale* scale);
    void removeValidScale(RuntimeAutomationScale* scale);

private:
    AudioTableEntries mEntries;
    RuntimeLinkSet mEvents;
    RuntimeLinkSet mStrips;
    RuntimeLinkSet mScales;
    QList<RuntimeEvent*> mValidEvents;
    QList<RuntimeStrip*> mValidStrips;
    QList<RuntimeAutomationScale*> mValidScales;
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
