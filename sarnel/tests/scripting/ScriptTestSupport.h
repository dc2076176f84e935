#pragma once

#include "QtTestPrinters.h"

#include "FileSystem.h"
#include "Framework/UserDataPath.h"
#include "MessageBoxInterceptor.h"
#include "ProjectTestSupport.h"
#include "ScriptSystem.h"
#include "WorkspaceDataSet.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QScriptEngine>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// QtScript makes process-wide tables with the first engine that sets a property, and the garbage collector a lock
// with its first collection, and keeps them for the life of the process: made as the application object is built,
// while the leak checker ignores Qt's start-up. Every source including this registers the function; it runs once.
inline QScriptValue scriptStartUpFunction(QScriptContext*, QScriptEngine*) { return QScriptValue(1); }
inline void makeScriptTablesAtStartUp()
{
    static bool made = false;
    if (made)
        return;
    made = true;
    QScriptEngine engine;
    QScriptValue object = engine.newObject();
    object.setProperty(QStringLiteral("value"), 1);
    object.setProperty(QStringLiteral("native"), engine.newFunction(&scriptStartUpFunction));
    engine.globalObject().setProperty(QStringLiteral("startUp"), object);
    engine.globalObject().setProperty(QStringLiteral("application"), engine.newQObject(QCoreApplication::instance()));
    // Objects of many properties, as the script interface's model description makes.
    QScriptValue many = engine.newObject();
    for (int i = 0; i < 256; ++i) {
        QScriptValue description = engine.newObject();
        for (int j = 0; j < 4; ++j)
            description.setProperty(QStringLiteral("p%1").arg(j), QStringLiteral("value %1 %2").arg(i).arg(j));
        many.setProperty(QStringLiteral("entry%1").arg(i), description);
    }
    engine.globalObject().setProperty(QStringLiteral("many"), many);
    engine.evaluate(QStringLiteral("(function(a) { return [a, startUp.value, startUp.native(), /x/.test('x'),"
                                   " JSON.stringify({ a: a }), String(new Date(0)), application.objectName]; })(1)"));
    // The collector finds the thread's stack under a lock it makes on its first collection.
    engine.collectGarbage();
}
Q_COREAPP_STARTUP_FUNCTION(makeScriptTablesAtStartUp)

// Records every message box (title and text) and presses the button it was told, else the first.
class BoxRecorder : public MessageBoxInterceptor
{
public:
    int answerMessageBox(QMessageBox* box) override
    {
        titles.append(box->windowTitle());
        texts.append(box->text());
        if (answer && (box->standardButtons() & answer))
            return answer;
        for (int button = QMessageBox::FirstButton; button <= QMessageBox::LastButton; button <<= 1) {
            if (box->standardButtons() & button)
                return button;
        }
        return 0;
    }

    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    QStringList titles;
    QStringList texts;
};

// A new untitled project with its own per-user data folder; its script folders start empty.
class ScriptProjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(userData.isValid());
        qputenv("LOCALAPPDATA", userData.path().toUtf8());
        loadProjectModel();
        dataSet = std::make_unique<WorkspaceDataSet>();
        ASSERT_NE(dataSet->workspace(), nullptr);
        ASSERT_NE(dataSet->scriptSystem(), nullptr);
        ASSERT_NE(scripts()->engine(), nullptr) << "a new project reloads its scripts";
    }

    void TearDown() override { dataSet.reset(); }

    ScriptSystem* scripts() const { return dataSet->scriptSystem(); }
    QScriptEngine* engine() const { return scripts()->engine(); }

    QDir projectScripts() const
    {
        QDir folder(dataSet->fileSystem()->sourceDirectory().filePath(QStringLiteral("Scripts")));
        folder.mkpath(QStringLiteral("."));
        return folder;
    }
    QDir userScripts() const { return QDir(userDataPath(QStringLiteral("Scripts"))); }

    static QString writeFile(const QDir& folder, const QString& name, const QString& text)
    {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(file.fileName());
        file.write(text.toUtf8());
        return file.fileName();
    }

    // Evaluates in the global context like the console; the uncaught exception's text, if any, is
    // returned with the prefix "throw: ".
    QString evaluate(const QString& text) const
    {
        const QScriptValue result = engine()->evaluate(text);
        if (engine()->hasUncaughtException()) {
            const QString error = QStringLiteral("throw: ") + engine()->uncaughtException().toString();
            engine()->clearExceptions();
            return error;
        }
        return result.toString();
    }

    QTemporaryDir userData;
    std::unique_ptr<WorkspaceDataSet> dataSet;
    BoxRecorder boxes;
};
