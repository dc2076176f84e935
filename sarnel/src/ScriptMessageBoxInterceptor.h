#pragma once

#include "MessageBoxInterceptor.h"

#include <QList>
#include <QPointer>
#include <QScriptValue>

class QScriptEngine;

// Lets a script's handler functions answer the boxes raised during one script operation.
// The handler argument is a function or an array of functions; anything else never answers.
class ScriptMessageBoxInterceptor : public MessageBoxInterceptor
{
public:
    explicit ScriptMessageBoxInterceptor(const QScriptValue& handler);
    ~ScriptMessageBoxInterceptor() override;

    int answerMessageBox(QMessageBox* box) override;

private:
    QPointer<QScriptEngine> mEngine;
    QList<QScriptValue> mHandlers;
};
