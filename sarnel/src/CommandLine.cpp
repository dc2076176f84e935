/*
 * Parses the tool's command line, checks the values and explains in words what a run is lacking.
 * The constructor turns the static table into parser options, parse fills the shared parser state
 * and the error text, and the query methods read that state by option index. Table, option list
 * and CommandLine::Option must keep the same order, since one index serves all three. In
 * command-line mode the single instance also holds an interceptor that passes message boxes to
 * answerMessageBox, which picks a button without a user.
 */
#include "CommandLine.h"

#include "CommandLineMessageBoxInterceptor.h"

#include <QAbstractButton>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

#include <utility>

namespace {

struct OptionRow {
    const char* name;
    // Null marks a plain switch. The constructor then gives the option no value name, and
    // valueErrorText skips it.
    const char* valueName;
    const char* description;
};

// Indexed by CommandLine::Option.
const OptionRow kOptions[CommandLine::OptionCount] = {
    {"crash-report", "crashxmlfilepath", "Opens the crash reporter dialog."},
    {"send-email", "emailxmlfilepath", "Sends an email in the background."},
    {"remote-handler", nullptr, "A remote process will connect to the scripting port to drive the app."},
    {"skip-export-sound-data", nullptr, "Skips exporting sound data when building banks."},
    {"verbose-logging", nullptr, "Enables verbose logging."},
    {"build", nullptr, "Build mode for command line tool."},
    {"diagnostic", nullptr,
     "Runs validation check on the project for potential corruptions and errors. (Optional)"},
    {"script", "scriptfile", "Runs a script file. (Optional)"},
    {"ignore-warnings", nullptr, "Continue building if warnings are detected. (Optional)"},
    {"script-server-port", "portnumber", "Port to run the JavaScript server on."},
    {"export-guids", nullptr, "Exports event guids and mixer guids to text files"},
    {"shared-audio-source-dir", "path", "Overrides the assets folder path. (Optional)"},
    {"banks", "banknames", "Comma-seperated list of banks to build. (Optional)"},
    {"platforms", "platformnames", "Comma-seperated list of platforms to build. (Optional)"},
};

// Kept by hand beside kOptions, so a new table row shows up here only when its text is added too.
// Some options of the table, such as -crash-report and -script-server-port, are not listed.
const char kUsageText[] =
    "Usage: zevosarnel [-build] [-shared-audio-source-dir <path>] \n"
    "       [-banks <banknames>] [-platforms <platformnames>] [-export-guids]\n"
    "       [-script <scriptfile>] [-diagnostic] [-ignore-warnings] <project.kavro>\n"
    "\n"
    "-build ................................ Build mode for command line tool.\n"
    "-shared-audio-source-dir <path> ....... Overrides the assets folder path.\n"
    "                                        (Optional)\n"
    "-banks <banknames> .................... Comma-separated list of banks to\n"
    "                                        build. (Optional)\n"
    "-platforms <platformnames>............. Comma-separated list of platforms\n"
    "                                        to build. (Optional)\n"
    "-export-guids ......................... Exports event guids and mixer guids\n"
    "                                        to text files. (Optional)\n"
    "-script <scriptfile> .................. Javascript file to run on the\n"
    "                                        project. (Optional)\n"
    "-diagnostic ........................... Runs validation check on the project\n"
    "                                        for potential corruptions and\n"
    "                                        errors. (Optional)\n"
    "-ignore-warnings ...................... Continue building if warnings are\n"
    "                                        detected. (Optional)\n"
    "-help ................................. See usage information for command\n"
    "                                        line tool.\n"
    "\n"
    "Examples:\n"
    "zevosarnel -build foobar.kavro\n"
    "zevosarnel -build -banks \"Master Bank, SFX, Music\" foobar.kavro\n"
    "zevosarnel -build -banks \"Master Bank\" -platforms \"Desktop\" foobar.kavro\n"
    "zevosarnel -build -platforms \"Desktop, XboxOne, PS4\" foobar.kavro\n"
    "zevosarnel -build -banks \"Master Bank,Dialog\" -ignore-warnings foobar.kavro\n"
    "zevosarnel -build -banks \"Master Bank,Dialog\" -export-guids foobar.kavro\n"
    "zevosarnel -build -shared-audio-source-dir \"C:/audio assets\" foobar.kavro\n"
    "zevosarnel -script foo.js foobar.kavro\n"
    "zevosarnel -diagnostic foobar.kavro\n";

} // namespace

struct CommandLine::Private {
    QList<QCommandLineOption> options;
    // Listed in the usage text, so asking for it is no error; not one of the indexed options.
    QCommandLineOption help { QStringLiteral("help"), QStringLiteral("See usage information for command line tool.") };
    QCommandLineParser parser;
    // Whether parse ran: a process that parses no command line (a tool built on the application's start-up)
    // has no option set, and the parser is not asked before it parsed.
    bool parsed = false;
    // Holds the outcome of the latest parse and is empty after a successful one.
    QString errorText;
    std::unique_ptr<CommandLineMessageBoxInterceptor> interceptor;
};

CommandLine::CommandLine()
    : d(new Private)
{
    for (const OptionRow& row : kOptions) {
        QCommandLineOption option(QString::fromLatin1(row.name), QString::fromLatin1(row.description));
        if (row.valueName)
            option.setValueName(QString::fromLatin1(row.valueName));
        // Appending in table order makes the position in the list equal to the CommandLine::Option
        // value, which isSet and value rely on.
        d->options.append(option);
    }
    // Without this mode the parser would read -build as the five short options b, u, i, l and d.
    d->parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    d->parser.addOptions(d->options);
    d->parser.addOption(d->help);
    d->parser.addPositionalArgument(QStringLiteral("project"), QStringLiteral("Path to the kavro file"),
                                    QStringLiteral("<project.kavro>"));
}

CommandLine::~CommandLine() = default;

CommandLine& CommandLine::instance()
{
    // Never destroyed: the interceptor must outlive every message box of the process.
    static CommandLine* commandLine = new CommandLine;
    // Tested on each call and not only at construction, so an instance made before the process
    // entered command-line mode still gets its interceptor at the next call.
    if (isCommandLineMode() && !commandLine->d->interceptor)
        commandLine->d->interceptor.reset(new CommandLineMessageBoxInterceptor);
    return *commandLine;
}

bool CommandLine::parse()
{
    return parse(QCoreApplication::arguments());
}

bool CommandLine::parse(const QStringList& arguments)
{
    d->errorText.clear();
    // On an unknown option or a missing value the parser's own text is reported. The method leaves
    // before parsed is set, so after a first parse that fails here every option reads as not set.
    if (!d->parser.parse(arguments)) {
        d->errorText = d->parser.errorText();
        return false;
    }
    // Has to come before valueErrorText, whose list and port checks go through isSet and value;
    // both answer as if nothing was given while this is false.
    d->parsed = true;
    const QStringList positional = d->parser.positionalArguments();
    // One project per run: for "a.kavro b.kavro" the error names b.kavro, the first argument too
    // many. An unquoted path with a space in it ends here as well.
    if (positional.size() > 1) {
        // The parser itself accepts any number of positional arguments and has no text for this.
        d->errorText = QCoreApplication::translate("CommandLine", "Unexpected argument '%1'.").arg(positional.at(1));
        return false;
    }
    d->errorText = valueErrorText();
    return d->errorText.isEmpty();
}

// A value the run cannot take is an error as an unknown option is: an empty one (a script's unset variable), a
// list that names nothing, a port that is none, or an option given twice (the parser would keep the last).
QString CommandLine::valueErrorText() const
{
    for (int option = 0; option < int(d->options.size()); ++option) {
        if (!kOptions[option].valueName)
            continue;
        const QString name = QLatin1Char('-') + QString::fromLatin1(kOptions[option].name);
        const QStringList values = d->parser.values(d->options.at(option));
        // Asked before the later checks, because value() would show only the last of several. For
        // example "-banks A -banks B" gives "-banks is given 2 times; give it once."
        if (values.size() > 1)
            return QCoreApplication::translate("CommandLine", "%1 is given %2 times; give it once.")
                .arg(name)
                .arg(values.size());
        if (values.size() == 1 && values.first().trimmed().isEmpty())
            return QCoreApplication::translate("CommandLine", "%1 is given an empty value.").arg(name);
    }
    // Catches text that is not blank and yet holds no name: "-banks ," passes the empty-value
    // check, but listValue splits it into nothing, and the error reads "-banks ',' names no bank."
    for (const auto& list : {std::make_pair(Banks, "bank"), std::make_pair(Platforms, "platform")}) {
        if (isSet(list.first) && listValue(list.first).isEmpty())
            return QCoreApplication::translate("CommandLine", "-%1 '%2' names no %3.")
                .arg(QString::fromLatin1(kOptions[list.first].name), value(list.first), QString::fromLatin1(list.second));
    }
    if (isSet(ScriptServerPort)) {
        bool number = false;
        const int port = value(ScriptServerPort).trimmed().toInt(&number);
        // toInt clears the flag for text such as "80a" and for numbers too large for an int; the
        // range test then refuses 0, negative numbers and 65536.
        if (!number || port < 1 || port > 65535)
            return QCoreApplication::translate("CommandLine", "-script-server-port takes a port from 1 to 65535, not '%1'.")
                .arg(value(ScriptServerPort));
    }
    return QString();
}

QStringList CommandLine::listValue(int index) const
{
    static const QRegularExpression separator(QStringLiteral("\\s*,\\s*"));
    // The separator eats blanks only around commas, so the outer ends are trimmed first. " Master
    // Bank , SFX,," gives "Master Bank" and "SFX": the blank inside a name stays and the empty
    // parts go. An option that was not given yields an empty list.
    return value(index).trimmed().split(separator, Qt::SkipEmptyParts);
}

bool CommandLine::isSet(int index) const
{
    // An index outside the table counts as not set, so callers need no range check of their own.
    if (!d->parsed || index < 0 || index >= d->options.size())
        return false;
    return d->parser.isSet(d->options.at(index));
}

QString CommandLine::value(int index) const
{
    if (!d->parsed || index < 0 || index >= d->options.size())
        return QString();
    return d->parser.value(d->options.at(index));
}

bool CommandLine::isHelpRequested() const
{
    // missingWorkText does not count -help among the given options and would answer "Nothing to
    // do" for -help alone, so a caller has to ask this first.
    return d->parsed && d->parser.isSet(d->help);
}

QString CommandLine::projectPath() const
{
    if (!d->parsed)
        return QString();
    const QStringList positional = d->parser.positionalArguments();
    // Null, not merely empty, stands for no project; missingWorkText tests isNull to tell the two
    // apart.
    return positional.isEmpty() ? QString() : positional.first();
}

QString CommandLine::errorText() const
{
    return d->errorText;
}

// Builds one sentence from what was given and what is needed. "-banks A -ignore-warnings p.kavro"
// yields "-ignore-warnings, -banks need -build, -diagnostic or -script.": the options come in
// table order, and the project is left out because options were given. A lone "p.kavro" becomes
// the subject itself: "p.kavro needs -build, -diagnostic or -script."
QString CommandLine::missingWorkText() const
{
    QStringList given;
    for (int option = 0; option < int(d->options.size()); ++option) {
        if (isSet(option))
            given.append(QLatin1Char('-') + QString::fromLatin1(kOptions[option].name));
    }
    if (given.isEmpty()) {
        // A run that asks for nothing did nothing: a script that forgot its step must not pass.
        if (projectPath().isNull())
            return QCoreApplication::translate("CommandLine",
                "Nothing to do: give -build, -diagnostic or -script and a project file (<project.kavro>), or -help.");
        given.append(projectPath());
    }
    QStringList needs;
    // Any one of the three counts as work; the other options only modify a run or serve other
    // modes, so they do not satisfy this.
    if (!isSet(Build) && !isSet(Diagnostic) && !isSet(Script))
        needs.append(QStringLiteral("-build, -diagnostic or -script"));
    if (projectPath().isNull())
        needs.append(QCoreApplication::translate("CommandLine", "a project file (<project.kavro>)"));
    if (needs.isEmpty())
        return QString();
    // Both texts go into a single arg call, which fills the places at once. With chained calls, a
    // "%2" inside a project path would be taken for a place to fill.
    return (given.size() == 1 ? QCoreApplication::translate("CommandLine", "%1 needs %2.")
                              : QCoreApplication::translate("CommandLine", "%1 need %2."))
        .arg(given.join(QStringLiteral(", ")), needs.join(QCoreApplication::translate("CommandLine", " and ")));
}

void CommandLine::printError() const
{
    printCommandLineErrorMessage(QStringLiteral("Warning: %1").arg(d->errorText));
}

void CommandLine::printUsage() const
{
    printCommandLineText(usageText());
}

void CommandLine::printUsageAfterError() const
{
    printCommandLineErrorMessage(usageText());
}

QString CommandLine::usageText()
{
    return QCoreApplication::translate("CommandLine", kUsageText);
}

// Chooses the button for a box that nobody can click, prints the box's text and returns the
// button's standard value. It returns 0, and prints nothing, for a null box or one without any
// standard button.
int CommandLine::answerMessageBox(QMessageBox* box)
{
    // The order decides, not the box's own layout: Save, Discard and Cancel gives Discard, Ok and
    // Cancel gives Cancel, Yes and No gives No.
    static const QMessageBox::StandardButton preference[] = {
        QMessageBox::Ignore, QMessageBox::Discard, QMessageBox::Cancel,
        QMessageBox::No,     QMessageBox::Ok,      QMessageBox::Close,
    };
    if (!box)
        return 0;

    const QMessageBox::StandardButtons buttons = box->standardButtons();
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    for (QMessageBox::StandardButton candidate : preference) {
        if (buttons.testFlag(candidate)) {
            answer = candidate;
            break;
        }
    }
    if (answer == QMessageBox::NoButton) {
        // Nobody is present to click a button, so showing the box would stop the run for good:
        // take the box's escape button, else its default button, else its first standard button.
        const auto standardOf = [box](QAbstractButton* button) {
            // A custom button has no standard value and comes back as NoButton, so the search
            // moves on to the next choice.
            return button ? box->standardButton(button) : QMessageBox::NoButton;
        };
        answer = standardOf(box->escapeButton());
        if (answer == QMessageBox::NoButton)
            answer = standardOf(box->defaultButton());
        // Reached with an answer already found, the loop ends at once. A box with only a Yes
        // button, which the preference list does not know, is answered with Yes.
        for (QAbstractButton* button : box->buttons()) {
            if (answer != QMessageBox::NoButton)
                break;
            answer = standardOf(button);
        }
        if (answer == QMessageBox::NoButton)
            return 0;
    }

    printCommandLineText(box->text());
    // With a single button there was no choice to make, so only the message itself is printed.
    if (box->buttons().size() > 1) {
        QAbstractButton* button = box->button(answer);
        printCommandLineText(QCoreApplication::translate("CommandLine",
                                                         "User input is required and is not supported when running "
                                                         "Sarnel in commandline mode. Defaulting action to \"%1\".")
                                 .arg(button ? button->text() : QString()));
    }
    return int(answer);
}
