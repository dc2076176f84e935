/*
 * Writes messages through writeLog and Qt's own message calls and checks both places they end up:
 * the text file, read back after it is closed, and the LoggingHistory singleton. Log, history and
 * time zone belong to the whole process, so the tests share state; many put the address of a local
 * object into their texts to keep them apart from what earlier tests left. A test on LogFileTest
 * opens a log in SetUp, writes, closes and only then reads, because closing adds the last line.
 */
#include "Log.h"
#include "LoggingHistory.h"
#include "LogWatch.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Opens a log in a fresh folder, and reads back what was written once closed.
class LogFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.isValid());
        openLogFile(QDir(mFolder.path()), false);
        mPath = logFilePath();
        ASSERT_FALSE(mPath.isEmpty());
    }

    // Runs after tests that have already closed the log through closeAndRead, so a second
    // closeLogFile in a row must do no harm. It also ends the writing before mFolder deletes the
    // folder.
    void TearDown() override { closeLogFile(); }

    QByteArray closeAndRead()
    {
        closeLogFile();
        // Opened without the Text flag, so the carriage return before each line feed survives
        // reading and the patterns can demand it.
        QFile file(mPath);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // The file's lines without the closing line.
    QList<QByteArray> linesBeforeClosing()
    {
        // Splitting text that ends in a line feed leaves an empty last piece, which is taken off
        // first, then the closing line. The lines returned still end in a carriage return.
        QList<QByteArray> lines = closeAndRead().split('\n');
        EXPECT_EQ(lines.takeLast(), QByteArray());
        EXPECT_TRUE(lines.takeLast().contains("Closing Logging: "));
        return lines;
    }

    QTemporaryDir mFolder;
    QString mPath;
};

const QString TimePattern = QStringLiteral("\\d\\d:\\d\\d:\\d\\d");

// The pattern goes into the expression as it stands, so callers escape brackets and asterisks
// themselves. The anchors make it cover the line from start to end.
bool lineMatches(const QByteArray& line, const QString& pattern)
{
    return QRegularExpression(QStringLiteral("^") + pattern + QStringLiteral("$"))
        .match(QString::fromUtf8(line))
        .hasMatch();
}

} // namespace

TEST(LogCategoryName, NamesKnownCategoriesOnly)
{
    // Bare numbers instead of the LogCategory constants, so renumbering the categories shows up
    // here. 5 and -1 lie just outside the known range and give an empty name.
    const struct
    {
        int category;
        const char* name;
    } cases[] = {
        { 0, "General" },
        { 1, "Runtime" },
        { 2, "Command Line" },
        { 3, "Scripting" },
        { 4, "Source Control" },
        { 5, "" },
        { -1, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(logCategoryName(c.category), QString::fromLatin1(c.name)) << c.category;
}

TEST_F(LogFileTest, FileIsNamedAfterStartTimeInFolder)
{
    const QFileInfo info(mPath);
    EXPECT_EQ(info.absolutePath(), QDir(mFolder.path()).absolutePath());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d\\d_log\\.txt$"))
                    .match(info.fileName())
                    .hasMatch())
        << info.fileName().toStdString();
}

TEST_F(LogFileTest, LinesCarryMarkerTimeAndCategory)
{
    writeLog(LogCategoryGeneral, LogLevelInformation, QStringLiteral("info line"));
    writeLog(LogCategoryRuntime, LogLevelWarning, QStringLiteral("runtime warning"));
    writeLog(LogCategoryScripting, LogLevelError, QStringLiteral("script error"));
    writeLog(LogCategoryCommandLine, LogLevelVerbose, QStringLiteral("verbose line"));
    // Category 7 has no name and level 9 no marker of its own: the line is still written, with the
    // blank marker that verbose lines have and with empty brackets. General, by contrast, gets no
    // brackets at all.
    writeLog(7, 9, QStringLiteral("unknown category"));
    writeLog(LogCategorySourceControl, LogLevelInformation, QStringLiteral("caf\u00e9"));

    const QList<QByteArray> lines = linesBeforeClosing();
    ASSERT_EQ(lines.size(), 6);
    const QString expected[] = {
        QStringLiteral("- %1 info line\r"),
        QStringLiteral("! %1 \\[Runtime\\]runtime warning\r"),
        QStringLiteral("\\* %1 \\[Scripting\\]script error\r"),
        QStringLiteral("  %1 \\[Command Line\\]verbose line\r"),
        QStringLiteral("  %1 \\[\\]unknown category\r"),
        QStringLiteral("- %1 \\[Source Control\\]caf\u00e9\r"),
    };
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(lineMatches(lines[i], expected[i].arg(TimePattern))) << lines[i].constData();
}

TEST_F(LogFileTest, RepeatedLineRewritesPreviousLineWithCount)
{
    const QString text = QStringLiteral("repeated text %1").arg(quintptr(this));
    auto* history = LoggingHistory::instance();
    QSignalSpy added(history, &LoggingHistory::messageAdded);
    QSignalSpy occurred(history, &LoggingHistory::occurrenceAdded);

    for (int i = 0; i < 3; ++i)
        writeLog(LogCategoryGeneral, LogLevelInformation, text);
    writeLog(LogCategoryGeneral, LogLevelInformation, QStringLiteral("after"));

    // The first of three equal lines adds a message, the second and third add occurrences, and the
    // line after them adds another message: two of each. The spies are read without running an
    // event loop, so the signals must have been emitted by the time writeLog returns.
    EXPECT_EQ(added.count(), 2);
    EXPECT_EQ(occurred.count(), 2);
    const auto last = occurred.last().at(0).value<LoggingHistory::Message>();
    EXPECT_EQ(last.text, text);
    EXPECT_EQ(last.count, 3);

    const QList<QByteArray> lines = linesBeforeClosing();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lineMatches(lines[0], QStringLiteral("- %1 %2 \\[#3 times\\]\r").arg(TimePattern, text)))
        << lines[0].constData();
    EXPECT_TRUE(lineMatches(lines[1], QStringLiteral("- %1 after\r").arg(TimePattern)));
}

// Threads log at once (the object-file reader beside the opening thread, the saver, the builders): every line gets
// into the file whole, each writer's in its order, and a line repeated while others write folds or not, never lost.
// The last line stays in the log's state sharing its text with the writer's own copy; under the thread sanitizer
// it shows whether the next thread's line releases it only after that writer let go of it.
TEST_F(LogFileTest, LinesOfThreadsWritingAtOnceAreWholeAndInOrder)
{
    const struct
    {
        const char* name;
        int repeats;
    } cases[] = { { "distinct lines", 1 }, { "each line repeated", 3 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString tag = QStringLiteral("%1-%2").arg(quintptr(this)).arg(c.repeats);
        constexpr int Writers = 3;
        constexpr int LinesEach = 200;
        std::vector<std::thread> writers;
        for (int w = 0; w < Writers; ++w) {
            writers.emplace_back([&, w] {
                for (int i = 0; i < LinesEach; ++i) {
                    for (int r = 0; r < c.repeats; ++r)
                        writeLog(LogCategoryGeneral, LogLevelInformation,
                            QStringLiteral("%1 writer %2 line %3").arg(tag).arg(w).arg(i));
                }
            });
        }
        for (std::thread& writer : writers)
            writer.join();
        const QList<QByteArray> lines = linesBeforeClosing();
        // Group 1 is the writer, 2 its line number, 4 the repeat count; group 3 only wraps the
        // optional suffix. TimePattern has no groups of its own, which keeps this numbering right.
        const QRegularExpression whole(QStringLiteral("^- %1 %2 writer (\\d) line (\\d+)( \\[#(\\d+) times\\])?\r$")
                                           .arg(TimePattern, QRegularExpression::escape(tag)));
        int counts[Writers][LinesEach] = {};
        int last[Writers] = { -1, -1, -1 };
        bool ordered = true;
        for (const QByteArray& line : lines) {
            const QRegularExpressionMatch match = whole.match(QString::fromUtf8(line));
            ASSERT_TRUE(match.hasMatch()) << line.constData();
            const int w = match.captured(1).toInt();
            const int i = match.captured(2).toInt();
            // A single digit can be as high as 9, so the range is checked before the numbers index
            // the arrays.
            ASSERT_TRUE(w < Writers && i < LinesEach) << line.constData();
            // Equal numbers are allowed, because a repeated line stays on separate lines of the
            // file when another thread writes in between.
            ordered = ordered && i >= last[w];
            last[w] = i;
            // A plain line counts once, a folded one by its suffix. If another writer cuts in
            // after the first of three repeats, the file holds one plain line and one ending in
            // [#2 times], and 1 + 2 gives the 3 expected.
            counts[w][i] += match.captured(4).isEmpty() ? 1 : match.captured(4).toInt();
        }
        EXPECT_TRUE(ordered);
        for (int w = 0; w < Writers; ++w) {
            for (int i = 0; i < LinesEach; ++i)
                EXPECT_EQ(counts[w][i], c.repeats) << "writer " << w << " line " << i;
        }
        // The next case writes to a log of its own.
        openLogFile(QDir(mFolder.path()), false);
        mPath = logFilePath();
        ASSERT_FALSE(mPath.isEmpty());
    }
}

TEST_F(LogFileTest, SameTextAtAnotherLevelIsTwoLinesButOneMessage)
{
    const QString text = QStringLiteral("level change %1").arg(quintptr(this));
    writeLog(LogCategoryGeneral, LogLevelInformation, text);
    writeLog(LogCategoryGeneral, LogLevelWarning, text);

    const LoggingHistory::Message last = LoggingHistory::instance()->messages().last();
    EXPECT_EQ(last.text, text);
    EXPECT_EQ(last.count, 2);
    // The history goes by the text alone and keeps the level of the first write; the file, whose
    // lines begin with the level's marker, gets a line for each.
    EXPECT_EQ(last.level, LogLevelInformation);

    const QList<QByteArray> lines = linesBeforeClosing();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("- "));
    EXPECT_TRUE(lines[1].startsWith("! "));
}

TEST_F(LogFileTest, WritingRestartsAtBeginningPastLimit)
{
    const QByteArray padding(100, 'x');
    qint64 written = 0;
    int n = 0;
    while (written <= 1024000) {
        // The running number makes each text different; equal texts would fold into one line and
        // the file would not grow.
        const QString text = QStringLiteral("%1 %2").arg(n++).arg(QString::fromLatin1(padding));
        writeLog(LogCategoryGeneral, LogLevelInformation, text);
        // Counts what one line takes in the file: marker and space 2, time and space 9, the text,
        // carriage return and line feed 2. For n = 0 the text has 102 characters, so the line
        // takes 115 bytes.
        written += 2 + 9 + text.size() + 2;
    }
    writeLog(LogCategoryGeneral, LogLevelInformation, QStringLiteral("wrapped"));

    const QByteArray content = closeAndRead();
    // The wrapped line takes 20 bytes at the start of the file, so the size stays above the limit
    // only if the old content is left in place.
    EXPECT_GT(content.size(), 1024000) << "the file is not truncated";
    EXPECT_TRUE(
        lineMatches(content.left(content.indexOf('\n')), QStringLiteral("- %1 wrapped\r").arg(TimePattern)))
        << content.left(40).constData();
    // The closing line follows the wrapped one, and older lines remain behind them.
    const QList<QByteArray> lines = content.split('\n');
    EXPECT_TRUE(lines[1].contains("Closing Logging: "));
    EXPECT_TRUE(lines.last().isEmpty());
    EXPECT_TRUE(lines[lines.size() - 2].startsWith("- ")) << lines[lines.size() - 2].left(30).constData();
}

TEST_F(LogFileTest, QtMessagesAreRouted)
{
    qDebug("routed debug");
    qWarning("routed warning");
    qCritical("routed critical");
    const QList<QByteArray> lines = linesBeforeClosing();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lineMatches(lines[0], QStringLiteral("- %1 routed debug\r").arg(TimePattern)));
    EXPECT_TRUE(lineMatches(lines[1], QStringLiteral("! %1 routed warning\r").arg(TimePattern)));
    EXPECT_TRUE(lineMatches(lines[2], QStringLiteral("\\* %1 routed critical\r").arg(TimePattern)));
}

TEST(LogFile, FatalMessageWritesErrorLineAndAborts)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The statement runs in a child process that ends in the abort, so the log is never closed
    // there. The parent finds the file through the folder path both share, which holds when the
    // child is forked from this point rather than started as a new run of the test.
    EXPECT_DEATH(
        {
            openLogFile(QDir(folder.path()), false);
            setLogFlushDeferred(false);
            qFatal("fatal stop");
        },
        "");
    const QStringList files = QDir(folder.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile file(QDir(folder.path()).filePath(files.first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The whole content is matched: one line, already in the file at the abort with flushing not
    // deferred, and no closing line after it.
    EXPECT_TRUE(lineMatches(file.readAll(), QStringLiteral("\\* %1 fatal stop\r\n").arg(TimePattern)));
}

TEST(LogFile, MissingFolderWritesNoFileButKeepsHistory)
{
    QTemporaryDir folder;
    const QString missing = folder.path() + QStringLiteral("/missing");
    openLogFile(QDir(missing), false);
    EXPECT_TRUE(logFilePath().isEmpty());
    const QString text = QStringLiteral("history only %1").arg(quintptr(&folder));
    writeLog(LogCategoryGeneral, LogLevelInformation, text);
    EXPECT_EQ(LoggingHistory::instance()->messages().last().text, text);
    EXPECT_FALSE(QFileInfo::exists(missing));
    closeLogFile();
}

TEST(LogFile, FlushDeferredReturnsPreviousValue)
{
    // The three calls return the original value, false and true in turn, and the last one leaves
    // the setting as it was found.
    const bool original = setLogFlushDeferred(false);
    EXPECT_FALSE(setLogFlushDeferred(true));
    EXPECT_TRUE(setLogFlushDeferred(original));
}

TEST(LogFile, LineIsDroppedWhenLockIsHeldElsewhere)
{
    const QString text = QStringLiteral("dropped %1").arg(quintptr(&text));
    QSignalSpy added(LoggingHistory::instance(), &LoggingHistory::messageAdded);
    // Another thread holds the log until this one has given up on it.
    std::mutex handOver;
    std::condition_variable changed;
    bool held = false;
    bool written = false;
    std::thread holder([&] {
        std::unique_lock<std::timed_mutex> log(logMutex());
        std::unique_lock<std::mutex> guard(handOver);
        held = true;
        changed.notify_all();
        // The wait gives up handOver but not the log's mutex, so writeLog finds the log locked for
        // its whole attempt. If writeLog waited without a limit, both threads would be stuck,
        // since written is set only after it returns.
        changed.wait(guard, [&] { return written; });
    });
    {
        std::unique_lock<std::mutex> guard(handOver);
        // Without this wait the line could be written before the holder has the lock. The
        // predicate also covers a notification sent before the wait begins.
        changed.wait(guard, [&] { return held; });
    }
    writeLog(LogCategoryGeneral, LogLevelInformation, text);
    {
        std::lock_guard<std::mutex> guard(handOver);
        written = true;
        changed.notify_all();
    }
    holder.join();
    EXPECT_EQ(added.count(), 0);
    const auto messages = LoggingHistory::instance()->messages();
    EXPECT_TRUE(messages.isEmpty() || messages.last().text != text);
}

TEST(LoggingHistory, KeepsAtMostFiveThousandMessages)
{
    auto* history = LoggingHistory::instance();
    const QString prefix = QStringLiteral("bulk %1 ").arg(quintptr(&prefix));
    // One message more than fits, numbered from 0: number 0 is pushed out and number 1 becomes the
    // first. Writing that many also displaces whatever earlier tests left, so the result does not
    // depend on them.
    for (int i = 0; i < LoggingHistory::MaximumMessages + 1; ++i)
        writeLog(LogCategoryRuntime, LogLevelVerbose, prefix + QString::number(i));

    const QList<LoggingHistory::Message> messages = history->messages();
    ASSERT_EQ(messages.size(), LoggingHistory::MaximumMessages);
    EXPECT_EQ(messages.first().text, prefix + QStringLiteral("1"));
    EXPECT_EQ(messages.last().text, prefix + QString::number(LoggingHistory::MaximumMessages));
    EXPECT_EQ(messages.last().category, LogCategoryRuntime);
    EXPECT_EQ(messages.last().count, 1);
    EXPECT_TRUE(messages.last().time.isValid());
}

// A full history no longer grows; a watch sees each message written while it lives, from any thread, and a
// repeated one as one more occurrence; a watch made later sees only what comes after it.
TEST(LoggingHistory, AWatchSeesEveryMessageOnceTheHistoryIsFull)
{
    const QString prefix = QStringLiteral("watched %1 ").arg(quintptr(&prefix));
    for (int i = 0; i < LoggingHistory::MaximumMessages; ++i)
        writeLog(LogCategoryGeneral, LogLevelVerbose, prefix + QStringLiteral("filler %1").arg(i));
    const QString before = prefix + QStringLiteral("filler %1").arg(LoggingHistory::MaximumMessages - 1);
    {
        const LogWatch log;
        writeLog(LogCategoryGeneral, LogLevelVerbose, before); // an occurrence of a message older than the watch
        writeLog(LogCategoryScripting, LogLevelWarning, prefix + QStringLiteral("first"));
        writeLog(LogCategoryScripting, LogLevelWarning, prefix + QStringLiteral("first"));
        std::thread other([&] { writeLog(LogCategoryRuntime, LogLevelError, prefix + QStringLiteral("other")); });
        other.join();
        EXPECT_EQ(LoggingHistory::instance()->messages().size(), LoggingHistory::MaximumMessages);

        const QList<LoggingHistory::Message> seen = log.messages();
        ASSERT_EQ(seen.size(), 3);
        EXPECT_EQ(seen[0].text, before);
        // The history has counted this message twice by now, the watch only the one occurrence
        // written while it existed.
        EXPECT_EQ(seen[0].count, 1);
        EXPECT_EQ(seen[1].text, prefix + QStringLiteral("first"));
        EXPECT_EQ(seen[1].count, 2);
        EXPECT_EQ(seen[1].category, LogCategoryScripting);
        EXPECT_EQ(seen[2].text, prefix + QStringLiteral("other"));
        EXPECT_EQ(seen[2].level, LogLevelError);
    }
    const LogWatch later;
    writeLog(LogCategoryGeneral, LogLevelVerbose, prefix + QStringLiteral("after"));
    EXPECT_EQ(later.texts(), QStringList { prefix + QStringLiteral("after") });
}

// The times of the history and the file are the local clock's, also right after the process changes its zone.
TEST_F(LogFileTest, TimesAreTheLocalClocksInTheZoneInForce)
{
    const QByteArray saved = qgetenv("TZ");
    const bool had = qEnvironmentVariableIsSet("TZ");
    std::vector<QTime> clocks;
    // In a POSIX TZ value the sign is reversed: ZPT-05:30 is five and a half hours ahead of UTC,
    // ZMT+03 three hours behind. The zones lie hours apart, so a time still taken in the previous
    // zone misses the two-second tolerance by far.
    for (const char* zone : { "ZPT-05:30", "ZMT+03", "UTC0" }) {
        SCOPED_TRACE(zone);
        qputenv("TZ", zone);
        const QDateTime local = QDateTime::currentDateTime();
        clocks.push_back(local.time());
        const QString text = QStringLiteral("clock in %1").arg(QString::fromLatin1(zone));
        writeLog(LogCategoryGeneral, LogLevelInformation, text);
        const QDateTime logged = LoggingHistory::instance()->messages().last().time;
        EXPECT_EQ(LoggingHistory::instance()->messages().last().text, text);
        EXPECT_EQ(logged.offsetFromUtc(), local.offsetFromUtc());
        EXPECT_LE(std::abs(logged.secsTo(local)), 2);
        // secsTo between two QDateTime values compares instants whatever their zones; comparing
        // the clock text as well catches a right instant shown in the wrong zone.
        EXPECT_LE(std::abs(QTime::fromString(logged.toString(QStringLiteral("hh:mm:ss")), QStringLiteral("hh:mm:ss"))
                               .secsTo(local.time())),
            2);
    }
    // qgetenv gives an empty array for an unset variable as well as for an empty one, so had
    // decides between restoring and removing. The loop above uses EXPECT throughout; an ASSERT
    // would return before this point and leave the zone changed.
    if (had)
        qputenv("TZ", saved);
    else
        qunsetenv("TZ");
    const QList<QByteArray> lines = linesBeforeClosing();
    ASSERT_EQ(lines.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(lineMatches(lines[i], QStringLiteral("- %1 clock in .*\r").arg(TimePattern))) << lines[i].constData();
        const QTime written = QTime::fromString(QString::fromLatin1(lines[i].mid(2, 8)), QStringLiteral("hh:mm:ss"));
        EXPECT_LE(std::abs(written.secsTo(clocks[size_t(i)])), 2) << lines[i].constData();
    }
}

// Worker threads (the saver, the loaders) log while the interface reads the history: every copy it takes
// is whole, holds each writer's lines in the order written and never more than the limit.
TEST(LoggingHistory, CopiesAreWholeWhileOtherThreadsLog)
{
    auto* history = LoggingHistory::instance();
    const QString prefix = QStringLiteral("worker %1 ").arg(quintptr(&prefix));
    constexpr int Writers = 3;
    constexpr int LinesEach = 3000;
    std::atomic<int> running{Writers};
    std::vector<std::thread> writers;
    for (int w = 0; w < Writers; ++w) {
        writers.emplace_back([&, w] {
            for (int i = 0; i < LinesEach; ++i)
                writeLog(LogCategoryGeneral, LogLevelVerbose, prefix + QStringLiteral("%1 %2").arg(w).arg(i));
            running.fetch_sub(1);
        });
    }
    int copies = 0;
    bool ordered = true;
    bool bounded = true;
    // The body runs at least once even if the writers finish first. It only collects flags: an
    // ASSERT that returned from here would destroy threads not yet joined, which terminates the
    // process.
    do {
        const QList<LoggingHistory::Message> messages = history->messages();
        ++copies;
        bounded = bounded && messages.size() <= LoggingHistory::MaximumMessages;
        int last[Writers] = {-1, -1, -1};
        for (const LoggingHistory::Message& message : messages) {
            if (!message.text.startsWith(prefix))
                continue;
            const QStringList parts = message.text.mid(prefix.size()).split(QLatin1Char(' '));
            const int writer = parts.value(0).toInt();
            const int line = parts.value(1).toInt();
            ordered = ordered && parts.size() == 2 && writer >= 0 && writer < Writers && line > last[writer];
            if (writer >= 0 && writer < Writers)
                last[writer] = line;
        }
    } while (running.load() > 0);
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_GT(copies, 0);
    EXPECT_TRUE(ordered);
    EXPECT_TRUE(bounded);
}

TEST(LoggingHistory, VerboseSignalIsEmittedEvenWithoutChange)
{
    auto* history = LoggingHistory::instance();
    QSignalSpy spy(history, &LoggingHistory::verboseLoggingChanged);
    history->setVerboseLoggingEnabled(false);
    history->setVerboseLoggingEnabled(true);
    history->setVerboseLoggingEnabled(true);
    // Three calls give three signals, although the last one sets true over true.
    ASSERT_EQ(spy.count(), 3);
    EXPECT_FALSE(spy[0][0].toBool());
    EXPECT_TRUE(spy[2][0].toBool());
    EXPECT_TRUE(history->isVerboseLoggingEnabled());
    // The history outlives the test, so verbose logging is switched off again for those that
    // follow.
    history->setVerboseLoggingEnabled(false);
}

// Runs started within one second (parallel builds of a build machine) keep a log file each.
TEST(LogFile, RunsStartedInOneSecondEachKeepTheirOwnFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QStringList paths;
    for (int run = 0; run < 3; ++run) {
        // Opens the next log while the previous one is still open, as no close comes between.
        // Three rounds normally fit within one second, where names built from the start time alone
        // would collide.
        openLogFile(QDir(folder.path()), false);
        paths.append(logFilePath());
        writeLog(LogCategoryGeneral, LogLevelInformation, QStringLiteral("line of run %1").arg(run));
    }
    closeLogFile();
    EXPECT_EQ(QSet<QString>(paths.cbegin(), paths.cend()).size(), 3);
    for (int run = 0; run < 3; ++run) {
        QFile file(paths.at(run));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << paths.at(run).toStdString();
        const QByteArray text = file.readAll();
        EXPECT_TRUE(text.contains(QStringLiteral("line of run %1").arg(run).toUtf8())) << text.constData();
        EXPECT_TRUE(paths.at(run).endsWith(QLatin1String("_log.txt")));
    }
}
