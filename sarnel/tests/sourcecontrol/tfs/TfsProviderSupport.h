/*
 * Puts a TfsProvider built from a fresh project model in front of a fake server and gives tests a
 * way to wait for its asynchronous work. A test scripts answers on the fake, changes settings or
 * starts an operation, calls settle, then checks the provider and the recorded calls. Waiting
 * rests on operation ids, which rise with each operation and come back in the completion signals
 * the spy collects.
 */
#pragma once

#include "TfsTestSupport.h"

#include "../../app/ProjectTestSupport.h"

#include "ManagedObjectFactory.h"
#include "SourceControl/Tfs/TfsProvider.h"
#include "WorkspaceDataSet.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <memory>

// A provider of a fresh project's model over the fake component; the fake knows every workspace
// it is asked about.
class TfsProviderFixture : public ::testing::Test
{
protected:
    TfsProviderFixture()
    {
        registerTfsProviderClass();
        loadProjectModel();
        dataSet = std::make_unique<WorkspaceDataSet>();
        held = TfsProvider::create(ManagedObjectFactory(dataSet->model()), QUuid::createUuid());
        provider = qobject_cast<TfsProvider*>(held.data());
        completed = std::make_unique<QSignalSpy>(provider, &SourceControlProvider::asyncFileOpCompleted);
        // The server knows every workspace it is asked about, made by hand.
        server.on(QStringLiteral("getWorkspaceDescription"), [](const FakeTfsCall& call) {
            // Echoes the requested name, so a test can tell which request was answered. The
            // comment lacks the generated marker, so these workspaces count as hand-made.
            FakeTfsAnswer answer;
            answer.text = describedAs(call.arguments[1], QStringLiteral("by hand"));
            return answer;
        });
    }
    ~TfsProviderFixture() override
    {
        // The spy and the handle go before the data set whose model the provider was created from.
        completed.reset();
        held = ManagedObjectPtr();
        dataSet.reset();
    }

    // Delivers the property changes and waits for every operation started so far.
    void settle()
    {
        QCoreApplication::sendPostedEvents();
        // Handling an answer can start another operation, so this repeats until the newest id
        // stays put. With nothing started the loop is skipped.
        while (provider->lastOperationId() > lastWaited) {
            const unsigned int id = provider->lastOperationId();
            // A failed assertion leaves settle only; the calling test runs on.
            while (!reported(id))
                ASSERT_TRUE(completed->wait(5000)) << "operation " << id << " never reported";
            lastWaited = id;
            QCoreApplication::sendPostedEvents();
        }
    }
    bool reported(unsigned int id) const
    {
        // Searches the whole spy, so a completion that arrived before the wait began counts too.
        for (const QList<QVariant>& arguments : *completed)
            if (arguments.at(0).toUInt() == id)
                return true;
        return false;
    }
    void connectTo(const QString& server, const QString& workspace)
    {
        provider->setServerURL(server);
        provider->setWorkspaceName(workspace);
        settle();
    }
    static QString describedAs(const QString& name, const QString& comment, const QString& root = QString())
    {
        TfsWorkspaceDescription description;
        description.workspaceName = name;
        description.owner = QStringLiteral("anna");
        description.comment = comment;
        if (!root.isEmpty())
            description.workingFolders.append({ 0, QStringLiteral("$/Games"), root });
        return formatWorkspaceDescription(description);
    }
    void answerDescription(const QString& text, const QString& error = QString())
    {
        FakeTfsAnswer answer;
        answer.text = text;
        answer.error = error;
        server.answer(QStringLiteral("getWorkspaceDescription"), answer);
    }

    FakeTfsServer server;
    std::unique_ptr<WorkspaceDataSet> dataSet;
    ManagedObjectPtr held;
    TfsProvider* provider = nullptr;
    std::unique_ptr<QSignalSpy> completed;
    // Ids start at 2.
    unsigned int lastWaited = 1;
};
