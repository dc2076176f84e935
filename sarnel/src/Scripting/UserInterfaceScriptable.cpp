/*
 * Shows a dialog around the widget built from a script's definition. Both public calls meet in
 * showDialog, which builds the widget, wraps it in a dialog that deletes itself on closing and
 * applies the window keys. A modeless dialog is shown and the call returns at once. A modal one
 * runs its own event loop, with an error raised by the definition set aside beforehand and thrown
 * again afterwards.
 */
#include "Scripting/UserInterfaceScriptable.h"

#include "Framework/CommandLineOutput.h"
#include "Framework/Log.h"
#include "Scripting/ScriptEngineLocker.h"
#include "Scripting/ScriptWidget.h"

#include <QDialog>
#include <QScriptEngine>
#include <QTimer>
#include <QVBoxLayout>

UserInterfaceScriptable::UserInterfaceScriptable(QScriptEngine* engine, RemoteScriptSystem* remoteSystem)
    : Scriptable(QStringLiteral("ui"), engine, remoteSystem)
{
}

bool UserInterfaceScriptable::showModalDialog(const QScriptValue& definition)
{
    return showDialog(definition, true);
}

bool UserInterfaceScriptable::showModelessDialog(const QScriptValue& definition)
{
    return showDialog(definition, false);
}

// True means that the dialog was shown, not that the user accepted it.
bool UserInterfaceScriptable::showDialog(const QScriptValue& definition, bool modal)
{
    ScriptEngineLocker locker(this);
    QWidget* widget = ScriptWidget::widgetFromDefinition(definition);
    if (!widget) {
        throwScriptError(tr("sarnel.ui.showDialog must be given a valid widget definition."));
        return false;
    }
    auto* dialog = new QDialog;
    // Nobody else deletes the dialog. For a modal one the deletion happens inside exec(), so it
    // must not be touched after that call.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tr("Script Dialog"));
    dialog->setStyleSheet(QStringLiteral("QDialog { background: #575757 }QRadioButton { background:#575757; }"));
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(0);
    // Makes the widget a child of the dialog, which then deletes it along with itself.
    layout->addWidget(widget);
    // The dialog has no parent, so this closes it when the script object goes. If the dialog goes
    // first, Qt drops the connection.
    connect(this, &QObject::destroyed, dialog, &QDialog::close);
    if (definition.property(QStringLiteral("windowTitle")).isValid())
        dialog->setWindowTitle(definition.property(QStringLiteral("windowTitle")).toString());
    // Width and height are applied one after the other, each keeping the other's current value, so
    // a definition may give just one of them.
    if (definition.property(QStringLiteral("windowWidth")).isValid())
        dialog->resize(definition.property(QStringLiteral("windowWidth")).toInt32(), dialog->height());
    if (definition.property(QStringLiteral("windowHeight")).isValid())
        dialog->resize(dialog->width(), definition.property(QStringLiteral("windowHeight")).toInt32());
    if (!modal) {
        dialog->show();
        return true;
    }
    // An error of the definition reaches the script once the dialog has closed; the callbacks
    // meanwhile run with a clean engine.
    QScriptEngine* engine = locker.engine();
    // Has to be read before the exceptions are cleared.
    const QScriptValue definitionError = engine->hasUncaughtException() ? engine->uncaughtException() : QScriptValue();
    engine->clearExceptions();
    // Nobody answers on the command line: the dialog closes once its widgets were constructed.
    if (isCommandLineMode()) {
        writeLog(LogCategoryScripting, LogLevelWarning,
            tr("Script dialog \"%1\" closed at once on the command line.").arg(dialog->windowTitle()));
        // Must be queued before exec(), which blocks; the timer fires once the dialog's event loop
        // runs. Calling reject directly would come too early, with no loop running yet to end.
        QTimer::singleShot(0, dialog, &QDialog::reject);
    }
    dialog->exec();
    if (definitionError.isValid() && context())
        context()->throwValue(definitionError);
    return true;
}
