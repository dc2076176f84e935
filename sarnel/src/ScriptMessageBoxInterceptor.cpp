#include "ScriptMessageBoxInterceptor.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QScriptEngine>
#include <QScriptValueList>

namespace {

struct ButtonName
{
    QMessageBox::StandardButton button;
    const char* name;
};

// In the order handlers see them.
const ButtonName Buttons[] = {
    { QMessageBox::Ok, "Ok" },
    { QMessageBox::Save, "Save" },
    { QMessageBox::SaveAll, "SaveAll" },
    { QMessageBox::Open, "Open" },
    { QMessageBox::Yes, "Yes" },
    { QMessageBox::YesToAll, "YesToAll" },
    { QMessageBox::No, "No" },
    { QMessageBox::NoToAll, "NoToAll" },
    { QMessageBox::Abort, "Abort" },
    { QMessageBox::Retry, "Retry" },
    { QMessageBox::Ignore, "Ignore" },
    { QMessageBox::Close, "Close" },
    { QMessageBox::Cancel, "Cancel" },
    { QMessageBox::Discard, "Discard" },
    { QMessageBox::Help, "Help" },
    { QMessageBox::Apply, "Apply" },
    { QMessageBox::Reset, "Reset" },
    { QMessageBox::RestoreDefaults, "RestoreDefaults" },
};

} // namespace

ScriptMessageBoxInterceptor::ScriptMessageBoxInterceptor(const QScriptValue& handler)
{
    if (handler.isFunction()) {
        mEngine = handler.engine();
        mHandlers.append(handler);
    } else if (handler.isArray()) {
        mEngine = handler.engine();
        const qint32 length = handler.property(QStringLiteral("length")).toInt32();
        for (qint32 i = 0; i < length; ++i) {
            const QScriptValue element = handler.property(static_cast<quint32>(i));
            if (element.isFunction())
                mHandlers.append(element);
        }
    }
}

ScriptMessageBoxInterceptor::~ScriptMessageBoxInterceptor() = default;

int ScriptMessageBoxInterceptor::answerMessageBox(QMessageBox* box)
{
    // Without the engine the handlers cannot run.
    if (mHandlers.isEmpty() || !mEngine)
        return 0;

    QScriptValue buttons = mEngine->newObject();
    const QMessageBox::StandardButtons present = box->standardButtons();
    for (const ButtonName& entry : Buttons) {
        if (!(present & entry.button))
            continue;
        QScriptValue object = mEngine->newObject();
        const QAbstractButton* button = box->button(entry.button);
        object.setProperty(QStringLiteral("text"), button ? button->text() : QString());
        object.setProperty(QStringLiteral("id"), static_cast<int>(entry.button));
        buttons.setProperty(QString::fromLatin1(entry.name), object);
    }
    const QScriptValueList arguments
        = { QScriptValue(box->windowTitle()), QScriptValue(box->text()), buttons };

    const QList<QScriptValue> handlers = mHandlers;
    for (QScriptValue handler : handlers) {
        const QScriptValue result = handler.call(QScriptValue(QScriptValue::NullValue), arguments);
        if (mEngine && mEngine->hasUncaughtException())
            mEngine->clearExceptions();
        const int id = result.property(QStringLiteral("id")).toInt32();
        if (id & static_cast<int>(present))
            return id;
    }
    return 0;
}
