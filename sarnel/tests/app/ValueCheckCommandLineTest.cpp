// Command-line runs on copies of the example whose object files give properties values the model does
// not take: a value that is no finite number fails the validation and the build (exit 1, no bank
// written) naming the file, the object and the property; one outside its range is a validation
// warning with the same names and is built as the range's end; a script cannot set either.
#include "ExampleCommandLineTest.h"
#include "ProjectTestSupport.h"
#include "TreeCycleEdits.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace tree_cycles;

namespace {

// Adds nothing to its base; it only gives the tests below a suite name of their own.
class ValueCheckCommandLineTest : public ExampleCommandLineTest
{
};

// A file that cannot be opened gives the same empty array as an empty file. The helpers below need
// no separate check for it, because a search for an object in empty text finds nothing and they
// report failure.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives the property of the first object of the class in the file the value text, replacing the value
// the file gives it or adding one. The object's id, or empty when the file holds no such object.
QString setObjectProperty(const QString& path, const QString& className, const QString& property, const QString& value)
{
    // The edits are made on decoded text because the match offsets count QString characters, not
    // the bytes of the UTF-8 file.
    QString text = QString::fromUtf8(readFile(path));
    // Matches the opening tag only when class and id are its sole attributes, in this order. The
    // captured id keeps its braces, the form the scripts later hand to lookup.
    const QRegularExpressionMatch object
        = QRegularExpression(QStringLiteral("<object class=\"%1\" id=\"(\\{[^}]*\\})\">").arg(className)).match(text);
    // The empty string is the one sign of failure, here and when the write fails, so callers
    // assert that the result is not empty.
    if (!object.hasMatch())
        return QString();
    // The object is taken to reach up to the next opening object tag, or to the end of the text
    // when it is the last one. This bound keeps the edit out of the objects that follow.
    int end = text.indexOf(QLatin1String("<object "), object.capturedEnd());
    if (end < 0)
        end = text.size();
    // The two groups hold everything around the value, so a replacement keeps the file's own
    // whitespace between the tags. The value itself ends at the next angle bracket.
    const QRegularExpression stored(
        QStringLiteral("(<property name=\"%1\">\\s*<value>)[^<]*(</value>)").arg(property));
    // The search starts behind the object's tag but does not stop at its end, so it can find the
    // same property in a later object. The comparison with end rejects that match, and the
    // property is then added to this object instead.
    const QRegularExpressionMatch given = stored.match(text, object.capturedEnd());
    // With "nan" for a stored volume of -6, <value>-6</value> becomes <value>nan</value>. The
    // value goes in unescaped, so it must be text that can stand in XML as it is.
    if (given.hasMatch() && given.capturedStart() < end)
        text.replace(given.capturedStart(), given.capturedLength(),
            given.captured(1) + value + given.captured(2));
    else
        text.insert(object.capturedEnd(),
            QStringLiteral("<property name=\"%1\"><value>%2</value></property>").arg(property, value));
    // The file object closes at the return, which flushes the text to disk before the caller
    // starts the tool on it.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) <= 0)
        return QString();
    // The match keeps its own copy of the text it was run on, so the id is still right after the
    // edits above.
    return object.captured(1);
}

// Moves the event's one timeline instrument onto the event's parameter's axis. False when the file holds
// no such pair.
bool moveInstrumentOntoAxis(const QString& path)
{
    // The first Timeline qualifies only when its modules relationship directly follows the opening
    // tag and holds exactly one destination. A second destination would stand before the closing
    // tag and prevent the match.
    QString text = QString::fromUtf8(readFile(path));
    const QRegularExpression onTimeline(QStringLiteral(
        "(<object class=\"Timeline\" id=\"\\{[^}]*\\}\">\\s*)<relationship name=\"modules\">\\s*<destination>(\\{[^}]*\\})</destination>\\s*</relationship>\\s*"));
    const QRegularExpressionMatch module = onTimeline.match(text);
    const QRegularExpression parameter(QStringLiteral("<object class=\"GameParameter\" id=\"\\{[^}]*\\}\">"));
    // Both ends of the move are checked before anything changes, so a false from here leaves the
    // file untouched.
    if (!module.hasMatch() || !parameter.match(text).hasMatch())
        return false;
    const QString id = module.captured(2);
    // Puts back only the Timeline's opening tag, the first group, which drops the whole
    // relationship. The instrument's own object stays where it is; only the reference to it moves.
    text.replace(module.capturedStart(), module.capturedLength(), module.captured(1));
    // Matched again because the removal has shifted the offsets of all that follows the Timeline;
    // a position found before it could now point into the middle of another tag.
    const QRegularExpressionMatch axis = parameter.match(text);
    text.insert(axis.capturedEnd(), QStringLiteral("<relationship name=\"modules\"><destination>%1</destination></relationship>").arg(id));
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) > 0;
}

// The bank files below the project's folder.
QStringList builtBanks(const QString& project)
{
    QStringList banks;
    // The loop header has no step because it.next() in the body both advances and returns the
    // path. The order of the paths is not defined, which does not matter to the tests here: they
    // compare the list with an empty one.
    for (QDirIterator it(project, { QStringLiteral("*.bank") }, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        banks.append(it.next());
    return banks;
}

// One property of one object of the example: the object file's folder and root name, and the object.
struct Place
{
    // The folder and root name lead namedObjectFile to the file; the class name then selects the
    // first object of that class in it. Where a file holds several, the others keep their values.
    const char* folder;
    const char* root;
    const char* className;
    const char* property;
};

// What the example's objects hold of every kind of value the issue of odd values met: levels, pitch,
// the timing of sounds, nested events, loop regions, markers and automation points.
const Place places[] = {
    { "Event", "Beep", "EventMixerMaster", "volume" },
    { "Event", "Beep", "SingleSound", "volume" },
    { "Event", "Beep", "SingleSound", "pitch" },
    { "Event", "Beep", "SingleSound", "start" },
    { "Event", "Beep", "SingleSound", "length" },
    { "Event", "Stinger", "EventSound", "start" },
    { "Event", "Stinger", "EventSound", "length" },
    { "VCA", "Gameplay", "MixerVCA", "volume" },
    { "Event", "Arrangement", "LoopRegion", "position" },
    { "Event", "Arrangement", "LoopRegion", "length" },
    { "Event", "Arrangement", "NamedMarker", "position" },
    { "Event", "Engine", "AutomationPoint", "position" },
    { "Event", "Engine", "AutomationPoint", "value" },
};

} // namespace

// An ASSERT that fails ends the whole test, since a run on an unedited copy would prove nothing. A
// failed EXPECT lets the remaining combinations run, and the trace tells which one it was.
TEST_F(ValueCheckCommandLineTest, AValueThatIsNoFiniteNumberFailsValidationAndBuildNamingIt)
{
    // The file's text and how the messages show it (1e308 is past what a float property holds).
    const struct
    {
        const char* text;
        const char* shown;
    } values[] = { { "nan", "nan" }, { "inf", "inf" }, { "-inf", "-inf" } };
    // Counts across both loops, not per place. With three values, an odd number, the option for a
    // value flips from one place to the next: "nan" gets -diagnostic at the first place (run 0)
    // and -build at the second (run 3). With an even number of values each would keep the same
    // option throughout.
    int run = 0;
    for (const Place& place : places) {
        for (const auto& value : values) {
            // Every place with each value once over both runs, every value with both runs.
            const char* option = (run++ % 2) == 0 ? "-diagnostic" : "-build";
            SCOPED_TRACE(std::string(place.root) + " " + place.className + "." + place.property + " = " + value.text
                + " " + option);
            // Each run gets a fresh copy that is deleted at the end of the iteration, so neither
            // an edit nor a bank of one run can show up in the next.
            QTemporaryDir folder;
            const QString project = copyExample(folder);
            const QString file = namedObjectFile(folder.path(), QString::fromLatin1(place.folder), QString::fromLatin1(place.root));
            ASSERT_FALSE(file.isEmpty());
            ASSERT_FALSE(setObjectProperty(file, QString::fromLatin1(place.className), QString::fromLatin1(place.property),
                QString::fromLatin1(value.text))
                             .isEmpty());
            const CommandLineResult result = runCli({ QString::fromLatin1(option), project });
            EXPECT_EQ(result.exitCode, 1) << result.said().toStdString();
            // The path and the value are escaped because characters such as the dot have a meaning
            // in a pattern. The part between the class and the value is left open for the object's
            // description, but may not cross a line end, so all the names must stand in one
            // message.
            const QRegularExpression named(
                QStringLiteral("The file %1 gives the property %2 of %3[^\n]* the value %4, which is not a finite number.\n")
                    .arg(QRegularExpression::escape(file), QString::fromLatin1(place.property),
                        QString::fromLatin1(place.className), QRegularExpression::escape(QString::fromLatin1(value.shown))));
            // Exactly one match: the value must be reported, and not twice in the same run.
            EXPECT_EQ(result.said().count(named), 1) << result.said().toStdString();
            EXPECT_FALSE(result.said().contains(QStringLiteral("completed successfully"))) << result.said().toStdString();
            // Searches the whole temporary folder, so a bank written beside the project would be
            // found too.
            EXPECT_EQ(builtBanks(folder.path()), QStringList());
        }
    }
}

// A fractional number no range bounds, past what a 32-bit float holds (the banks' width): the validation and
// the build name it, and no bank is built.
TEST_F(ValueCheckCommandLineTest, AValuePastAThirtyTwoBitFloatFailsValidationAndBuildNamingIt)
{
    // The two loops run all four combinations, where the test above alternates the options to save
    // runs.
    for (const char* option : { "-diagnostic", "-build" }) {
        // Both are finite as doubles. The largest 32-bit float is about 3.4028e38, so -3.5e38 lies
        // just past it on the negative side and 1e300 far past it on the positive one.
        for (const char* text : { "1e300", "-3.5e38" }) {
            SCOPED_TRACE(std::string(option) + " " + text);
            QTemporaryDir folder;
            const QString project = copyExample(folder);
            const QString file
                = namedObjectFile(folder.path(), QStringLiteral("Event"), QStringLiteral("Engine"));
            ASSERT_FALSE(file.isEmpty());
            ASSERT_FALSE(setObjectProperty(
                file, QStringLiteral("GameParameter"), QStringLiteral("velocity"), QString::fromLatin1(text))
                             .isEmpty());
            const CommandLineResult result = runCli({ QString::fromLatin1(option), project });
            EXPECT_EQ(result.exitCode, 1) << result.said().toStdString();
            // The number's printed form is left open; the file, the property, the class and the
            // reason are what the message has to get right.
            const QRegularExpression named(QStringLiteral(
                "The file %1 gives the property velocity of GameParameter[^\n]* the value [^\n]*, which lies "
                "beyond what a 32-bit float holds.\n")
                                               .arg(QRegularExpression::escape(file)));
            EXPECT_EQ(result.said().count(named), 1) << result.said().toStdString();
            EXPECT_FALSE(result.said().contains(QStringLiteral("completed successfully")))
                << result.said().toStdString();
            EXPECT_EQ(builtBanks(folder.path()), QStringList());
        }
    }
}

// Each case runs the tool twice on the same edited copy: first the validation alone, then a script
// and a build in one run, which must give the same warning.
TEST_F(ValueCheckCommandLineTest, AValueOutsideItsRangeWarnsAndBuildsAsTheRangesEnd)
{
    const struct
    {
        Place place;
        const char* text;
        // The range and the end that is used, as the warning gives them, and as a script reads it.
        const char* range;
        // The warning prints six significant digits while the script prints the number in full. So
        // 16777216, which is 2 to the power of 24, appears as 1.67772e+07 here and in full in the
        // next field.
        const char* used;
        const char* read;
        // The instrument moved from the event's timeline onto a parameter's axis first.
        bool onAxis = false;
    } cases[] = {
        { { "Event", "Beep", "EventMixerMaster", "volume" }, "1e12", "-80 to 10", "10", "10" },
        { { "Event", "Beep", "EventMixerMaster", "volume" }, "-1e30", "-80 to 10", "-80", "-80" },
        { { "Event", "Beep", "SingleSound", "pitch" }, "1000", "-24 to 24", "24", "24" },
        { { "VCA", "Gameplay", "MixerVCA", "volume" }, "1e12", "-80 to 10", "10", "10" },
        // Times and positions, which no descriptor bounds: a length is never negative, a timeline holds a day,
        // an axis what a float tells apart. An instrument's start is a time on a timeline, a place on an axis.
        { { "Event", "Beep", "SingleSound", "length" }, "-1", "0 to 1.67772e+07", "0", "0" },
        { { "Event", "Beep", "SingleSound", "start" }, "1e300", "0 to 86400", "86400", "86400" },
        { { "Event", "Beep", "SingleSound", "start" }, "-5", "0 to 86400", "0", "0" },
        { { "Event", "Stinger", "EventSound", "start" }, "-0.5", "0 to 86400", "0", "0" },
        { { "Event", "Arrangement", "SingleSound", "start" }, "1e300", "-1.67772e+07 to 1.67772e+07", "1.67772e+07",
            "16777216", true },
        { { "Event", "Arrangement", "SingleSound", "start" }, "-1e20", "-1.67772e+07 to 1.67772e+07", "-1.67772e+07",
            "-16777216", true },
        { { "Event", "Stinger", "EventSound", "length" }, "-1e12", "0 to 1.67772e+07", "0", "0" },
        { { "Event", "Arrangement", "LoopRegion", "position" }, "-5", "0 to 86400", "0", "0" },
        { { "Event", "Arrangement", "LoopRegion", "length" }, "1e12", "0 to 86400", "86400", "86400" },
        { { "Event", "Arrangement", "NamedMarker", "position" }, "1e300", "0 to 86400", "86400", "86400" },
        { { "Event", "Engine", "AutomationPoint", "position" }, "-1e20", "-1.67772e+07 to 1.67772e+07",
            "-1.67772e+07", "-16777216" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.place.className) + "." + c.place.property + " = " + c.text);
        QTemporaryDir folder;
        const QString project = copyExample(folder);
        const QString file
            = namedObjectFile(folder.path(), QString::fromLatin1(c.place.folder), QString::fromLatin1(c.place.root));
        ASSERT_FALSE(file.isEmpty());
        // The same property has another range after the move. A start of 1e300 becomes 86400 for
        // the instrument on Beep's timeline, but 16777216 for the one on Arrangement's axis.
        if (c.onAxis) {
            ASSERT_TRUE(moveInstrumentOntoAxis(file));
        }
        // The id is kept for the script below, which looks up the very object that was edited.
        const QString id = setObjectProperty(
            file, QString::fromLatin1(c.place.className), QString::fromLatin1(c.place.property), QString::fromLatin1(c.text));
        ASSERT_FALSE(id.isEmpty());
        // The range and the end need escaping as well: the plus sign in 1.67772e+07 would
        // otherwise be read as a repetition and the text would not match.
        const QRegularExpression warned(
            QStringLiteral("The file %1 gives the property %2 of %3[^\n]* the value [^\n]*, outside its range %4: %5 is used.\n")
                .arg(QRegularExpression::escape(file), QString::fromLatin1(c.place.property),
                    QString::fromLatin1(c.place.className), QRegularExpression::escape(QString::fromLatin1(c.range)),
                    QRegularExpression::escape(QString::fromLatin1(c.used))));

        const CommandLineResult validated = runCli({ QStringLiteral("-diagnostic"), project });
        // Unlike a value that is not finite, one outside its range leaves the exit code at 0.
        EXPECT_EQ(validated.exitCode, 0) << validated.said().toStdString();
        EXPECT_TRUE(validated.said().contains(QStringLiteral("Warning: These values of the project lie outside their ranges")))
            << validated.said().toStdString();
        EXPECT_EQ(validated.said().count(warned), 1) << validated.said().toStdString();

        // What the model holds after the open, which is what every bank is built from, is the range's end.
        QFile script(QDir(folder.path()).filePath(QStringLiteral("read.js")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Prints the property as the opened project holds it. For a volume of 1e12 in the file the
        // line must read "holds: 10".
        script.write(QStringLiteral("sarnel.system.print('holds: ' + sarnel.project.lookup('%1').%2);")
                         .arg(id, QString::fromLatin1(c.place.property))
                         .toUtf8());
        // Writes out what is still buffered; the tool would otherwise find an empty or partial
        // script.
        script.close();
        // One run does both, so the value printed and the banks built come from the same open of
        // the project.
        const CommandLineResult read = runCli({ QStringLiteral("-script"), script.fileName(), QStringLiteral("-build"), project });
        EXPECT_EQ(read.exitCode, 0) << read.said().toStdString();
        // The line end belongs to the expected text: without it "holds: 10" would also accept 100,
        // and "holds: 0" would accept 0.5.
        EXPECT_TRUE(read.said().contains(QStringLiteral("holds: %1\n").arg(QString::fromLatin1(c.read)))) << read.said().toStdString();
        EXPECT_TRUE(read.said().contains(QStringLiteral("Build completed successfully."))) << read.said().toStdString();
        // The build says what validation says.
        EXPECT_EQ(read.said().count(warned), 1) << read.said().toStdString();
    }
}

// Setting is stricter than opening: a pitch of 1000 in a file is read as 24, while a script that
// sets -25, one below the lower end, gets an exception and the old value stays.
TEST_F(ValueCheckCommandLineTest, AScriptCannotSetAValueTheModelDoesNotTake)
{
    const struct
    {
        Place place;
        // Goes into the script as source text without quotes, so NaN and Infinity are JavaScript's
        // own number values, not strings.
        const char* value;
        const char* reason;
    } cases[] = {
        { { "Event", "Beep", "EventMixerMaster", "volume" }, "NaN", "is not a finite number" },
        { { "Event", "Beep", "EventMixerMaster", "volume" }, "Infinity", "is not a finite number" },
        { { "Event", "Beep", "EventMixerMaster", "volume" }, "1e12", "lies outside its range -80 to 10" },
        { { "Event", "Beep", "SingleSound", "pitch" }, "NaN", "is not a finite number" },
        { { "Event", "Beep", "SingleSound", "pitch" }, "-25", "lies outside its range -24 to 24" },
        { { "Event", "Beep", "SingleSound", "length" }, "NaN", "is not a finite number" },
        { { "Event", "Beep", "SingleSound", "length" }, "-1", "lies outside its range 0 to 1.67772e+07" },
        { { "Event", "Stinger", "EventSound", "start" }, "1e300", "lies outside its range 0 to 86400" },
        { { "Event", "Beep", "SingleSound", "start" }, "-1", "lies outside its range 0 to 86400" },
        { { "Event", "Arrangement", "NamedMarker", "position" }, "1e12", "lies outside its range 0 to 86400" },
        { { "Event", "Arrangement", "LoopRegion", "length" }, "-Infinity", "is not a finite number" },
        { { "VCA", "Gameplay", "MixerVCA", "volume" }, "-Infinity", "is not a finite number" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.place.className) + "." + c.place.property + " = " + c.value);
        QTemporaryDir folder;
        const QString project = copyExample(folder);
        const QString file
            = namedObjectFile(folder.path(), QString::fromLatin1(c.place.folder), QString::fromLatin1(c.place.root));
        ASSERT_FALSE(file.isEmpty());
        // The object's id, without changing its file.
        const QString text = QString::fromUtf8(readFile(file));
        // The same pattern as in setObjectProperty, so it selects the same first object of the
        // class.
        const QRegularExpressionMatch object
            = QRegularExpression(QStringLiteral("<object class=\"%1\" id=\"(\\{[^}]*\\})\">").arg(QString::fromLatin1(c.place.className)))
                  .match(text);
        ASSERT_TRUE(object.hasMatch());
        const QByteArray before = readFile(file);
        QFile script(QDir(folder.path()).filePath(QStringLiteral("set.js")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The old value is read before the attempt, so the catch branch can tell whether the
        // refusal left it alone. The save runs in either case: a value that had slipped into the
        // model would then reach the file and show in the comparison at the end.
        script.write(QStringLiteral("var o = sarnel.project.lookup('%1'); var was = o.%2;"
                                    "try { o.%2 = %3; sarnel.system.print('taken: ' + o.%2); }"
                                    "catch (e) { sarnel.system.print('refused: ' + e.message + ' | kept: ' + (o.%2 === was)); }"
                                    "sarnel.system.print('saved: ' + sarnel.project.save());")
                         .arg(object.captured(1), QString::fromLatin1(c.place.property), QString::fromLatin1(c.value))
                         .toUtf8());
        script.close();
        const CommandLineResult result = runCli({ QStringLiteral("-script"), script.fileName(), project });
        // For a pitch of -25 the line has to end in "it lies outside its range -24 to 24. | kept:
        // true".
        EXPECT_TRUE(result.said().contains(QRegularExpression(
            QStringLiteral("refused: The property %1 of %2[^\n]* cannot take the value [^\n]*: it %3\\. \\| kept: true\n")
                .arg(QString::fromLatin1(c.place.property), QString::fromLatin1(c.place.className),
                    QRegularExpression::escape(QString::fromLatin1(c.reason))))))
            << result.said().toStdString();
        // Printed whenever the assignment does not throw, so this also rules out a value that is
        // silently changed to the range's end.
        EXPECT_FALSE(result.said().contains(QStringLiteral("taken: "))) << result.said().toStdString();
        // Compares the bytes, not decoded text, so the save must leave the object's file exactly
        // as it was.
        EXPECT_EQ(readFile(file), before);
    }
}

// Here the text cannot be read as a number at all, which gives a warning and the value 0. The word
// "Infinity" belongs here, while "inf" in the first test is read as a number and fails the run.
TEST_F(ValueCheckCommandLineTest, ANumbersTextThatReadsAsNoNumberIsNamedByValidationAndTheBuild)
{
    const struct
    {
        Place place;
        const char* text;
    } cases[] = {
        { { "Event", "Beep", "EventMixerMaster", "volume" }, "5dB" },
        { { "Event", "Beep", "EventMixerMaster", "volume" }, "1,5" },
        { { "Event", "Beep", "EventMixerMaster", "volume" }, "Infinity" },
        { { "Event", "Beep", "SingleSound", "pitch" }, "+-2" },
        { { "VCA", "Gameplay", "MixerVCA", "volume" }, "-6 dB" },
        // A whole number's text with a fraction, or with a unit.
        { { "Event", "Beep", "SingleSound", "maxVoices" }, "2.5" },
        { { "Event", "Beep", "SingleSound", "maxVoices" }, "8 voices" },
    };
    // The cases alternate between the options, one run each: "2.5" for maxVoices is tried with
    // -build and "8 voices" with -diagnostic.
    int run = 0;
    for (const auto& c : cases) {
        const char* option = (run++ % 2) == 0 ? "-diagnostic" : "-build";
        SCOPED_TRACE(std::string(c.place.className) + "." + c.place.property + " = " + c.text + " " + option);
        QTemporaryDir folder;
        const QString project = copyExample(folder);
        const QString file
            = namedObjectFile(folder.path(), QString::fromLatin1(c.place.folder), QString::fromLatin1(c.place.root));
        ASSERT_FALSE(file.isEmpty());
        const QString id = setObjectProperty(
            file, QString::fromLatin1(c.place.className), QString::fromLatin1(c.place.property), QString::fromLatin1(c.text));
        ASSERT_FALSE(id.isEmpty());
        const CommandLineResult result = runCli({ QString::fromLatin1(option), project });
        // A plain text search, so nothing is escaped, and the object's id must appear as well.
        // Heading and line are joined without a gap, so the edited value has to be the first one
        // listed under the heading.
        EXPECT_TRUE(result.said().contains(QStringLiteral("Warning: These values of the project's files are not numbers: "
                                                       "what is used instead is named:\n")
            + QStringLiteral("The file %1 gives the property %2 of %3 %4 the value \"%5\", which is not a number: 0 is used.\n")
                  .arg(file, QString::fromLatin1(c.place.property), QString::fromLatin1(c.place.className), id,
                      QString::fromLatin1(c.text))))
            << result.said().toStdString();
    }
}

TEST_F(ValueCheckCommandLineTest, ANumberOfAPluginParametersCurveThatIsNotFiniteFailsValidationAndBuildNamingIt)
{
    // Each end of the curve's first and last point.
    const struct
    {
        // A curve is one property whose text holds several numbers, here two points of two numbers
        // each. Each row spoils a different one of the four, so a check that skips any position
        // fails a row.
        const char* curve;
        // The last row has a space before its nan, which the message must not show.
        const char* shown;
    } curves[] = {
        { "LinearCurveStrategy{(nan,-80.000000)(1.000000,10.000000)}", "nan" },
        { "LinearCurveStrategy{(0.000000,inf)(1.000000,10.000000)}", "inf" },
        { "LinearCurveStrategy{(0.000000,-80.000000)(-inf,10.000000)}", "-inf" },
        { "LinearCurveStrategy{(0.000000,-80.000000)(1.000000, nan)}", "nan" },
    };
    int run = 0;
    for (const auto& c : curves) {
        const char* option = (run++ % 2) == 0 ? "-diagnostic" : "-build";
        SCOPED_TRACE(std::string(c.curve) + " " + option);
        QTemporaryDir folder;
        const QString project = copyExample(folder);
        // An empty path needs no assertion of its own: setObjectProperty cannot read it, returns
        // an empty id, and the next assertion fails.
        const QString file = namedObjectFile(folder.path(), QStringLiteral("Event"), QStringLiteral("Beep"));
        ASSERT_FALSE(setObjectProperty(file, QStringLiteral("FloatPluginParameter"), QStringLiteral("curve"),
            QString::fromLatin1(c.curve))
                         .isEmpty());
        const CommandLineResult result = runCli({ QString::fromLatin1(option), project });
        EXPECT_EQ(result.exitCode, 1) << result.said().toStdString();
        // The message must name the parameter as "Gain" and the event as "Beep", not only the
        // class, and give just the one bad number instead of the whole curve.
        EXPECT_TRUE(result.said().contains(QStringLiteral("The file %1 gives the property curve of FloatPluginParameter \"Gain\" of Event "
                                                       "\"Beep\" the value %2, which is not a finite number.\n")
                                            .arg(file, QString::fromLatin1(c.shown))))
            << result.said().toStdString();
        EXPECT_EQ(builtBanks(folder.path()), QStringList());
    }
}
