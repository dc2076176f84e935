#include "CommandLine.h"

#include "CommandLineMessageBoxInterceptor.h"

#include <QAbstractButton>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

struct OptionRow {
    const char* name;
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

const char kUsageText[] =
    "Usage: zevosarnel [-build] [-shared-audio-source-dir <path>] \n"
    "       [-banks <banknames>] [-platforms <platformnames>] [-export-guids]\n"
    "       [-script <scriptfile>] [-ignore-warnings] <project.kavro>\n"
    "\n"
    "-build ................................ Build mode for command line tool.\n"
    "-shared-audio-source-dir <path> ....... Overrides the assets folder path.\n"
    "                                        (Optional)\n"
    "-banks <banknames> .................... Comma-separated list of banks to\n"
    "                                        build. (Optional)\n"
    "-platforms <platformnames>............. Comma-separated list of platforms\n"
    "                                        to build. (Optional)\n"
    "-export-guids ......................... Exports event guids and mixer guids\n"
    "                                        to text files.\t(Optional)\n"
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
        d->options.append(option);
    }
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
    if (!d->parser.parse(arguments)) {
        d->errorText = d->parser.errorText();
        return false;
    }
    const QStringList positional = d->parser.positionalArguments();
    if (positional.size() > 1) {
        // The parser itself accepts any number of positional arguments and has no text for this.
        d->errorText = QCoreApplication::translate("CommandLine", "Unexpected argument '%1'.").arg(positional.at(1));
        return false;
    }
    return true;
}

bool CommandLine::isSet(int index) const
{
    if (index < 0 || index >= d->options.size())
        return false;
    return d->parser.isSet(d->options.at(index));
}

QString CommandLine::value(int index) const
{
    if (index < 0 || index >= d->options.size())
        return QString();
    return d->parser.value(d->options.at(index));
}

bool CommandLine::isHelpRequested() const
{
    return d->parser.isSet(d->help);
}

QString CommandLine::projectPath() const
{
    const QStringList positional = d->parser.positionalArguments();
    return positional.isEmpty() ? QString() : positional.first();
}

QString CommandLine::errorText() const
{
    return d->errorText;
}

QString CommandLine::missingWorkText() const
{
    QStringList given;
    for (int option = 0; option < int(d->options.size()); ++option) {
        if (isSet(option))
            given.append(QLatin1Char('-') + QString::fromLatin1(kOptions[option].name));
    }
    if (given.isEmpty())
        return QString();
    QStringList needs;
    if (!isSet(Build) && !isSet(Diagnostic) && !isSet(Script))
        needs.append(QStringLiteral("-build, -diagnostic or -script"));
    if (projectPath().isNull())
        needs.append(QCoreApplication::translate("CommandLine", "a project file (<project.kavro>)"));
    if (needs.isEmpty())
        return QString();
    return (given.size() == 1 ? QCoreApplication::translate("CommandLine", "%1 needs %2.")
                              : QCoreApplication::translate("CommandLine", "%1 need %2."))
        .arg(given.join(QStringLiteral(", ")), needs.join(QCoreApplication::translate("CommandLine", " and ")));
}

void CommandLine::printError() const
{
    printWarningToCommandLine(d->errorText);
}

void CommandLine::printUsage() const
{
    printCommandLineText(usageText());
}

QString CommandLine::usageText()
{
    return QCoreApplication::translate("CommandLine", kUsageText);
}

int CommandLine::answerMessageBox(QMessageBox* box)
{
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
            return button ? box->standardButton(button) : QMessageBox::NoButton;
        };
        answer = standardOf(box->escapeButton());
        if (answer == QMessageBox::NoButton)
            answer = standardOf(box->defaultButton());
        for (QAbstractButton* button : box->buttons()) {
            if (answer != QMessageBox::NoButton)
                break;
            answer = standardOf(button);
        }
        if (answer == QMessageBox::NoButton)
            return 0;
    }

    printCommandLineText(box->text());
    if (box->buttons().size() > 1) {
        QAbstractButton* button = box->button(answer);
        printCommandLineText(QCoreApplication::translate("CommandLine",
                                                         "User input is required and is not supported when running "
                                                         "Sarnel in commandline mode. Defaulting action to \"%1\".")
                                 .arg(button ? button->text() : QString()));
    }
    return int(answer);
}
