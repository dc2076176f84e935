/*
 * Declares a scriptable that opens dialogs from script values; the two slots differ in modality,
 * which showDialog() takes as a flag outside the slots.
 */
#pragma once

#include "Scripting/Scriptable.h"

// `sarnel.ui`: dialogs built from widget definitions.
class UserInterfaceScriptable : public Scriptable
{
    Q_OBJECT
public:
    explicit UserInterfaceScriptable(QScriptEngine* engine, RemoteScriptSystem* remoteSystem = nullptr);

    bool showDialog(const QScriptValue& definition, bool modal);



public slots:
    bool showModalDialog(const QScriptValue& definition);
    bool showModelessDialog(const QScriptValue& definition);
};
