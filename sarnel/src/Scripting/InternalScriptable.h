#pragma once

#include "Scripting/Scriptable.h"

// `sarnel._internal`: support calls of the tool's own scripts.
//
// Stand-in: only the module loader exists; the project, bank and undo calls come later.
class InternalScriptable : public Scriptable
{
    Q_OBJECT
public:
    explicit InternalScriptable(QScriptEngine* engine, RemoteScriptSystem* remoteSystem = nullptr);

public slots:
    // The exports of the module file; relative paths resolve against the script being read.
    QScriptValue require(const QString& path);
};
