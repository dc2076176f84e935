/*
 * Gathers the outcome of an operation, its error text and the latest status per file, and signals
 * each change.
 */
#include "SourceControlOperation.h"

SourceControlOperation::SourceControlOperation(qint16 type)
    : mType(type)
{
}

void SourceControlOperation::setError(const QString& text)
{
    mErrorText = text;
    emit resultChanged();
}

void SourceControlOperation::addModifiedFileStat(const SourceControlFileStat& fs)
{
    // The local path stands in as key when there is no depot path.
    const QString key = fs.depotFile.isEmpty() ? fs.clientFile : fs.depotFile;
    const auto found = mStats.constFind(key);
    // An equal status is dropped without a signal, and the stored one keeps its older time.
    if (found != mStats.cend() && *found == fs)
        return;
    mStats.insert(key, fs);
    emit modifiedFileStatAdded(fs);
}

void SourceControlOperation::addModifiedFileStat(const QList<SourceControlFileStat>& statList)
{
    for (const SourceControlFileStat& fs : statList)
        addModifiedFileStat(fs);
}
