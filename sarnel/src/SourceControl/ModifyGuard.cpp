/*
 * Decides from a file's reported depot state whether it may be changed here. The permitting cases
 * are tested first; the first refusal that applies writes its translated message, and a permit
 * leaves the error text untouched.
 */
#include "ModifyGuard.h"

#include "SourceControl/ProjectFileClassifier.h"
#include "SourceControl/SourceControlFileStat.h"

#include <QCoreApplication>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("WorkspaceDataSet", text);
}

} // namespace

bool checkModifiable(const SourceControlFileStat& stat, const ProjectFileClassifier* classifier, QString& error)
{
    using Stat = SourceControlFileStat;
    // The depot holds no live version of it.
    if (stat.headAction == Stat::Delete
        || (stat.headRevision < 1 && (stat.action == Stat::None || stat.action == Stat::Add)))
        return true;
    // Tested before other users and revisions, so a file of this class passes even when it is open
    // elsewhere or out of date. A null classifier skips the test.
    if (classifier && classifier->classify(stat.clientFile) == 1)
        return true;
    if (stat.otherUserStats.isEmpty()) {
        if (stat.headRevision < 1 || stat.headRevision == stat.haveRevision)
            return true;
        // With head 7 and have 5, an unopened file is refused and an opened one passes; with have
        // 0 the refusal below applies even to an opened file.
        if (stat.haveRevision != 0) {
            if (stat.action != Stat::None)
                return true;
            error = tr("Unable to modify \"%1\" as it is out of sync. Please sync to latest to ensure your project is "
                       "up-to-date.")
                        .arg(stat.clientFile);
            return false;
        }
        error = tr("A file with the path \"%1\" already exists in the server. Please sync to latest to ensure your "
                   "project is up-to-date.")
                    .arg(stat.clientFile);
        return false;
    }
    // Only the first of several other users is named.
    QString user = stat.otherUserStats.first().otherUser;
    if (user.isEmpty())
        user = tr("another user");
    error = tr("Unable to modify \"%1\" as it is in use by %2.").arg(stat.clientFile, user);
    return false;
}
