#pragma once

#include "zevo_common.h"

#include <QDir>
#include <QObject>
#include <QString>
#include <QStringList>

class Workspace;

namespace Zevo {
class RuntimeBankModel;
class System;
namespace Sarnel {
class System;
}
}

// Extracts, reconstructs and repacks the built bank files of a folder for a project, reading them through a
// runtime system of its own. Each folder operation takes the folder's "*.bank" files in listing order and
// stops at the first failure; afterwards bankCount() and assetCount() tell what it did.
//   extract:     WAV files and one list per sample-bank container, beside the bank;
//   reconstruct: the project's audio files missing on disk, from those WAV files;
//   repack:      a copy of each bank per target (PCM, Desktop, Mobile, PS4, XBoxOne) in a sub-folder.
class BankRepacker : public QObject
{
public:
    explicit BankRepacker(Workspace* workspace);
    ~BankRepacker() override;

    ZEVO_RESULT extractBanksInFolder(const QString& folder);
    ZEVO_RESULT repackBanksInFolder(const QString& folder);
    ZEVO_RESULT reconstructBanksInFolder(const QString& folder);

    // One bank each.
    ZEVO_RESULT extractBankFile(const QString& bankPath);
    ZEVO_RESULT reconstructBankFile(const QString& bankPath);
    ZEVO_RESULT repackBankFile(const QString& bankPath);

    int bankCount() const { return int(mBankCount); }
    int assetCount() const { return int(mAssetCount); }
    // What ended the operation: the first file it could not write, with the system's reason, or the bank it
    // failed on (one the runtime would not load, with the runtime's reason); empty when nothing failed.
    QString errorString() const { return mError; }
    Workspace* workspace() const { return mWorkspace; }
    // The working folder of the last reconstruct or repack; removed when that operation returned.
    QString tempDir() const { return mTempDir.path(); }

    // The lines of a list file, line breaks (LF or CR LF) removed; 18 when it cannot be opened.
    static ZEVO_RESULT loadAudioList(const QString& fileName, QStringList* lines);
    // A new, empty "UnsavedProjects/Unpack-XXXXXX" folder of the user's data folder, for the user
    // alone; empty when it cannot be made.
    static QString makeUnpackFolder();
    // Whether a list line names a file inside the exported folder: relative, without "..".
    static bool isContainedListLine(const QString& line);

    // One encoding a repack writes: its sub-folder, sample-bank format and quality.
    struct Target
    {
        const char* name;
        int format;
        unsigned int quality;
    };
    // The five encodings, in the order a repack writes them.
    static const Target* targets();
    static int targetCount();
    // The sample-bank build flags of every repacked container.
    static unsigned int containerBuildFlags();

private:
    enum class Operation { Extract, Reconstruct, Repack };
    ZEVO_RESULT runInFolder(Operation operation, const QString& folder);
    ZEVO_RESULT loadBank(const QString& bankPath, Zevo::RuntimeBankModel** bankModel);
    static QString loadFailure(const QString& bankPath, ZEVO_RESULT result);
    ZEVO_RESULT extractLoadedBankFile(const QDir& outDir, const QString& bankPath, Zevo::RuntimeBankModel* bankModel);
    // The bank's own folder when it holds an earlier extraction, else mTempDir after extracting into it.
    ZEVO_RESULT exportedFolder(const QString& bankPath, Zevo::RuntimeBankModel* bankModel, QDir* exported);
    ZEVO_RESULT parseBankSoundInfo(const QString& bankPath, int offsetCount, qint64* soundInfoFilePos,
                                   qint64* soundChunkFilePos);
    ZEVO_RESULT buildVQZ(const QDir& exportedDir, const QString& bankPath, const QStringList& audioFiles, int i, int j);
    ZEVO_RESULT repackBankVQZ(const QString& bankPath, int offsetCount, int j, qint64 soundInfoFilePos,
                              qint64 soundChunkFilePos);
    QString tempContainerPath(const QString& bankPath, int i, int j) const;

    Workspace* mWorkspace;
    QDir mTempDir;
    Zevo::Sarnel::System* mRuntimeSystem = nullptr;
    Zevo::System* mLowLevelSystem = nullptr;
    quint32 mBankCount = 0;
    quint32 mAssetCount = 0;
    QString mError;
};
