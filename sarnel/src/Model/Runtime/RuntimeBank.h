#pragma once

#include "ValidMemberSet.h"
#include "RuntimeObject.h"

#include "zevo_modelhandle.h"
#include "zevo_runtime_encoder.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

class RuntimeAutomationScale;
class RuntimeEvent;
class RuntimeStrip;

// The runtime twin of a bank: a tool bank in the runtime whose event, mixer strip and mapping
// lists follow the member twins that are valid, the bank's audio table for the writer, and the
// writer of the bank file.
class RuntimeBank : public RuntimeObject, public Zevo::RuntimeAPI::BankCallbackInterface
{
    Q_OBJECT
public:
    using AudioTableEntries = QList<QPair<QString, QString>>;

    // A bank whose members the runtime does not hold all of (0 is success, other codes are the
    // runtime's): writing it would leave them out.
    static constexpr int MembersMissing = -1;

    RuntimeBank(const QUuid& id, QObject* owner);
    ~RuntimeBank() override;

    // The bus and VCA twins the bank carries, and those of them the runtime bank holds now
    // (both it and they are valid), in the order they arrived.
    ValidMemberSet& strips() { return mStrips; }
    const QList<RuntimeStrip*>& validStrips() const { return mValidStrips; }
    // The event twins of the bank's events (the master bank's also those of its snapshots),
    // and those held now.
    ValidMemberSet& eventLinks() { return mEvents; }
    const QList<RuntimeEvent*>& validEvents() const { return mValidEvents; }
    // The automation scales the bank carries, and those held now.
    ValidMemberSet& scaleLinks() { return mScales; }
    const QList<RuntimeAutomationScale*>& validScales() const { return mValidScales; }
    // Every member, valid or not: what the strings bank lists.
    QSet<RuntimeObject*> trackedEvents() const { return mEvents.targets(); }
    QSet<RuntimeObject*> trackedStrips() const { return mStrips.targets(); }
    // The runtime paths of the events and strips the tool bank does not hold, sorted: those
    // the runtime has no object for in this build, or whose twins are not valid.
    QStringList missingMembers() const;

    const Zevo::ToolBankHandle& bankHandle() const { return mBankHandle; }
    const AudioTableEntries& audioTableEntries() const { return mEntries; }
    // (key, absolute file path) pairs, replaced before each write.
    void setAudioTableEntries(const AudioTableEntries& entries) { mEntries = entries; }

    // Writes the bank file through a temporary file that replaces `path` only when the whole
    // bank was written, so that a failed write leaves an earlier file as it was. Version 0
    // is the runtime's current one. Returns the runtime's result; 13 when the file cannot be
    // written.
    int writeBank(const QString& path, int bankVersion, int exportFlags);
    // The system's reason, and the file, when the last write of a bank file failed to write it.
    QString writeError() const { return mWriteError; }
    QString writeErrorFile() const { return mWriteErrorFile; }
    // The audio files whose sample data writing the bank now would embed: their ids and paths as
    // the writer hands them to the encoder. Empty when the runtime cannot say.
    QList<QPair<QUuid, QByteArray>> sampleSources() const;

    // Zevo::RuntimeAPI::BankCallbackInterface, asked by the writer on the writing thread.
    int getAudioTableEntryCount() override;
    ZEVO_RESULT getAudioTableEntry(int index, const char** key, const char** path) override;

public slots:
    void addValidStrip(RuntimeStrip* strip);
    void removeValidStrip(RuntimeStrip* strip);
    void addValidEvent(RuntimeEvent* event);
    void removeValidEvent(RuntimeEvent* event);
    void addValidScale(RuntimeAutomationScale* scale);
    void removeValidScale(RuntimeAutomationScale* scale);

protected:
    void createRuntime(Zevo::Manager* runtime) override;
    void destroyRuntime() override;

    void noteWriteError(const QString& file, const QString& reason);

    Zevo::ToolBankHandle mBankHandle;
    QString mWriteError;
    QString mWriteErrorFile;

private:
    AudioTableEntries mEntries;
    QByteArray mEntryKey;
    QByteArray mEntryPath;
    ValidMemberSet mEvents;
    ValidMemberSet mStrips;
    ValidMemberSet mScales;
    QList<RuntimeEvent*> mValidEvents;
    QList<RuntimeStrip*> mValidStrips;
    QList<RuntimeAutomationScale*> mValidScales;
    // The twins of the three lists above.
    QSet<const void*> mHeld;
    // The runtime id each member was listed under, so that a member on its way out (perhaps
    // half destroyed) is unlisted without asking it.
    QHash<const RuntimeObject*, ZEVO_GUID> mListedIds;
};

// The master bank's twin, which also owns the strings bank: a second tool bank that lists the
// path of every bank, event and mixer strip, written next to the master bank's file.
class RuntimeMasterBank : public RuntimeBank
{
    Q_OBJECT
public:
    using RuntimeBank::RuntimeBank;

    // The strings bank's id: derived from the master bank's, so that every build gives the same.
    QUuid stringsBankId() const;
    // (id, runtime path) entries of a strings bank.
    using Strings = QList<QPair<QUuid, QString>>;

    // Writes the strings bank of the banks (the master bank among them) to `path`, through a
    // temporary file as writeBank does. Returns the runtime's result.
    int writeStringsBank(const QString& path, const QList<RuntimeBank*>& banks);
    // The entries writeStringsBank lists: the strings bank itself, then each bank with its
    // events and strips, valid or not. Reads the twins, so it runs on their thread.
    Strings stringsOf(const QList<RuntimeBank*>& banks) const;
    // Writes the strings bank of these entries; touches the runtime only, not the twins.
    int writeStrings(const QString& path, const Strings& strings);

protected:
    void createRuntime(Zevo::Manager* runtime) override;
    void destroyRuntime() override;

private:
    Zevo::ToolBankHandle mStringBankHandle;
};
