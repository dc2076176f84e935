/*
 * Checks how the tool reads its arguments, words its usage text and errors, and answers message
 * boxes when nobody is there to click. The tests share one CommandLine instance, whose state is
 * replaced by each parse, so a test parses its own arguments before it asks for results. What gets
 * printed is observed through the logging history, by a recorder that has to exist before the call
 * it observes. Command-line mode is also shared by the whole process, and the test that turns it
 * on turns it off again halfway through.
 */
#include "CommandLine.h"

#include "ExtendedMessageBox.h"
#include "LoggingHistory.h"
#include "Log.h"
#include "ModalWatcher.h"

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace zevo_test_paths {
extern const char USAGE_FIXTURE_PATH[];
}

namespace {

// Records the Command Line messages logged while it lives, newest last. It listens to the
// history's signals rather than reading the history back: the history drops its oldest entries
// once full, and a repeat of its last message only counts an occurrence.
class CommandLineMessages
{
public:
    // Both signals feed the same function, so a text logged twice in a row is recorded twice.
    // Messages of other categories are dropped, which keeps unrelated logging out of the exact
    // comparisons.
    CommandLineMessages()
    {
        auto record = [this](const LoggingHistory::Message& message) {
            if (message.category == LogCategoryCommandLine)
                mTexts << message.text;
        };
        // These connections have no receiver object that would end them, so their handles are kept
        // for the destructor. The function holds `this`, so a copy of the recorder would receive
        // nothing.
        mAdded = QObject::connect(LoggingHistory::instance(), &LoggingHistory::messageAdded, record);
        mRepeated = QObject::connect(LoggingHistory::instance(), &LoggingHistory::occurrenceAdded, record);
    }
    // The history outlives the recorder; without the disconnects the next message would be
    // appended to a list that is gone.
    ~CommandLineMessages()
    {
        QObject::disconnect(mAdded);
        QObject::disconnect(mRepeated);
    }
    const QStringList& texts() const { return mTexts; }

private:
    QStringList mTexts;
    QMetaObject::Connection mAdded;
    QMetaObject::Connection mRepeated;
};

// One command line and what parse makes of it. When `valid` is false the fields after it are not
// looked at.
struct ParseCase {
    const char* name;
    QStringList arguments;
    bool valid;
    // Null, not just empty, when no project is given.
    QString projectPath;
    // The complete set: any option not listed here must be reported as not set.
    QList<int> setOptions;
    // The one option whose value is compared, or -1 to compare none.
    int valueOption;
    QString value;
};

TEST(CommandLineTest, ParsesOptionsAndProject)
{
    // The arguments leave out the program name, which the loop puts in front. In "every flag" the
    // words "4000", "/a", "s.js" and "e.xml" each belong to the option before them; were they read
    // as projects, the parse would fail as in "two projects".
    const ParseCase cases[] = {
        {"nothing", {}, true, QString(), {}, -1, {}},
        {"build with project", {"-build", "p.kavro"}, true, "p.kavro", {CommandLine::Build}, -1, {}},
        {"double dash", {"--build", "--diagnostic", "p.kavro"}, true, "p.kavro",
         {CommandLine::Build, CommandLine::Diagnostic}, -1, {}},
        {"value as next argument", {"-banks", "Master Bank, SFX", "p.kavro"}, true, "p.kavro",
         {CommandLine::Banks}, CommandLine::Banks, "Master Bank, SFX"},
        {"value after equals", {"-platforms=Desktop", "p.kavro"}, true, "p.kavro", {CommandLine::Platforms},
         CommandLine::Platforms, "Desktop"},
        {"special mode", {"-crash-report", "/tmp/crash.xml"}, true, QString(), {CommandLine::CrashReport},
         CommandLine::CrashReport, "/tmp/crash.xml"},
        {"every flag", {"-remote-handler", "-skip-export-sound-data", "-verbose-logging", "-ignore-warnings",
                        "-export-guids", "-script-server-port", "4000", "-shared-audio-source-dir", "/a",
                        "-script", "s.js", "-send-email", "e.xml"},
         true, QString(),
         {CommandLine::RemoteHandler, CommandLine::SkipExportSoundData, CommandLine::VerboseLogging,
          CommandLine::IgnoreWarnings, CommandLine::ExportGuids, CommandLine::ScriptServerPort,
          CommandLine::SharedAudioSourceDir, CommandLine::Script, CommandLine::SendEmail},
         CommandLine::ScriptServerPort, "4000"},
        {"unknown option", {"-bogus"}, false, QString(), {}, -1, {}},
        {"missing value", {"-banks"}, false, QString(), {}, -1, {}},
        {"two projects", {"a.kavro", "b.kavro"}, false, QString(), {}, -1, {}},
    };

    // The same instance parses case after case, so options must not carry over: "double dash" sets
    // Build and Diagnostic, and the next case expects Banks alone.
    CommandLine& commandLine = CommandLine::instance();
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList arguments = c.arguments;
        // parse passes over the first argument; otherwise the program name would count as a
        // project and "nothing" would have a path.
        arguments.prepend(QStringLiteral("zevosarnel"));
        ASSERT_EQ(commandLine.parse(arguments), c.valid);
        if (!c.valid) {
            EXPECT_FALSE(commandLine.errorText().isEmpty());
            continue;
        }
        EXPECT_TRUE(commandLine.errorText().isEmpty());
        EXPECT_EQ(commandLine.projectPath(), c.projectPath);
        // QString compares null and empty as equal, so the line above cannot tell them apart.
        EXPECT_EQ(commandLine.projectPath().isNull(), c.projectPath.isNull());
        for (int option = 0; option < CommandLine::OptionCount; ++option)
            EXPECT_EQ(commandLine.isSet(option), c.setOptions.contains(option)) << "option " << option;
        if (c.valueOption >= 0) {
            EXPECT_EQ(commandLine.value(c.valueOption), c.value);
        }
    }
}

TEST(CommandLineTest, ParseErrorsNameTheProblem)
{
    CommandLine& commandLine = CommandLine::instance();
    // The message names the option without its dash.
    ASSERT_FALSE(commandLine.parse({"zevosarnel", "-bogus"}));
    EXPECT_EQ(commandLine.errorText(), QStringLiteral("Unknown option 'bogus'."));
    ASSERT_FALSE(commandLine.parse({"zevosarnel", "a.kavro", "b.kavro"}));
    EXPECT_TRUE(commandLine.errorText().contains(QStringLiteral("b.kavro")));

    // Recording starts before the parse, so the single entry expected below also shows that parse
    // logs nothing itself and that only printError speaks.
    CommandLineMessages printed;
    ASSERT_FALSE(commandLine.parse({"zevosarnel", "-bogus"}));
    commandLine.printError();
    EXPECT_EQ(printed.texts(), QStringList{QStringLiteral("Warning: Unknown option 'bogus'.")});
}

TEST(CommandLineTest, HelpThatTheUsageTextListsIsAccepted)
{
    CommandLine& commandLine = CommandLine::instance();
    // Help needs no project, and neither other options nor a project beside it make the parse
    // fail.
    for (const QStringList& arguments : {QStringList{"zevosarnel", "-help"}, QStringList{"zevosarnel", "--help"},
                                         QStringList{"zevosarnel", "-build", "-help", "p.kavro"}}) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        ASSERT_TRUE(commandLine.parse(arguments)) << commandLine.errorText().toStdString();
        EXPECT_TRUE(commandLine.errorText().isEmpty());
        EXPECT_TRUE(commandLine.isHelpRequested());
    }
    // A later parse without the option clears the request.
    ASSERT_TRUE(commandLine.parse({"zevosarnel", "-build", "p.kavro"}));
    EXPECT_FALSE(commandLine.isHelpRequested());
}

TEST(CommandLineTest, UsageTextIsTheFixedText)
{
    // The 33 lines as they are to be printed, kept in a file of their own.
    QFile fixture(QString::fromUtf8(zevo_test_paths::USAGE_FIXTURE_PATH));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly)) << zevo_test_paths::USAGE_FIXTURE_PATH;
    const QByteArray expected = fixture.readAll();
    // Counts line ends, so the last line needs one too. A fixture of the wrong length stops the
    // test here, before the comparison of the whole text.
    ASSERT_EQ(expected.count('\n'), 33);
    EXPECT_EQ(CommandLine::usageText().toUtf8(), expected);
}

TEST(CommandLineTest, UsageTextHasItsFixedShape)
{
    const QString usage = CommandLine::usageText();
    ASSERT_TRUE(usage.endsWith(QLatin1Char('\n')));
    // The final line end is cut off first, as split would otherwise add an empty 34th entry.
    const QStringList lines = usage.left(usage.size() - 1).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 33);
    // The space at the end belongs to the text.
    EXPECT_EQ(lines.at(0), QStringLiteral("Usage: zevosarnel [-build] [-shared-audio-source-dir <path>] "));
    EXPECT_TRUE(lines.at(3).isEmpty());
    EXPECT_TRUE(lines.at(7).contains(QStringLiteral("Comma-separated")));
    EXPECT_EQ(lines.at(9), QStringLiteral("-platforms <platformnames>............. Comma-separated list of platforms"));
    EXPECT_EQ(lines.at(2), QStringLiteral("       [-script <scriptfile>] [-diagnostic] [-ignore-warnings] <project.kavro>"));
    EXPECT_EQ(lines.at(12), QStringLiteral("                                        to text files. (Optional)"));
    // Every option the usage describes is in its synopsis, and no line holds a tab.
    const QString synopsis = lines.mid(0, 3).join(QLatin1Char(' '));
    for (int i = 4; i <= 21; ++i) {
        if (lines.at(i).startsWith(QLatin1Char('-')) && !lines.at(i).startsWith(QLatin1String("-help"))) {
            const QString option = lines.at(i).section(QLatin1Char(' '), 0, 0);
            EXPECT_TRUE(synopsis.contains(QLatin1Char('[') + option)) << option.toStdString();
        }
    }
    EXPECT_FALSE(usage.contains(QLatin1Char('\t')));
    EXPECT_EQ(lines.at(20), QStringLiteral("-help ................................. See usage information for command"));
    EXPECT_TRUE(lines.at(22).isEmpty());
    EXPECT_EQ(lines.at(23), QStringLiteral("Examples:"));
    EXPECT_EQ(lines.at(32), QStringLiteral("zevosarnel -diagnostic foobar.kavro"));
    // Descriptions and their continuations start in column 40.
    for (int i = 4; i <= 21; ++i) {
        // Columns count from 0. In the -platforms line the option and its argument take 26
        // characters and the dots 13, so the space is at 39 and the description starts at 40. Each
        // of these lines therefore needs at least 41 characters.
        EXPECT_EQ(lines.at(i).at(39), QLatin1Char(' ')) << i;
        EXPECT_NE(lines.at(i).at(40), QLatin1Char(' ')) << i;
    }
}

// One message box and the answer expected for it. A null `extraButton` adds no custom button, and
// NoButton for `escape` or `defaultButton` leaves that setting untouched.
struct AnswerCase {
    const char* name;
    QMessageBox::StandardButtons buttons;
    const char* extraButton;
    // The value of a standard button, or 0 when the box has none to answer with.
    int expected;
    // True when the answer was a choice between buttons. A box with a single button is answered
    // without the remark, but a custom button counts: Ok with "Later" prints it, Ok alone does
    // not.
    bool printsDefaulting;
    QMessageBox::StandardButton escape = QMessageBox::NoButton;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

TEST(CommandLineTest, AnswersBoxesByPreference)
{
    // Together the cases fix the ranking: Ignore comes before Ok and Close, Discard before Cancel,
    // Cancel before No, and No before Yes. Close is taken only over Retry, which is never
    // preferred. Where escape and default differ, Yes as escape wins over Save as default.
    const AnswerCase cases[] = {
        {"ok only", QMessageBox::Ok, nullptr, QMessageBox::Ok, false},
        {"yes and no", QMessageBox::Yes | QMessageBox::No, nullptr, QMessageBox::No, true},
        {"save, discard, cancel", QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, nullptr,
         QMessageBox::Discard, true},
        {"ignore before everything", QMessageBox::Close | QMessageBox::Ok | QMessageBox::Ignore, nullptr,
         QMessageBox::Ignore, true},
        {"cancel before no", QMessageBox::No | QMessageBox::Cancel, nullptr, QMessageBox::Cancel, true},
        {"close last", QMessageBox::Close | QMessageBox::Retry, nullptr, QMessageBox::Close, true},
        {"custom buttons count", QMessageBox::Ok, "Later", QMessageBox::Ok, true},
        // Nobody can click, so a box without a preferred button still gets an answer rather than
        // stopping the run: its escape button, else its default button, else a button it has.
        {"nothing preferred, escape", QMessageBox::Yes | QMessageBox::Save, nullptr, QMessageBox::Yes, true,
         QMessageBox::Yes, QMessageBox::Save},
        {"nothing preferred, default", QMessageBox::Yes | QMessageBox::Save, nullptr, QMessageBox::Yes, true,
         QMessageBox::NoButton, QMessageBox::Yes},
        {"nothing preferred, only one", QMessageBox::Yes, nullptr, QMessageBox::Yes, false},
        {"custom buttons only", QMessageBox::NoButton, "Later", 0, false},
    };
    int serial = 0;
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        QMessageBox box;
        // A text of its own for each case, so that a printed line can only come from the box at
        // hand.
        const QString text = QStringLiteral("Box text %1").arg(++serial);
        box.setText(text);
        box.setStandardButtons(c.buttons);
        if (c.extraButton)
            box.addButton(QString::fromLatin1(c.extraButton), QMessageBox::ActionRole);
        // The escape and default buttons are set after the standard buttons, since QMessageBox
        // accepts only buttons it already holds for them.
        if (c.escape != QMessageBox::NoButton)
            box.setEscapeButton(c.escape);
        if (c.defaultButton != QMessageBox::NoButton)
            box.setDefaultButton(c.defaultButton);

        QStringList printed;
        {
            // The inner block ends the recording before the checks, so `printed` holds what
            // answering this box logged and nothing later.
            CommandLineMessages messages;
            EXPECT_EQ(CommandLine::answerMessageBox(&box), c.expected);
            printed = messages.texts();
        }
        // A box left unanswered prints nothing at all, not even its text.
        if (c.expected == 0) {
            EXPECT_TRUE(printed.isEmpty());
            continue;
        }
        // The text of the box comes first, then the remark about the choice. The label is read
        // from the box because the wording of standard buttons depends on platform and language.
        QStringList expected{text};
        if (c.printsDefaulting)
            expected << QStringLiteral("User input is required and is not supported when running Sarnel in "
                                       "commandline mode. Defaulting action to \"%1\".")
                            .arg(box.button(QMessageBox::StandardButton(c.expected))->text());
        EXPECT_EQ(printed, expected);
    }
}

TEST(CommandLineTest, CommandLineModeRegistersInterceptorWhichAnswersOnlyInThatMode)
{
    setCommandLineMode(true);
    // The result is dropped; the call makes sure the instance exists before the box runs.
    CommandLine::instance();
    ExtendedMessageBox box;
    box.setText(QStringLiteral("Replace the bank files?"));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // Answered without showing: exec would block otherwise.
    EXPECT_EQ(box.exec(), int(QMessageBox::No));
    EXPECT_FALSE(box.isVisible());

    // Out of command-line mode the box is the user's again: it shows and takes their answer.
    setCommandLineMode(false);
    // The watcher has to be in place before exec, which blocks until a button is clicked. It
    // clicks Yes, the button the automatic answer would not pick, so the two results cannot be
    // confused.
    ModalWatcher user([](QWidget* modal) { clickMessageBoxButton(modal, QStringLiteral("Yes")); });
    EXPECT_EQ(box.exec(), int(QMessageBox::Yes));
    // The watcher was made after the first exec, so the count covers the second run alone: the box
    // was shown once.
    EXPECT_EQ(user.seen(), 1);
}

TEST(CommandLineTest, PrintFunctionsPrefixAndLog)
{
    CommandLineMessages printed;
    // The placeholder must come out unchanged, as the text is printed literally and not used as a
    // pattern.
    printCommandLineText(QStringLiteral("plain %1"));
    printErrorToCommandLine(QStringLiteral("broken"));
    printWarningToCommandLine(QStringLiteral("odd"));
    EXPECT_EQ(printed.texts(),
              (QStringList{QStringLiteral("plain %1"), QStringLiteral("Error: broken"), QStringLiteral("Warning: odd")}));
    const auto messages = LoggingHistory::instance()->messages();
    // The newest message is the "Warning: odd" one. Its prefix alone marks it as a warning; it is
    // logged at the information level.
    EXPECT_EQ(messages.last().level, int(LogLevelInformation));
}

} // namespace
