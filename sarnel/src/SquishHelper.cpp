#include "SquishHelper.h"

#include "ScriptServer.h"

SquishHelper::SquishHelper(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SquishHelper"));
    hide();
}

QString SquishHelper::runScript(const QString& script)
{
    return ScriptServer::instance()->evaluateInput(script);
}
