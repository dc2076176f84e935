#pragma once

#include "../ProjectModelTestSupport.h"
#include "Model/MixerGroup.h"
#include "Model/Runtime/RuntimeAutomatableObject.h"
#include "Model/Runtime/RuntimeGuid.h"
#include "Model/Runtime/RuntimeObject.h"
#include "SoundSystem.h"

#include "zevo_runtime_manager.h"

#include <string>
#include <vector>

// A project mixer whose data set runs a sound system, so that twins made below its objects
// can become valid; the sound system is the no-sound output stepped by the test.
class RuntimeTwinTest : public ProjectMixerTest
{
protected:
    bool runsSoundSystem() const override { return true; }

    // A group bus of the project mixer: a model object in the object graph.
    MixerGroup* modelObject(const char* name)
    {
        MixerGroup* group = mixer->createGroupBus(QString::fromLatin1(name));
        EXPECT_NE(group, nullptr);
        EXPECT_TRUE(group && group->isConnectedToGraph());
        return group;
    }
};

// A twin that writes its hooks into a shared log as "create a", "destroy a", "valid a" (its
// isValidChanged), "compute a", "inbound valid a<b" and "inbound invalid a<b".
class LoggingTwin : public RuntimeObject
{
    Q_OBJECT
public:
    LoggingTwin(const char* name, QObject* parent, std::vector<std::string>* log)
        : RuntimeObject(QUuid::createUuid(), parent)
        , mName(name)
        , mLog(log)
    {
        connect(this, &RuntimeObject::isValidChanged, this, [this] { write("valid"); });
    }

    using RuntimeObject::setBlockingFlag;
    const std::string& name() const { return mName; }
    Zevo::Manager* managerAtCreate = nullptr;
    Zevo::Manager* managerAtDestroy = nullptr;
    bool extraCondition = true;

protected:
    bool computeValidity() override
    {
        write("compute");
        return extraCondition && RuntimeObject::computeValidity();
    }
    void createRuntime(Zevo::Manager* manager) override
    {
        managerAtCreate = manager;
        write("create");
    }
    void destroyRuntime() override
    {
        managerAtDestroy = runtimeManager();
        write("destroy");
    }
    void inboundTwinBecameValid(RuntimeObject* twin) override { write("inbound valid", twin); }
    void inboundTwinBecameInvalid(RuntimeObject* twin) override { write("inbound invalid", twin); }

private:
    void write(const char* what, RuntimeObject* other = nullptr)
    {
        if (!mLog)
            return;
        std::string line = std::string(what) + " " + mName;
        if (auto* twin = qobject_cast<LoggingTwin*>(other))
            line += "<" + twin->name();
        mLog->push_back(line);
    }

    std::string mName;
    std::vector<std::string>* mLog;
};

// A logging twin with the links it is asked for: "plain", "mirrored" (mirror name "plain")
// and "ordered". Each registered link must be valid for the twin to be.
class LinkedTwin : public LoggingTwin
{
    Q_OBJECT
public:
    enum Links
    {
        Plain = 1,
        Mirrored = 2,
        Ordered = 4,
    };

    LinkedTwin(const char* name, QObject* parent, std::vector<std::string>* log, int links)
        : LoggingTwin(name, parent, log)
    {
        if (links & Plain)
            registerLink("plain", plain);
        if (links & Mirrored)
            registerMirroredLink("mirrored", "plain", mirrored);
        if (links & Ordered)
            registerLink("ordered", ordered);
    }

    RuntimeLinkTo<LoggingTwin> plain;
    RuntimeMirroredLinkTo<LoggingTwin> mirrored;
    RuntimeOrderedLinkTo<LoggingTwin> ordered;
};

// An automatable twin whose runtime object is a group bus; it answers "volume" with the
// bus's volume property.
class BusOwnerTwin : public RuntimeAutomatableObject
{
    Q_OBJECT
public:
    BusOwnerTwin(QObject* parent)
        : RuntimeAutomatableObject(QUuid::createUuid(), parent)
    {
    }
    Zevo::PropertyHandle propertyHandle(const QString& name) override
    {
        if (name == QLatin1String("volume"))
            return static_cast<const Zevo::BusHandle&>(bus).volume();
        return Zevo::PropertyHandle();
    }
    Zevo::GroupBusHandle bus;

protected:
    void createRuntime(Zevo::Manager* manager) override
    {
        manager->createGroupBus(QUuid_toZevoGuid(id()), true, &bus);
    }
    void destroyRuntime() override { bus.destroy(); }
};
