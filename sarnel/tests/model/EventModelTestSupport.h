#pragma once

#include "ProjectModelTestSupport.h"

#include "../app/ProjectTestSupport.h"

#include "Entity.h"
#include "Model/Event.h"
#include "Model/EventModelClasses.h"
#include "Model/GameParameter.h"
#include "Model/GroupTrack.h"
#include "Model/Ruler.h"
#include "RelationshipDescription.h"
#include "UndoStack.h"

#include <QStringList>

// The shared schema model is read once per test program, by whichever test comes first:
// the event classes are registered when the program starts, so that their entities bind.
inline const bool kEventModelClassesRegistered = (registerEventModelClasses(), true);

// An open new project with the event classes registered, and a way to make events the way
// the create commands do: typed creation, then the new-event set-up.
class EventModelTest : public ProjectMixerTest
{
protected:
    void SetUp() override
    {
        registerEventModelClasses();
        ProjectMixerTest::SetUp();
    }

    // A new event of the project (3D unless asked otherwise), made in one undo step.
    Event* newEvent(bool is2D = false)
    {
        Entity* entity = project->entity(QStringLiteral("Event"));
        EXPECT_NE(entity, nullptr);
        if (!entity)
            return nullptr;
        ManagedObjectPtr made(entity->createInstance(QUuid::createUuid()));
        auto* event = qobject_cast<Event*>(made.data());
        EXPECT_NE(event, nullptr);
        if (!event)
            return nullptr;
        held.append(made);
        edit([&] {
            event->objectCreated();
            event->setUpNewEvent(workspace, is2D);
        });
        return event;
    }

    // A game parameter of the event found or made with the name and range, in one undo step.
    GameParameter* gameParameter(Event* event, const QString& name, double minimum = 0.0, double maximum = 1.0)
    {
        GameParameter* parameter = nullptr;
        edit([&] {
            parameter = qobject_cast<GameParameter*>(
                event->findOrCreateBuiltInParameter(&GameParameter::staticMetaObject, name, minimum, maximum));
        });
        EXPECT_NE(parameter, nullptr) << name.toStdString();
        return parameter;
    }

    // A new object of the entity placed by `place`, kept until the test ends.
    template <typename T> T* makeIn(const char* entityName, const std::function<void(ManagedObject*)>& place)
    {
        return make<T>(entityName, place);
    }
};

// Collects the warnings the tool writes while it lives.
class WarningRecorder
{
public:
    WarningRecorder() { sLines = &mLines, mPrevious = qInstallMessageHandler(&record); }
    ~WarningRecorder()
    {
        qInstallMessageHandler(mPrevious);
        sLines = nullptr;
    }
    const QStringList& lines() const { return mLines; }

private:
    static void record(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type == QtWarningMsg && sLines)
            sLines->append(text);
    }
    static inline QStringList* sLines = nullptr;
    QStringList mLines;
    QtMessageHandler mPrevious = nullptr;
};

// Every stored property and relationship of every object in the graph, by id, so that two
// project states can be compared whole.
inline QMap<QString, QString> storedGraph(const Model& model)
{
    QMap<QString, QString> result = storedObjects(model);
    Entity* base = model.entity(QStringLiteral("ManagedObject"));
    for (ManagedObject* object : base->instances(true)) {
        auto entry = result.find(object->id().toString());
        if (entry == result.end())
            continue;
        for (ManagedRelationship* relationship : object->relationships()) {
            if (relationship->description()->storageType == StorageType::Transient)
                continue;
            QStringList ids;
            for (ManagedObject* destination : object->relationshipDestinations(relationship->name()))
                ids.append(destination ? destination->id().toString() : QStringLiteral("null"));
            if (relationship->description()->ordering != Ordering::Ordered)
                ids.sort();
            *entry += QLatin1Char(',') + QString::fromLatin1(relationship->name()) + QLatin1String("->")
                + ids.join(QLatin1Char('|'));
        }
    }
    return result;
}
