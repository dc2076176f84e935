#pragma once

#include "zevo_factoryobserver.h"
#include "zevo_observerinterfaces.h"
#include "zevo_runtime_manager.h"

#include <cstdio>
#include <string>
#include <vector>

// Listens on a runtime manager's creation list and edit lists and writes what it hears, one
// line per notification, e.g. "create group bus", "method 2", "insert mapping point 0 0".
class RuntimeEditRecorder : public Zevo::FactoryObserver,
                            public Zevo::PropertyOwnerObserver,
                            public Zevo::MappingModelObserver
{
public:
    explicit RuntimeEditRecorder(Zevo::Manager* manager)
        : mManager(manager)
    {
        Zevo::ManagerModels& models = manager->models();
        Zevo::ObserverLists::registerObserver(
            models.list(Zevo::SharedList_Factory), static_cast<Zevo::FactoryObserver*>(this));
        Zevo::ObserverLists::registerObserver(
            models.list(Zevo::SharedList_PropertyOwner), static_cast<Zevo::PropertyOwnerObserver*>(this));
        Zevo::ObserverLists::registerObserver(
            models.list(Zevo::SharedList_MappingModel), static_cast<Zevo::MappingModelObserver*>(this));
    }
    ~RuntimeEditRecorder() override { stop(); }

    // Leaves the lists; the manager must still exist.
    void stop()
    {
        if (!mManager)
            return;
        Zevo::ManagerModels& models = mManager->models();
        Zevo::ObserverLists::unregisterObserver(
            models.list(Zevo::SharedList_Factory), static_cast<Zevo::FactoryObserver*>(this));
        Zevo::ObserverLists::unregisterObserver(
            models.list(Zevo::SharedList_PropertyOwner), static_cast<Zevo::PropertyOwnerObserver*>(this));
        Zevo::ObserverLists::unregisterObserver(
            models.list(Zevo::SharedList_MappingModel), static_cast<Zevo::MappingModelObserver*>(this));
        mManager = nullptr;
    }

    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        taken.swap(lines);
        return taken;
    }

    std::vector<std::string> lines;

    ZEVO_RESULT onCreateGroupBus(const ZEVO_GUID&, bool) override { return write("create group bus"); }
    ZEVO_RESULT onDestroyGroupBus(Zevo::GroupBusModel*) override { return write("destroy group bus"); }
    ZEVO_RESULT onCreateMapping(const ZEVO_GUID&) override { return write("create mapping"); }
    ZEVO_RESULT onDestroyMapping(Zevo::MappingModel*) override { return write("destroy mapping"); }
    ZEVO_RESULT onSetAutomationMethod(Zevo::PropertyOwner*, int, int method) override
    {
        return write("method " + std::to_string(method));
    }
    ZEVO_RESULT onSetType(Zevo::PropertyOwner*, int, int type) override { return write("type " + std::to_string(type)); }
    ZEVO_RESULT onAssignMapping(Zevo::PropertyOwner*, int, const ZEVO_GUID&) override { return write("assign mapping"); }
    ZEVO_RESULT onInsertPoint(Zevo::MappingModel*, float input, float output) override
    {
        return write("insert mapping point " + number(input) + " " + number(output));
    }

private:
    static std::string number(float value)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", value == 0.0f ? 0.0 : double(value));
        return text;
    }
    ZEVO_RESULT write(const std::string& line)
    {
        lines.push_back(line);
        return ZEVO_OK;
    }

    Zevo::Manager* mManager;
};
