#include "WorkspaceWindowEventMap.h"

#include "Command.h"

#include <QWidget>

struct WorkspaceWindowEventMap::Mapping
{
    int request = 0;
    QVariantMap arguments;
    int area = AnyArea;
    std::unique_ptr<Command> command;
};

WorkspaceWindowEventMap* WorkspaceWindowEventMap::instance()
{
    static WorkspaceWindowEventMap* map = new WorkspaceWindowEventMap;
    return map;
}

WorkspaceWindowEventMap::~WorkspaceWindowEventMap() = default;

void WorkspaceWindowEventMap::addMapping(QWidget* sender, int request, const QVariantMap& arguments, int area,
                                         Command* command)
{
    if (!sender || !command)
        return;
    command->setParent(nullptr);
    auto mapping = std::make_shared<Mapping>();
    mapping->request = request;
    mapping->arguments = arguments;
    mapping->area = area;
    mapping->command.reset(command);
    if (!mMappings.contains(sender))
        connect(sender, &QObject::destroyed, this, &WorkspaceWindowEventMap::removeSender);
    mMappings[sender].append(mapping);
}

void WorkspaceWindowEventMap::removeSender(QObject* sender)
{
    mMappings.remove(sender);
}

Command* WorkspaceWindowEventMap::commandFor(QWidget* focus, int request, const QVariantMap& arguments,
                                             int area) const
{
    for (QWidget* widget = focus; widget; widget = widget->parentWidget()) {
        const auto found = mMappings.constFind(widget);
        if (found == mMappings.constEnd())
            continue;
        for (const auto& mapping : found.value()) {
            if (mapping->request != request || (mapping->area != AnyArea && area != AnyArea && mapping->area != area))
                continue;
            bool matches = true;
            for (auto it = mapping->arguments.cbegin(); matches && it != mapping->arguments.cend(); ++it)
                matches = arguments.contains(it.key()) && arguments.value(it.key()) == it.value();
            if (matches)
                return mapping->command.get();
        }
        return nullptr;
    }
    return nullptr;
}

bool WorkspaceWindowEventMap::dispatch(QWidget* focus, int request, const QVariantMap& arguments, int area)
{
    Command* command = commandFor(focus, request, arguments, area);
    return command && command->attemptToExecute();
}

int WorkspaceWindowEventMap::mappingCount(QWidget* sender) const
{
    return mMappings.value(sender).size();
}
