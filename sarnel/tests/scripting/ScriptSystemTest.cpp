// The script environments: which files each loads and in which order, what one file's
// declarations reach, how load errors are reported, and the module loader.
#include "ScriptTestSupport.h"

#include "Scripting/ScriptConversions.h"
#include "VersionInfo.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>

#include <clocale>

#include <QSignalSpy>

namespace {

// Each file appends its name to the global `loaded`.
QString recordLoad(const QString& name)
{
    // typeof is the one test that does not throw on an undeclared name, and the assignment without
    // var makes the array a global, so the first file to run creates it and later ones append. The
    // name lands unescaped between single quotes, so it must hold no quote or backslash.
    return QStringLiteral("if (typeof loaded === 'undefined') loaded = []; loaded.push('%1');").arg(name);
}

} // namespace

TEST_F(ScriptProjectTest, EachEnvironmentLoadsItsOwnSuffixOnlyInFolderAndNameOrder)
{
    const QDir project = projectScripts();
    const QDir user = userScripts();
    // The names are written out of order, so the order found later can't be that of creation. The
    // suffix counts from the first dot: "a.sc.js" has "sc.js" and "a.b.js" has "b.js", neither
    // equal to "js". "B.js" sorts before "a.js" because B is 66 and a is 97. Keeping b.js and B.js
    // apart needs a case-sensitive file system.
    for (const char* name : { "b.js", "a.js", "a.sc.js", "a.plugin.js", "a.b.js", "c.JS", "B.js" })
        writeFile(project, QString::fromLatin1(name), recordLoad(QStringLiteral("project/") + QLatin1String(name)));
    // Sorted by name alone, this a.js would come before the project's b.js. It is expected last,
    // which shows that the folders are gone through one after the other and names are sorted only
    // within each.
    writeFile(user, QStringLiteral("a.js"), recordLoad(QStringLiteral("user/a.js")));
    writeFile(user, QStringLiteral(".hidden.js"), recordLoad(QStringLiteral("user/.hidden.js")));
    // A directory whose name fits the pattern: it must be passed over, neither listed in `loaded`
    // nor reported in a box.
    QDir(project.filePath(QStringLiteral("folder.js"))).mkpath(QStringLiteral("."));

    // The fixture's new project has already loaded its scripts once, so the spy is attached only
    // now and counts this reload alone.
    QSignalSpy reloaded(scripts(), &ScriptSystem::scriptsReloaded);
    scripts()->reloadScripts();
    EXPECT_EQ(reloaded.count(), 1);
    EXPECT_TRUE(boxes.texts.isEmpty()) << qPrintable(boxes.texts.join(QLatin1Char('\n')));
    // Case-sensitive name order; a.b.js and c.JS are loaded by no environment. ".hidden.js" has
    // the complete suffix "hidden.js" and is no main script either.
    EXPECT_EQ(evaluate(QStringLiteral("loaded.join(' ')")),
        QStringLiteral("project/B.js project/a.js project/b.js user/a.js"));

    // The source-control environment followed the reload and loaded its own file only.
    ScriptSystem* sourceControl = dataSet->sourceControlScriptSystem();
    ASSERT_NE(sourceControl->engine(), nullptr);
    // The fixture's evaluate() asks the main environment, so this engine is asked directly. It has
    // a `loaded` of its own, filled by its own files.
    EXPECT_EQ(sourceControl->engine()->evaluate(QStringLiteral("loaded.join(' ')")).toString(),
        QStringLiteral("project/a.sc.js"));
}

// A file of the script folders that does not end (a loop, one waiting on the clock) is stopped at the bound and
// named, and the files after it still load: the environment is built in bounded time.
TEST_F(ScriptProjectTest, AFolderScriptThatDoesNotEndIsStoppedAtTheBoundAndNamed)
{
    // The bound is static and outlives this test, so the old value is kept to be put back.
    const int bound = ScriptSystem::folderScriptBoundMs();
    ScriptSystem::setFolderScriptBoundMs(300);
    const QDir project = projectScripts();
    // Each would end by itself only long after the bound, so that the test ends either way.
    const QString waits = QStringLiteral("var end = Date.now() + 20000; %1 loaded.push('%2 ended');");
    // This file has to come first: it creates `loaded`, which the two waiting files push to
    // without a check. Should one of them reach its end, "b ended" or "c ended" would show up in
    // the list.
    writeFile(project, QStringLiteral("a.js"), recordLoad(QStringLiteral("a")));
    // Two shapes of endless script: this one spins in a loop with an empty body, the next calls a
    // script function in every round. Both must be interrupted.
    const QString looping = writeFile(project, QStringLiteral("b.js"), waits.arg(QStringLiteral("while (Date.now() < end) {}"), QStringLiteral("b")));
    const QString calling = writeFile(project, QStringLiteral("c.js"),
        waits.arg(QStringLiteral("function f() { return Date.now() < end; } for (;;) { if (!f()) break; }"), QStringLiteral("c")));
    writeFile(project, QStringLiteral("d.js"), recordLoad(QStringLiteral("d")));
    QElapsedTimer elapsed;
    elapsed.start();
    scripts()->reloadScripts();
    const qint64 took = elapsed.elapsed();
    // Restored before the first ASSERT, which leaves the function on failure and would otherwise
    // leave 300 ms in force for the tests that follow in this process.
    ScriptSystem::setFolderScriptBoundMs(bound);
    // Two files stopped at 300 ms each take about 0.6 seconds. A single one running to its end
    // takes 20, so 10 seconds tells the cases apart and still leaves room for a slow machine.
    EXPECT_LT(took, 10000);
    EXPECT_EQ(evaluate(QStringLiteral("loaded.join(' ')")), QStringLiteral("a d"));
    ASSERT_EQ(boxes.texts.size(), 2) << qPrintable(boxes.texts.join(QLatin1Char('\n')));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(boxes.titles.at(i), QStringLiteral("Script Load Error"));
        // The bound of 300 ms is shown in seconds, as 0.3. The files load in name order, so the
        // first box belongs to b.js and the second to c.js.
        EXPECT_EQ(boxes.texts.at(i), QStringLiteral("The script \"%1\" did not end within 0.3 seconds and was stopped.")
                                         .arg(QFileInfo(i == 0 ? looping : calling).absoluteFilePath()));
    }
    // The engine runs on afterwards.
    EXPECT_EQ(evaluate(QStringLiteral("1 + 1")), QStringLiteral("2"));
}

TEST_F(ScriptProjectTest, TopLevelDeclarationsStayInTheirFileAndAssignmentsBecomeGlobal)
{
    // helper() gives 2 and hidden is 1, so shared becomes 3. Only shared is assigned without a
    // declaration, so it alone leaves the file.
    writeFile(projectScripts(), QStringLiteral("a.js"),
        QStringLiteral("var hidden = 1; function helper() { return 2; } shared = helper() + hidden;"));
    // typeof gives "undefined" for an unknown name instead of throwing, so this file runs through
    // and records what it could see of a.js.
    writeFile(projectScripts(), QStringLiteral("b.js"),
        QStringLiteral("seenHidden = typeof hidden; seenHelper = typeof helper; seenShared = shared;"));
    scripts()->reloadScripts();
    // Asked twice: here from the global context, below through what b.js saw while loading. A
    // declaration could leak to one and not to the other.
    EXPECT_EQ(evaluate(QStringLiteral("typeof hidden + ' ' + typeof helper + ' ' + shared")),
        QStringLiteral("undefined undefined 3"));
    EXPECT_EQ(evaluate(QStringLiteral("seenHidden + ' ' + seenHelper + ' ' + seenShared")),
        QStringLiteral("undefined undefined 3"));
}

TEST_F(ScriptProjectTest, ALoadErrorIsReportedOnceNamingTheFileAndTheOtherFilesStillLoad)
{
    const QString broken = writeFile(projectScripts(), QStringLiteral("a.js"), QStringLiteral("var x = 1;\nif (x {\n"));
    // This file parses and fails only when run, so its report carries the thrown error and not a
    // SyntaxError.
    const QString throwing = writeFile(projectScripts(), QStringLiteral("b.js"), QStringLiteral("throw new Error('boom');"));
    writeFile(projectScripts(), QStringLiteral("c.js"), QStringLiteral("reached = true;"));
    // A regular expression literal left open, which the checker takes for text that goes on.
    const QString literal = writeFile(projectScripts(), QStringLiteral("d.js"), QStringLiteral("var y = 2;\nz = y +/ 3\n"));
    scripts()->reloadScripts();

    // Four files, three of them broken, one box each. The boxes come in load order, so index 0 is
    // a.js, 1 is b.js and 2 is d.js.
    ASSERT_EQ(boxes.texts.size(), 3) << qPrintable(boxes.texts.join(QLatin1Char('\n')));
    EXPECT_EQ(boxes.titles, QStringList({ QStringLiteral("Script Load Error"), QStringLiteral("Script Load Error"), QStringLiteral("Script Load Error") }));
    // Columns count from 1: in "z = y +/ 3" the slash that opens the literal is the eighth
    // character. The wording is compared verbatim, down to the \r\n line ends, while startsWith
    // leaves open what may follow.
    EXPECT_TRUE(boxes.texts[2].startsWith(QStringLiteral("An error occured while loading \"%1\":\r\n\r\nSyntaxError: \r\n\"%1\":\r\n"
                                                         "Unterminated regular expression literal at line 2, column 8.")
                                              .arg(literal)))
        << qPrintable(boxes.texts[2]);
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("An error occured while loading \"%1\":\r\n\r\nSyntaxError: \r\n\"%1\":\r\n").arg(broken)))
        << qPrintable(boxes.texts[0]);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral(" at line 2, column "))) << qPrintable(boxes.texts[0]);
    EXPECT_TRUE(boxes.texts[1].startsWith(QStringLiteral("An error occured while loading \"%1\":\r\n\r\nError: boom").arg(throwing)))
        << qPrintable(boxes.texts[1]);
    // c.js loads after both a.js and b.js have failed, so the value shows that neither a syntax
    // error nor an exception ends the folder's run.
    EXPECT_EQ(evaluate(QStringLiteral("reached")), QStringLiteral("true"));
    EXPECT_FALSE(engine()->hasUncaughtException());
}

TEST_F(ScriptProjectTest, EvaluateFileAnswersWhetherTheFileRanToItsEnd)
{
    // A missing file counts as success: false is kept for a file that was there and failed, as the
    // last call shows.
    EXPECT_TRUE(scripts()->evaluateFile(QDir(userData.path()).filePath(QStringLiteral("missing.js"))));
    EXPECT_TRUE(boxes.texts.isEmpty()) << "a missing file is passed over in silence";
    // The .txt name is accepted here, so the suffix rule belongs to the folder load and not to
    // evaluateFile. The undeclared `ran` becomes global, which lets the next line read it.
    EXPECT_TRUE(scripts()->evaluateFile(writeFile(projectScripts(), QStringLiteral("ok.txt"), QStringLiteral("ran = 1;"))));
    EXPECT_EQ(evaluate(QStringLiteral("ran")), QStringLiteral("1"));
    // Valid syntax that throws a TypeError at run time: the caller gets false and the user gets
    // one box.
    EXPECT_FALSE(scripts()->evaluateFile(writeFile(projectScripts(), QStringLiteral("bad.txt"), QStringLiteral("null.x;"))));
    EXPECT_EQ(boxes.texts.size(), 1);
}

TEST_F(ScriptProjectTest, TheVersionOsAndApplicationMembersAreSetWithoutScriptText)
{
    // String() calls the object's toString, while the next line reads a property of it: version is
    // an object that also reads as text. evaluate() returns text, so the number is compared as
    // text.
    EXPECT_EQ(evaluate(QStringLiteral("String(sarnel.version)")), versionInfo().displayText);
    EXPECT_EQ(evaluate(QStringLiteral("sarnel.version.changelist")), QString::number(versionInfo().changelist));
    EXPECT_EQ(evaluate(QStringLiteral("sarnel.os.platform")), QStringLiteral("linux"));
    EXPECT_EQ(evaluate(QStringLiteral("sarnel.application.filePath")), QCoreApplication::applicationFilePath());
    // The members stand in the prelude's order after the three of the environment.
    EXPECT_EQ(evaluate(QStringLiteral("var n = []; for (var k in sarnel) n.push(k); n.join(',')")),
        QStringLiteral("version,os,application,_internal,system,project,menu,window,ui,sourceControl,plugins"));
    // A script object keeps the prelude's members of its name.
    EXPECT_EQ(evaluate(QStringLiteral("typeof sarnel.system.print + ' ' + sarnel.system.openMode.ReadWrite")),
        QStringLiteral("function 3"));
}

TEST_F(ScriptProjectTest, RequireLoadsAModuleOnceAndAgainAfterAReload)
{
    const QDir folder = projectScripts();
    QDir(folder.filePath(QStringLiteral("lib"))).mkpath(QStringLiteral("."));
    // `runs` is a global, so it counts how often the module's text is executed, not how often it
    // is required. The .mjs suffix keeps the folder load from running the file by itself.
    writeFile(folder, QStringLiteral("lib/counter.mjs"),
        QStringLiteral("runs = (typeof runs === 'undefined' ? 0 : runs) + 1;"
                       "exports.name = module.basename; exports.as = module.importedAs; exports.file = module.filename;"));
    // Two spellings of one file. Both have to resolve to the same path before the cache is asked,
    // or the module would run twice and a === b would be false. importedAs keeps the spelling of
    // the first call.
    writeFile(folder, QStringLiteral("main.js"),
        QStringLiteral("var a = sarnel._internal.require('lib/counter.mjs'); var b = sarnel._internal.require('./lib/../lib/counter.mjs');"
                       "sameExports = a === b; moduleName = a.name; importedAs = a.as; fileName = a.file;"));
    scripts()->reloadScripts();
    EXPECT_TRUE(boxes.texts.isEmpty()) << qPrintable(boxes.texts.join(QLatin1Char('\n')));
    EXPECT_EQ(evaluate(QStringLiteral("runs + ' ' + sameExports + ' ' + moduleName + ' ' + importedAs")),
        QStringLiteral("1 true counter lib/counter.mjs"));
    // module.filename is the canonical path, so the expected one is made canonical too: the
    // temporary folder may lie behind a symbolic link.
    EXPECT_EQ(evaluate(QStringLiteral("fileName")), QFileInfo(folder.filePath(QStringLiteral("lib/counter.mjs"))).canonicalFilePath());
    // A reload empties the cache: the module runs again in the new engine, whose globals start afresh.
    scripts()->reloadScripts();
    // A count carried over would give 2, and a cached module that did not run would leave `runs`
    // undeclared, which evaluate() returns as "throw: ...".
    EXPECT_EQ(evaluate(QStringLiteral("runs")), QStringLiteral("1"));
}

TEST_F(ScriptProjectTest, RequireRefusesLoopsGlobalExportsMissingModulesAndLateRelativePaths)
{
    const QDir folder = projectScripts();
    writeFile(folder, QStringLiteral("self.mjs"), QStringLiteral("inner = sarnel._internal.require('self.mjs'); exports.ok = 1;"));
    // first requires second, which requires first while that is still loading. The refusal rises
    // uncaught through both modules to the caller and names first.mjs, the module met again.
    writeFile(folder, QStringLiteral("first.mjs"), QStringLiteral("exports.second = sarnel._internal.require('second.mjs');"));
    writeFile(folder, QStringLiteral("second.mjs"), QStringLiteral("exports.first = sarnel._internal.require('first.mjs');"));
    writeFile(folder, QStringLiteral("global.mjs"), QStringLiteral("module.exports = global;"));
    // The export is set before the throw, so a second require can show what was kept of the failed
    // run.
    writeFile(folder, QStringLiteral("throws.mjs"), QStringLiteral("exports.partial = 1; throw new Error('module failed');"));
    const QString selfPath = QFileInfo(folder.filePath(QStringLiteral("self.mjs"))).canonicalFilePath();
    const QString firstPath = QFileInfo(folder.filePath(QStringLiteral("first.mjs"))).canonicalFilePath();
    const QString globalPath = QFileInfo(folder.filePath(QStringLiteral("global.mjs"))).canonicalFilePath();
    // attempt() turns an exception into text, so one refusal doesn't end main.js and the later
    // cases still run. It is local to this file like every declaration, and `late` hands it to the
    // global context for calls after loading.
    writeFile(folder, QStringLiteral("main.js"),
        QStringLiteral("function attempt(path) { try { return sarnel._internal.require(path); } catch (e) { return 'throw: ' + e.message; } }"
                       "selfResult = attempt('self.mjs');"
                       "loopResult = attempt('first.mjs');"
                       "globalResult = attempt('global.mjs'); globalAgain = attempt('global.mjs');"
                       "missingResult = attempt('nothing/here.mjs');"
                       "throwResult = attempt('throws.mjs'); throwAgain = attempt('throws.mjs');"
                       "late = attempt;"));
    scripts()->reloadScripts();
    EXPECT_TRUE(boxes.texts.isEmpty()) << qPrintable(boxes.texts.join(QLatin1Char('\n')));

    // The inner require of a self-requiring module threw; the module caught nothing, so its
    // own load failed with the loop message.
    EXPECT_EQ(evaluate(QStringLiteral("selfResult")),
        QStringLiteral("throw: Require() loop detected: %1 ends up requiring itself!").arg(selfPath));
    EXPECT_EQ(evaluate(QStringLiteral("loopResult")),
        QStringLiteral("throw: Require() loop detected: %1 ends up requiring itself!").arg(firstPath));
    // The refusal comes once. The second require finds the cached entry and returns undefined
    // without a throw.
    EXPECT_EQ(evaluate(QStringLiteral("globalResult")),
        QStringLiteral("throw: Exporting <global> from module %1 is prohibited.").arg(globalPath));
    EXPECT_EQ(evaluate(QStringLiteral("typeof globalAgain")), QStringLiteral("undefined")) << "undefined is cached";
    EXPECT_EQ(evaluate(QStringLiteral("missingResult")), QStringLiteral("throw: Script module not found: nothing/here.mjs"));
    EXPECT_EQ(evaluate(QStringLiteral("throwResult")), QStringLiteral("throw: module failed"));
    // The first require threw, the second returns the half-filled exports without running the
    // module again. A script that catches the first error must not take a later success for a
    // complete module.
    EXPECT_EQ(evaluate(QStringLiteral("throwAgain.partial")), QStringLiteral("1")) << "the exports are cached all the same";

    // After loading no script is being read: a relative path is refused, an absolute one works.
    EXPECT_EQ(evaluate(QStringLiteral("late('first.mjs')")),
        QStringLiteral("throw: require() relative paths is only allowed when reading a script!"));
    // throws.mjs would throw if it ran again. The answer 1 shows that an absolute path reaches the
    // same cache entry as the relative one did.
    EXPECT_EQ(evaluate(QStringLiteral("late('%1').partial").arg(QFileInfo(folder.filePath(QStringLiteral("throws.mjs"))).canonicalFilePath())),
        QStringLiteral("1"));
}

TEST_F(ScriptProjectTest, AReloadDeletesTheScriptObjectsOfTheOldEnvironment)
{
    QScriptEngine* old = engine();
    // A QPointer turns null when its object is destroyed, so it can be asked after the reload,
    // where a plain pointer might dangle.
    QPointer<QObject> system = old->globalObject().property(QStringLiteral("sarnel")).property(QStringLiteral("system")).toQObject();
    // Without this check a lookup that found nothing would pass the test below for the wrong
    // reason.
    ASSERT_FALSE(system.isNull());
    scripts()->reloadScripts();
    EXPECT_TRUE(system.isNull());
    EXPECT_NE(evaluate(QStringLiteral("typeof sarnel.system.print")), QStringLiteral("undefined"));
}

TEST_F(ScriptProjectTest, AMapTakesItsPrototypeOnlyFromTheAllowedSupportObjects)
{
    // The "__proto__" entry is the name of a support object as text. The conversion looks it up
    // and makes that object the prototype.
    const QScriptValue object = scriptValueFromVariant(engine(),
        QVariantMap { { QStringLiteral("__proto__"), QStringLiteral("sarnel.project.ManagedObject") },
            { QStringLiteral("list"), QVariantList { 1, QStringLiteral("two") } } });
    EXPECT_TRUE(object.prototype().strictlyEquals(engine()->evaluate(QStringLiteral("sarnel.project.ManagedObject"))));
    // A standard array reads "1,two", so the brackets come from the script environment. The
    // object's text below is likewise inherited: a plain object would read "[object Object]".
    EXPECT_EQ(object.property(QStringLiteral("list")).toString(), QStringLiteral("[1,two]"));
    EXPECT_EQ(object.toString(), QStringLiteral("(ManagedObject)"));

    engine()->globalObject().setProperty(QStringLiteral("injected"), false);
    // An existing object that is not allowed, an allowed name behind a side effect, and the global
    // object. Evaluated, the second text would give the allowed object, as a comma expression
    // yields its last part, and would set `injected` to true.
    for (const char* text : { "sarnel.project", "injected = true, sarnel.project.ManagedObject", "global" }) {
        SCOPED_TRACE(text);
        const QScriptValue refused =
            scriptValueFromVariant(engine(), QVariantMap { { QStringLiteral("__proto__"), QString::fromLatin1(text) } });
        // A refused name is no error: the map still becomes an object, with the ordinary
        // prototype.
        EXPECT_TRUE(refused.prototype().strictlyEquals(engine()->evaluate(QStringLiteral("Object.prototype"))));
    }
    EXPECT_EQ(evaluate(QStringLiteral("injected")), QStringLiteral("false")) << "the text is never evaluated";
}

// A date's locale texts come in the user's locale and its own characters, a four-digit year as the
// engine writes it: the C library's patterns, from its locale definitions compiled for the test.
TEST_F(ScriptProjectTest, DatesInTheUsersLocaleReadInItsOwnCharacters)
{
    QTemporaryDir locales;
    ASSERT_TRUE(locales.isValid());
    const struct
    {
        const char* locale;
        const char* definition; // compiled by localedef; none: the C library's own
        const char* date;
        const char* time;
    } cases[] = {
        { "C.UTF-8", nullptr, "01/01/2027", "12:34:56" },
        { "de_DE.UTF-8", "de_DE", "01.01.2027", "12:34:56" },
        { "ja_JP.UTF-8", "ja_JP", "2027年01月01日", "12時34分56秒" },
    };
    // setlocale returns a pointer to storage that a later call may overwrite. The QByteArray
    // copies the name, so it can be restored after each case.
    const QByteArray before = setlocale(LC_ALL, nullptr);
    // A null array means the variable was unset, an empty one that it was set to nothing. The
    // restore below needs that difference.
    const QByteArray path = qgetenv("LOCPATH");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        if (c.definition) {
            QProcess compile;
            // The output directory must bear the locale's name, since the C library looks for it
            // under that name in LOCPATH.
            compile.start(QStringLiteral("localedef"), { QStringLiteral("-i"), QString::fromLatin1(c.definition),
                QStringLiteral("-f"), QStringLiteral("UTF-8"), locales.filePath(QString::fromLatin1(c.locale)) });
            ASSERT_TRUE(compile.waitForFinished(30000)) << "localedef (the locales package) runs";
            ASSERT_EQ(compile.exitCode(), 0) << compile.readAllStandardError().toStdString();
            // Set before setlocale, which reads LOCPATH when it loads the locale.
            qputenv("LOCPATH", QFile::encodeName(locales.path()));
        }
        ASSERT_NE(setlocale(LC_ALL, c.locale), nullptr);
        // Months count from 0, so this is 1 January. The texts are only collected here and
        // compared after the locale is back, so the comparisons and any failure output run in the
        // original one.
        const QString date = evaluate(QStringLiteral("new Date(2027, 0, 1, 12, 34, 56).toLocaleDateString()"));
        const QString time = evaluate(QStringLiteral("new Date(2027, 0, 1, 12, 34, 56).toLocaleTimeString()"));
        const QString both = evaluate(QStringLiteral("new Date(2027, 0, 1, 12, 34, 56).toLocaleString()"));
        setlocale(LC_ALL, before.constData());
        if (path.isNull())
            qunsetenv("LOCPATH");
        else
            qputenv("LOCPATH", path);
        EXPECT_EQ(date, QString::fromUtf8(c.date));
        EXPECT_EQ(time, QString::fromUtf8(c.time));
        // How date and time are joined is left open: the text only has to hold the four-digit year
        // and the hour, the first two characters "12" of the expected time.
        EXPECT_TRUE(both.contains(QStringLiteral("2027")) && both.contains(QString::fromUtf8(c.time).left(2)))
            << both.toStdString();
    }
    EXPECT_EQ(evaluate(QStringLiteral("new Date(NaN).toLocaleDateString()")), QStringLiteral("Invalid Date"));
    // The result of evaluating a try statement is the last value of the block that ran: 'taken' if
    // the call accepts an object that is no Date, else the error's name.
    EXPECT_EQ(evaluate(QStringLiteral("try { Date.prototype.toLocaleDateString.call({}); 'taken' } catch (e) { e.name }")),
        QStringLiteral("TypeError"));
}
