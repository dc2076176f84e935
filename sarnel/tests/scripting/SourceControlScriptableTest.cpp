// sarnel.sourceControl: registering script-defined providers, calling them and their settings panels.
#include "ScriptTestSupport.h"

#include "Scripting/SourceControlScriptable.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QWidget>

namespace {

// A complete provider object; its functions echo their names and arguments.
const char* const ProviderMaker =
    "function makeProvider() {"
    "  var names = ['fstat', 'checkout', 'rename', 'remove', 'revert', 'lock', 'unlock', 'print', 'pendingChanges',"
    "    'syncPreview', 'sync', 'resolve', 'identifyLocalChanges', 'checkin', 'findFiles', 'setProjectRoot',"
    "    'separator', 'repositoryPathPrefix', 'settingsUIDefinition', 'deserializeSettings', 'serializeSettings'];"
    "  var provider = {};"
    "  names.forEach(function(name) {"
    "    provider[name] = function() { return { called: name, arguments: Array.prototype.slice.call(arguments) }; };"
    "  });"
    "  return provider;"
    "}";

// Works on the source-control environment, whose engine and scripts are separate from the main
// one. The inherited evaluate() asks the main engine, so these tests go through scEngine()
// instead.
class SourceControlScriptableTest : public ScriptProjectTest
{
protected:
    SourceControlScriptSystem* system() const { return dataSet->sourceControlScriptSystem(); }
    QScriptEngine* scEngine() const { return system()->engine(); }
    // Found as a child of the engine and looked up at every call, since a reload sets up the
    // environment anew. Fetch it again after each reload and don't keep the pointer across one.
    SourceControlScriptable* scriptable() const
    {
        return scEngine() ? scEngine()->findChild<SourceControlScriptable*>() : nullptr;
    }

    // Writes the provider script, reloads the environment and returns what each line recorded.
    QString registerFromFile(const QString& fileName, const QString& body)
    {
        // The maker goes into the same file as the body because a function declared in one script
        // file can't be seen from another.
        writeFile(projectScripts(), fileName, QString::fromLatin1(ProviderMaker) + body);
        system()->reloadScripts();
        // The body has to assign `results` without var, or it stays local to the file and this
        // reads "undefined".
        return scEngine()->globalObject().property(QStringLiteral("results")).toString();
    }
};

} // namespace

TEST_F(SourceControlScriptableTest, RegistersOnlyCompleteProvidersUnderNewNames)
{
    ASSERT_NE(system(), nullptr);
    // The absolute path is needed twice: the refusal of a repeated name quotes the file of the
    // first registration, and the file is removed further down.
    const QString file = QDir(projectScripts()).absoluteFilePath(QStringLiteral("providers.sc.js"));
    // Eight attempts, each adding true or the message of the exception, joined by a bar that no
    // message contains. Lacking misses one function of 21, and Text Separator has all members but
    // one of them is a string. Inherited owns no member itself and finds all of them through its
    // prototype.
    const QString results = registerFromFile(QStringLiteral("providers.sc.js"),
        QStringLiteral("results = [];"
                       "function attempt(name, provider) {"
                       "  try { results.push(sarnel.sourceControl.registerProvider(name, provider)); }"
                       "  catch (e) { results.push(e.message); }"
                       "}"
                       "attempt('First', makeProvider());"
                       "var lacking = makeProvider(); delete lacking.serializeSettings; attempt('Lacking', lacking);"
                       "attempt('Number', 5);"
                       "attempt('Text', 'provider');"
                       "attempt('', makeProvider());"
                       "attempt('First', makeProvider());"
                       "var textSeparator = makeProvider(); textSeparator.separator = '/'; attempt('Text Separator', textSeparator);"
                       "var inherited = Object.create(makeProvider()); attempt('Inherited', inherited);"
                       "results = results.join('|');"));
    const QString incomplete = QStringLiteral(
        "sarnel.sourceControl.registerProvider expects a providerObject that implements all the functions defined in the documentation.");
    // The empty name is refused with the argument message although its provider is complete.
    // Lacking, Number, Text and Text Separator share one answer: a wrong type is treated like a
    // missing function.
    EXPECT_EQ(results.split(QLatin1Char('|')),
        (QStringList { QStringLiteral("true"), incomplete, incomplete, incomplete,
            QStringLiteral("sarnel.sourceControl.registerProvider expects name, providerObject."),
            QStringLiteral("sarnel.sourceControl.registerProvider cannot register the same provider name twice. A provider "
                           "with the name has already been registered in %1.")
                .arg(file),
            incomplete, QStringLiteral("true") }));
    ASSERT_NE(scriptable(), nullptr);
    // Only the two attempts that answered true left a name. The second First neither replaced the
    // earlier one nor added an entry.
    EXPECT_EQ(scriptable()->providerNames(), (QStringList { QStringLiteral("First"), QStringLiteral("Inherited") }));

    // A reload starts without providers until the scripts register theirs again.
    QFile::remove(file);
    // The script file is gone by now, so nothing registers again, and an empty list shows that no
    // name is carried over from the old environment.
    system()->reloadScripts();
    ASSERT_NE(scriptable(), nullptr);
    EXPECT_TRUE(scriptable()->providerNames().isEmpty());
}

TEST_F(SourceControlScriptableTest, CallsTheProvidersFunctionsAndBuildsItsSettingsPanel)
{
    // settingsUIDefinition is replaced before registering and is still a function, so the provider
    // is accepted. repositoryPathPrefix becomes a string only afterwards, since registering would
    // have refused it. That the new value is seen below shows that the script's own object is kept
    // and its members are read at the time of the call.
    registerFromFile(QStringLiteral("provider.sc.js"),
        QStringLiteral("var provider = makeProvider();"
                       "provider.settingsUIDefinition = function() {"
                       "  return { widgetType: sarnel.ui.widgetType.LineEdit, widgetId: 'server', text: 'ssl:host:1666' };"
                       "};"
                       "sarnel.sourceControl.registerProvider('Depot', provider);"
                       "provider.repositoryPathPrefix = '//depot/';"));
    SourceControlScriptable* sourceControl = scriptable();
    ASSERT_NE(sourceControl, nullptr);

    // Each entry of the list becomes one argument of the script function. The string list is a
    // single entry, so the echo reports two arguments: an array of two names and the number 3.
    // Spread out, it would report three.
    const QVariant result = sourceControl->callProviderFunction(QStringLiteral("Depot"), QStringLiteral("checkout"),
        { QStringList { QStringLiteral("a.xml"), QStringLiteral("b.xml") }, 3 });
    // The object returned by the script comes back as a map, nested array included, so the round
    // trip is checked in both directions.
    const QVariantMap map = result.toMap();
    EXPECT_EQ(map.value(QStringLiteral("called")).toString(), QStringLiteral("checkout"));
    const QVariantList arguments = map.value(QStringLiteral("arguments")).toList();
    ASSERT_EQ(arguments.size(), 2);
    EXPECT_EQ(arguments.at(0).toStringList(), (QStringList { QStringLiteral("a.xml"), QStringLiteral("b.xml") }));
    EXPECT_EQ(arguments.at(1).toInt(), 3);
    // A member that stopped being a function gives its value.
    EXPECT_EQ(sourceControl->callProviderFunction(QStringLiteral("Depot"), QStringLiteral("repositoryPathPrefix"), {}).toString(),
        QStringLiteral("//depot/"));
    // An unknown provider gives an invalid QVariant and no exception, so callers have to check
    // isValid() before using the answer.
    EXPECT_FALSE(sourceControl->callProviderFunction(QStringLiteral("None"), QStringLiteral("checkout"), {}).isValid());

    // The panel belongs to the caller, and the unique_ptr deletes it at the end of the test.
    std::unique_ptr<QWidget> panel(sourceControl->settingsWidget(QStringLiteral("Depot")));
    ASSERT_NE(panel, nullptr);
    // The definition names a single LineEdit, so the returned widget is the edit itself and not a
    // container around it.
    auto* edit = qobject_cast<QLineEdit*>(panel.get());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("ssl:host:1666"));
    // widgetId becomes the object name, the handle by which a widget of the panel can be found
    // again.
    EXPECT_EQ(edit->objectName(), QStringLiteral("server"));
    EXPECT_EQ(sourceControl->settingsWidget(QStringLiteral("None")), nullptr);

    // Status texts pass unchanged, for any name.
    QSignalSpy status(sourceControl, &SourceControlScriptable::providerStatusChanged);
    // 'Nobody' was never registered, yet its status has to arrive as well: the call forwards the
    // name without looking it up.
    scEngine()->evaluate(QStringLiteral("sarnel.sourceControl.setProviderStatus('Depot', 'Connected');"
                                        "sarnel.sourceControl.setProviderStatus('Nobody', '')"));
    ASSERT_EQ(status.count(), 2);
    EXPECT_EQ(status.at(0), (QVariantList { QStringLiteral("Depot"), QStringLiteral("Connected") }));
    EXPECT_EQ(status.at(1), (QVariantList { QStringLiteral("Nobody"), QString() }));
}
