#pragma once

#include <QObject>

namespace Zevo {
class System;
}

// The project's effect plug-ins, loaded into each engine the project's sound system starts.
// Stand-in until plug-in folders are read: there is nothing to load.
class WorkspacePlugins : public QObject
{
    Q_OBJECT
public:
    explicit WorkspacePlugins(QObject* parent) : QObject(parent) {}
    // The plug-ins loaded or registered; none yet.
    int loadInto(Zevo::System*) { return 0; }
    void unload() {}
};
