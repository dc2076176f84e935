// A profiler session read from its file: it gets the track of the project's master bus and the
// recorded data, once per read of its file, and neither as an edit nor as an undo step.
#include "../app/ProjectTestSupport.h"

#include "Commands/ProjectOf.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFactory.h"
#include "Model/Mixer.h"
#include "Model/MixerMaster.h"
#include "Profiler/ProfilerSessionData.h"
#include "Profiler/ProfilerTrack.h"
#include "ProfilerSession.h"
#include "UndoMacroScope.h"
#include "UndoStack.h"
#include "UnitOfWork.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>

#include <memory>

namespace {

class ProfilerSessionLoadTest : public ProjectFolderTest
{
protected:
    // A session as the tool's command makes it: in the profiler folder, with its master-bus track.
    static ProfilerSession* newSession(WorkspaceDataSet& project)
    {
        Workspace* workspace = project.workspace();
        ManagedObject* folder = workspace->relationshipDestinations("profilerSessionFolder").value(0);
        Entity* entity = project.model()->entity(QStringLiteral("ProfilerSession"));
        if (!folder || !entity)
            return nullptr;
        UndoMacroScope macro(QStringLiteral("New Session"));
        ManagedObjectPtr made(ManagedObjectFactory(project.model()).create(*entity, QUuid::createUuid()));
        auto* session = qobject_cast<ProfilerSession*>(made.data());
        if (!session)
            return nullptr;
        folder->insertRelationshipDestination("items", folder->relationshipDestinations("items").size(), session);
        session->setUpNewSession(workspace);
        return session;
    }
    static int masterTracks(ProfilerSession* session)
    {
        Mixer* mixer = projectMixerOf(session);
        int count = 0;
        for (ProfilerTrack* track : session->profilerTracks())
            count += mixer && track->mixerStrip() == mixer->masterBus() ? 1 : 0;
        return count;
    }
    // The bytes of a recording that ends at the time.
    static QByteArray recording(double endTime)
    {
        ProfilerSessionData data;
        data.finishRecording(endTime);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QDataStream stream(&buffer);
        data.write(stream);
        return bytes;
    }
    static ProfilerSession* sessionWithId(WorkspaceDataSet& project, const QUuid& id)
    {
        Entity* base = project.model()->entity(QStringLiteral("ManagedObject"));
        return qobject_cast<ProfilerSession*>(base ? base->instanceWithId(id, true) : nullptr);
    }
};

} // namespace

TEST_F(ProfilerSessionLoadTest, ASessionReadFromItsFileGetsItsMasterTrackAndRecordingOncePerRead)
{
    QUuid id;
    {
        WorkspaceDataSet project;
        ASSERT_TRUE(project.saveAs(projectFile()));
        ProfilerSession* session = newSession(project);
        ASSERT_NE(session, nullptr);
        id = session->id();
        ASSERT_EQ(masterTracks(session), 1);
        const int steps = project.undoStack()->count();
        // Attached, a new session runs the hook from the event loop: nothing more to add.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(masterTracks(session), 1);
        EXPECT_EQ(project.undoStack()->count(), steps);
        // Saved without that track and without graph data in the session folder.
        session->removeTrackForStrip(projectMixerOf(session)->masterBus());
        QCoreApplication::sendPostedEvents();
        ASSERT_EQ(masterTracks(session), 0) << "the hook ran once, it does not come back";
        ASSERT_TRUE(project.unitOfWork()->save());
        ASSERT_FALSE(QFileInfo::exists(session->graphDataPath()));
    }

    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE(open);
        WorkspaceDataSet project(projectFile(), nullptr);
        ProfilerSession* session = sessionWithId(project, id);
        ASSERT_NE(session, nullptr);
        // Not read at opening: a skeleton runs no hook.
        ASSERT_EQ(session->state(), ManagedObject::NotLoaded);
        // The session's recording lies in the unsaved session folder only (as an imported one's).
        const QString unsavedData = session->unsavedFilePath(ProfilerSession::graphDataFileName());
        ASSERT_FALSE(unsavedData.isEmpty());
        {
            QFile file(unsavedData);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(recording(2.5 + open));
        }
        session->ensureLoaded();
        ASSERT_EQ(session->state(), ManagedObject::Inserted);
        EXPECT_EQ(masterTracks(session), 1) << "read, the session has the track of the master bus";
        EXPECT_DOUBLE_EQ(session->sessionData()->endTime(), 2.5 + open) << "and the recording of the unsaved folder";
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(masterTracks(session), 1) << "once";
        EXPECT_EQ(project.undoStack()->count(), 0);
        EXPECT_FALSE(project.unitOfWork()->hasUncommittedWork()) << "opening leaves the project unmodified";

        // Read again, the hook runs again and finds the track there.
        ManagedObject::reloadFromFile(session);
        session = sessionWithId(project, id);
        ASSERT_NE(session, nullptr);
        session->ensureLoaded();
        EXPECT_EQ(masterTracks(session), 1);
        EXPECT_EQ(project.undoStack()->count(), 0);
        EXPECT_FALSE(project.unitOfWork()->hasUncommittedWork());
    }
}
