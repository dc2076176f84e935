// sarnel._internal: folders and files, undo macros and steps, and the asset members.
#include "ScriptTestSupport.h"

#include "ScriptServer.h"
#include "UndoStack.h"

namespace {

class InternalScriptableTest : public ScriptProjectTest
{
protected:
    void SetUp() override
    {
        ScriptProjectTest::SetUp();
        ASSERT_TRUE(files.isValid());
        base = QDir(files.path());
        for (const char* path : { "b.txt", "a.txt", "c.log", "sub/x.txt", "sub/deeper/y.txt", "empty/.keep", ".hidden.txt" }) {
            QDir().mkpath(QFileInfo(base.filePath(QString::fromLatin1(path))).absolutePath());
            writeFile(base, QString::fromLatin1(path), QString::fromLatin1(path));
        }
        engine()->globalObject().setProperty(QStringLiteral("base"), base.absolutePath());
    }

    QTemporaryDir files;
    QDir base;
};

} // namespace

TEST_F(InternalScriptableTest, FindFilesWalksFoldersFlatOrNested)
{
    const struct
    {
        const char* script;
        const char* expected;
    } cases[] = {
        { "sarnel._internal.findFiles(base, '*.txt', false, true, false).join()", "a.txt,b.txt" },
        { "sarnel._internal.findFiles(base, '*.txt', true, true, false).join()", "a.txt,b.txt,sub/deeper/y.txt,sub/x.txt" },
        { "var n = sarnel._internal.findFiles(base, '*.txt', true, false, false); n.length + ' ' + n[2].path + ' ' + n[2][0].path + ' ' + n[2][1]",
            "3 sub deeper x.txt" },
        { "sarnel._internal.findFiles(base + '/./sub', 'x*')[0] === base + '/sub/x.txt'", "true" },
        { "sarnel._internal.findFiles(base).path === base", "true" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(evaluate(QString::fromLatin1(c.script)), QString::fromLatin1(c.expected));
    }
}

TEST_F(InternalScriptableTest, FoldersAreCopiedIntoEmptyPlacesAndRemoved)
{
    EXPECT_EQ(evaluate(QStringLiteral("sarnel._internal.copyDir(base + '/sub', base + '/empty')")),
        QStringLiteral("throw: Error: Destination directory \"%1/empty\" is not empty.").arg(base.absolutePath()));
    evaluate(QStringLiteral("sarnel._internal.copyDir(base + '/sub', base + '/copy/of/sub')"));
    EXPECT_TRUE(QFile::exists(base.filePath(QStringLiteral("copy/of/sub/deeper/y.txt"))));
    EXPECT_EQ(evaluate(QStringLiteral("sarnel._internal.rmDir(base + '/copy')")),
        QStringLiteral("throw: Error: Failed to remove directory \"%1/copy\"").arg(base.absolutePath()));
    EXPECT_EQ(evaluate(QStringLiteral("sarnel._internal.rmDir(base + '/copy', true)")), QStringLiteral("undefined"));
    EXPECT_FALSE(QFileInfo::exists(base.filePath(QStringLiteral("copy"))));
    EXPECT_EQ(evaluate(QStringLiteral("sarnel._internal.rmDir(base + '/never')")), QStringLiteral("undefined"));

    writeFile(base, QStringLiteral("same.txt"), QStringLiteral("a.txt"));
    writeFile(base, QStringLiteral("other.txt"), QStringLiteral("a.tXx"));
    const struct
    {
        const char* second;
        const char* expected;
    } comparisons[] = { { "same.txt", "0" }, { "other.txt", "2" }, { "sub/deeper/y.txt", "-11" } };
    for (const auto& c : comparisons) {
        SCOPED_TRACE(c.second);
        EXPECT_EQ(evaluate(QStringLiteral("var f1 = sarnel.system.getFile(base + '/a.txt'); f1.open(1);"
                                          "var f2 = sarnel.system.getFile(base + '/%1'); f2.open(1);"
                                          "var r = sarnel._internal.compare(f1, f2); f1.close(); f2.close(); r")
                               .arg(QLatin1String(c.second))),
            QString::fromLatin1(c.expected));
    }
    EXPECT_EQ(evaluate(QStringLiteral("sarnel._internal.compare(sarnel.system.getFile(base + '/a.txt'), 5)")),
        QStringLiteral("throw: Error: compare() must be passed 2 file objects that are open for reading"));
}

TEST_F(InternalScriptableTest, ScriptsNameTheirOwnUndoStepsAndWalkTheStack)
{
    EXPECT_EQ(evaluate(QStringLiteral("sarnel._internal.beginUndoMacro('Mine', false)")),
        QStringLiteral("throw: Error: Failed to beginUndoMacro() as no macro scope exists"));
    EXPECT_EQ(evaluate(QStringLiteral("sarnel._internal.endUndoMacro()")),
        QStringLiteral("throw: Error: Failed to endUndoMacro() as no macro scope exists"));

    ScriptServer* server = ScriptServer::instance();
    UndoStack* undo = dataSet->undoStack();
    EXPECT_EQ(server->evaluateInput(QStringLiteral("var t = sarnel.project.create('Tag'); t.name = 'one'; 1")),
        QStringLiteral("out(): 1\r\n\r\n"));
    const int before = undo->count();
    EXPECT_EQ(server->evaluateInput(QStringLiteral(
                  "sarnel._internal.endUndoMacro(); sarnel._internal.beginUndoMacro('Renamed by script', false);"
                  "t.name = 'two'; var again = false; try { sarnel._internal.beginUndoMacro('x', false); } catch (e) { again = e.message; } again")),
        QStringLiteral("out(): Failed to beginUndoMacro() for \"x\"\r\n\r\n"));
    ASSERT_EQ(undo->count(), before + 1);
    EXPECT_EQ(undo->text(undo->count() - 1), QStringLiteral("Renamed by script"));

    EXPECT_EQ(evaluate(QStringLiteral("var i = sarnel._internal.undoStackIndex(); sarnel._internal.undo(); [i - sarnel._internal.undoStackIndex(), t.name].join()")),
        QStringLiteral("1,one"));
    EXPECT_EQ(evaluate(QStringLiteral("sarnel._internal.redo(sarnel.project); t.name")), QStringLiteral("two"));
    EXPECT_EQ(evaluate(QStringLiteral("sarnel._internal.undo('project')")), QStringLiteral("throw: Error: undo() expects a project object"));
    EXPECT_EQ(evaluate(QStringLiteral("sarnel._internal.undoStackIndex(5)")),
        QStringLiteral("throw: Error: undoStackIndex() expects a project object"));
    EXPECT_EQ(server->evaluateInput(QStringLiteral("sarnel._internal.undo()")),
        QStringLiteral("error(): Error: Unable to undo while in an undo macro.\r\n\r\n"));
}

TEST_F(InternalScriptableTest, AssetsAnswerTheirPathThroughThePrelude)
{
    evaluate(QStringLiteral("var tag = sarnel.project.create('Tag');"));
    EXPECT_EQ(evaluate(QStringLiteral("sarnel._internal.Asset_getAssetPath.call(tag)")),
        QStringLiteral("throw: Error: Asset_getAssetPath() must be called on an Asset"));
    EXPECT_EQ(evaluate(QStringLiteral("sarnel.project.workspace.masterAssetFolder.getAssetPath()")),
        QStringLiteral("throw: Error: Asset_getAssetPath() cannot be called on a MasterAssetFolder"));
    EXPECT_EQ(evaluate(QStringLiteral("sarnel.project.workspace.masterAssetFolder.setAssetPath('x')")),
        QStringLiteral("throw: Error: Asset_setAssetPath() cannot be called on a MasterAssetFolder"));
}

