// sarnel.system: logging, dialogs, programs and files.
#include "ScriptTestSupport.h"

#include "Framework/LoggingHistory.h"

#include <QApplication>
#include <QInputDialog>
#include <QProcess>
#include <QTimer>

namespace {

class SystemScriptableTest : public ScriptProjectTest
{
};

// Answers the next input dialog once it shows: with the text, or cancels it for a null text.
void answerInputDialog(const QString& text)
{
    QTimer::singleShot(0, [text] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        if (text.isNull()) {
            dialog->reject();
            return;
        }
        dialog->setTextValue(text);
        dialog->accept();
    });
}

} // namespace

TEST_F(SystemScriptableTest, LoggingSlotsWriteTheLogAtTheirLevels)
{
    const struct
    {
        const char* slot;
        int level;
    } cases[] = { { "verbose", 0 }, { "print", 1 }, { "warn", 2 }, { "error", 3 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        const QString text = QStringLiteral("line of %1").arg(QLatin1String(c.slot));
        EXPECT_EQ(evaluate(QStringLiteral("sarnel.system.%1('%2')").arg(QLatin1String(c.slot), text)), QStringLiteral("true"));
        if (c.level == 0)
            continue; // verbose lines are kept only with verbose logging
        const LoggingHistory::Message last = LoggingHistory::instance()->messages().last();
        EXPECT_EQ(last.text, text);
        EXPECT_EQ(last.level, c.level);
        EXPECT_EQ(last.category, 3);
    }
    // The prelude's console routes to the same slots.
    evaluate(QStringLiteral("console.warn('from console')"));
    EXPECT_EQ(LoggingHistory::instance()->messages().last().text, QStringLiteral("from console"));
}

TEST_F(SystemScriptableTest, MessageAndQuestionAreBoxesTheInterceptorsAnswer)
{
    EXPECT_EQ(evaluate(QStringLiteral("alert('note')")), QStringLiteral("undefined"));
    boxes.answer = QMessageBox::No;
    EXPECT_EQ(evaluate(QStringLiteral("confirm('sure?')")), QStringLiteral("false"));
    boxes.answer = QMessageBox::Yes;
    EXPECT_EQ(evaluate(QStringLiteral("sarnel.system.question('sure?')")), QStringLiteral("true"));
    EXPECT_EQ(boxes.titles, QStringList({ QStringLiteral("Script Message"), QStringLiteral("Script Message"), QStringLiteral("Script Message") }));
    EXPECT_EQ(boxes.texts, QStringList({ QStringLiteral("note"), QStringLiteral("sure?"), QStringLiteral("sure?") }));
}

TEST_F(SystemScriptableTest, GetTextGivesTheEnteredTextOrNull)
{
    answerInputDialog(QString());
    EXPECT_EQ(evaluate(QStringLiteral("String(prompt('name?'))")), QStringLiteral("null"));
    answerInputDialog(QStringLiteral(""));
    EXPECT_EQ(evaluate(QStringLiteral("JSON.stringify(sarnel.system.getText('name?', 'x'))")), QStringLiteral("\"\""));
    answerInputDialog(QStringLiteral("Ada"));
    EXPECT_EQ(evaluate(QStringLiteral("sarnel.system.getText('name?')")), QStringLiteral("Ada"));
    answerInputDialog(QString());
    EXPECT_EQ(evaluate(QStringLiteral("String(sarnel.system.getNumber('count?', 3))")), QStringLiteral("null"));
}

TEST_F(SystemScriptableTest, StartRunsAProgramAndReportsWhatWentWrong)
{
    const struct
    {
        const char* script;
        const char* expected;
    } cases[] = {
        { "var r = sarnel.system.start('/bin/sh', { args: ['-c', 'echo out; echo err >&2; exit 3'], timeout: -1 });"
          "[r.exitCode, r.standardOutput, r.standardError].join('|')",
            "3|out\n|err\n" },
        { "sarnel.system.start('/bin/cat', { standardInput: 'fed \u00e9', timeout: -1 }).standardOutput", "fed \u00e9" },
        { "sarnel.system.start('pwd', { workingDir: '/tmp', timeout: -1 }).standardOutput", "/tmp\n" },
        { "sarnel.system.start('/bin/echo', { args: 'one argument; not parsed', timeout: -1 }).standardOutput",
            "one argument; not parsed\n" },
        { "sarnel.system.start('no-such-program-here', { timeout: -1 })",
            "throw: Error: system.start failed to start process \"no-such-program-here\". Please make sure the application path "
            "is correct or that its location is in your PATH environment variable." },
        { "sarnel.system.start('/bin/sleep', { args: ['5'] })", "throw: Error: system.start failed (error code: 2)." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(evaluate(QString::fromUtf8(c.script)), QString::fromUtf8(c.expected));
    }
}

TEST_F(SystemScriptableTest, StartAsyncHandsOutAProcessThatScriptsTalkTo)
{
    EXPECT_EQ(evaluate(QStringLiteral("var p = sarnel.system.startAsync('/bin/cat', {}); p.isRunning()")), QStringLiteral("true"));
    EXPECT_EQ(evaluate(QStringLiteral("p.writeStandardInput('ping\\n', 5000)")), QStringLiteral("true"));
    EXPECT_EQ(evaluate(QStringLiteral("p.readAllStandardOutput()")), QStringLiteral("ping\n"));
    EXPECT_EQ(evaluate(QStringLiteral("typeof p.deleteLater + typeof p.open + typeof p.start")),
        QStringLiteral("undefinedundefinedundefined")) << "only its own slots";
    evaluate(QStringLiteral("p.kill()"));
    QScriptValue process = engine()->globalObject().property(QStringLiteral("p"));
    auto* native = qobject_cast<QProcess*>(process.toQObject());
    ASSERT_NE(native, nullptr);
    native->waitForFinished(5000);
    EXPECT_EQ(evaluate(QStringLiteral("p.readAllStandardOutput()")),
        QStringLiteral("throw: Error: Process has not started or has been terminated. Please make sure the process is "
                       "running before calling readAllStandardOutput()."));
    EXPECT_EQ(evaluate(QStringLiteral("sarnel.system.startAsync('no-such-program-here', {}).isRunning()")), QStringLiteral("false"));
}

TEST_F(SystemScriptableTest, GetFileCleansThePathAndCopiesIntoNewFolders)
{
    const QDir folder(userData.path());
    const QString path = folder.filePath(QStringLiteral("a.txt"));
    engine()->globalObject().setProperty(QStringLiteral("base"), userData.path());
    EXPECT_EQ(evaluate(QStringLiteral("var f = sarnel.system.getFile(base + '//x/../a.txt'); [f.exists(), f.size()].join()")),
        QStringLiteral("false,0"));
    EXPECT_EQ(evaluate(QStringLiteral("f.open(sarnel.system.openMode.WriteOnly) + ' ' + f.writeText('h\u00e9llo') + ' ' + f.close()")),
        QStringLiteral("true 6 undefined"));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(evaluate(QStringLiteral("f.open(sarnel.system.openMode.ReadOnly); var t = f.readText(100); f.close(); t")),
        QStringLiteral("h\u00e9llo"));
    EXPECT_EQ(evaluate(QStringLiteral("f.copy(base + '/new/deeper/b.txt') + ' ' + f.copy(base + '/new/deeper/b.txt')")),
        QStringLiteral("true false"));
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("new/deeper/b.txt"))));
    EXPECT_EQ(evaluate(QStringLiteral("typeof f.remove + typeof f.objectName")), QStringLiteral("undefinedundefined"));
}

TEST_F(SystemScriptableTest, BacktraceStartsWithTheCallingFunction)
{
    const QString text = evaluate(QStringLiteral("function inner() { return sarnel.system.backtrace(); } inner()[0]"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("inner("))) << qPrintable(text);
}
