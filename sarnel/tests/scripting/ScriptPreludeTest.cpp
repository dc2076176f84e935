// The prelude: the sarnel skeleton with its constants, the console and dialog shortcuts and the
// string and array helpers.
#include "ScriptTestSupport.h"

#include "../framework/LogWatch.h"

namespace {

// Reads the prelude from the Qt resource for the test that builds its own engine. A failed open is
// only recorded as a failure; the text is then empty and the caller carries on with it.
QString preludeText()
{
    QFile file(QStringLiteral(":/Scripts/api.js"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

} // namespace

TEST_F(ScriptProjectTest, PreludeHelpersFormatEscapeAndPrint)
{
    // Both sides are compared as text, hence "true" for a boolean. With one argument, {2} has no
    // value and stays as written. In the escaping case "&lt;" becomes "&amp;lt;" while "<" becomes
    // "&lt;": an ampersand that escaping itself adds must not be escaped again.
    const struct
    {
        // Backslashes pass through two literals: f\\\\g here is f\\g in the script, which is the
        // string f\g; its escaped form f\\g is again written f\\\\g in the expected text.
        const char* script;
        const char* expected;
    } cases[] = {
        { "'{0} and {2}'.format('one')", "one and {2}" },
        { "'{1}{0}{1}'.format('a', 'b')", "bab" },
        { "String([1, 2])", "[1,2]" },
        { "[[1, 2], 'x'].toString()", "[[1,2],x]" },
        { "'&lt; <a href=\"x\">\\'</a>'.toHtmlEscaped()", "&amp;lt; &lt;a href=&quot;x&quot;&gt;&#039;&lt;/a&gt;" },
        { "RegExp.escape('a.b*(c)[d]{e}/f\\\\g^h$i|j?k+l-m')", "a\\.b\\*\\(c\\)\\[d\\]\\{e\\}\\/f\\\\g\\^h\\$i\\|j\\?k\\+l\\-m" },
        { "new RegExp(RegExp.escape('1+1=2?')).test('is 1+1=2?')", "true" },
        { "String(sarnel.project.ManagedObject)", "(ManagedObject)" },
        { "var o = Object.create(sarnel.project.ManagedObject); o.entity = 'Event'; String(o)", "(ManagedObject:Event)" },
        { "var p = Object.create(sarnel.project.ManagedProperty); p.parent = { entity: 'Event' }; p.name = 'volume'; String(p)",
            "(ManagedProperty:Event.volume)" },
        { "String(sarnel.project.ManagedRelationship)", "(ManagedRelationship)" },
        { "var m = Object.create(sarnel.project.ManagedRelationshipMap); m.parent = { entity: 'Bus' }; String(m)",
            "(ManagedRelationshipMap:Bus)" },
        { "sarnel.ui.widgetType.PathLineEdit + sarnel.ui.alignment.AlignCenter", "142" },
        { "sarnel.sourceControl.action.SubmitKeyLock + sarnel.sourceControl.fileType.Auto", "8Auto" },
        { "var s = sarnel.sourceControl.fileStat.createFileStat(); [s.depotFile === '', s.headRevision, s.action, s.locked].join('|')",
            "true|0|0|false" },
        { "typeof global.console.log + typeof alert + typeof confirm + typeof prompt", "functionfunctionfunctionfunction" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(evaluate(QString::fromUtf8(c.script)), QString::fromUtf8(c.expected));
    }
}

// The object's own toString supplies the heading and is not listed as a member; strings are
// quoted, and the last member keeps its comma too.
TEST_F(ScriptProjectTest, ConsoleDumpLeavesOutPrivateMembersAndShowsFunctions)
{
    // Has to exist before the dump runs, as its texts are compared with exactly one entry.
    const LogWatch log;
    EXPECT_EQ(evaluate(QStringLiteral("typeof console.dump({ _hidden: 1, name: 'x', count: 2, run: function() {}, toString: function() { return 'Obj'; } })")),
        QStringLiteral("undefined"));
    EXPECT_EQ(log.texts(), QStringList { QStringLiteral("Obj:\nname: \"x\",\ncount: 2,\nrun: <function>,") });
}

TEST(ScriptPreludeTest, AnEnvironmentWithItsOwnConsoleKeepsItAndGainsDump)
{
    QScriptEngine engine;
    // Defined before the prelude is evaluated, so the prelude finds a console in place. Its log
    // records each call as one string in seen.
    engine.evaluate(QStringLiteral("var seen = []; var console = { log: function() { seen.push([].slice.call(arguments).join(' ')); } };"));
    engine.evaluate(preludeText(), QStringLiteral("api.js"));
    ASSERT_FALSE(engine.hasUncaughtException()) << qPrintable(engine.uncaughtException().toString());
    engine.evaluate(QStringLiteral("console.log('own'); console.dump({ a: 1 });"));
    // The missing warn shows that the existing console was not replaced or filled up; the second
    // entry in seen shows that dump prints through that console's own log.
    EXPECT_EQ(engine.evaluate(QStringLiteral("typeof console.warn + '|' + seen.join('|')")).toString(),
        QStringLiteral("undefined|own|[object Object]:\na: 1,"));
}
