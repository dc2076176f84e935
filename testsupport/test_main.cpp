// The main of every test executable. Tool tests get a QApplication on the offscreen platform,
// started as the windowed tool starts its windows (initializeWindowing), so that every widget is
// tested with the layout propagation, style, fonts, palette and style sheet a user gets.
#include "filter_selects_nothing.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <execinfo.h>
#include <unistd.h>

#ifdef ZEVO_TEST_MAIN_QT
#include "qt_start_up_leaks.h"

#include "WindowedStartUp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

namespace {

// Qt warns, and goes on, when our code misuses it: a connect that names a signal or slot that does not exist, a
// layout asked for an item it does not hold, a painter left active or begun twice. Each such warning fails the
// test that caused it, so that a deck wired to a signal its object lacks fails its tests instead of only warning.
bool isMisuse(const QString& text)
{
    static const char* const kMisuses[] = {
        "QObject::connect:",
        "QObject::disconnect:",
        "::removeAt: invalid index",
        "::itemAt: invalid index",
        "QLayout::addChildLayout:",
        "QLayout: Attempting to add",
        "QWidget::setLayout: Attempting",
        "QBackingStore::endPaint() called with active painter",
        "QPainter::begin: A paint device can only be painted by one painter at a time",
        "Painter not active",
        // A paint that would load project files (ManagedObjectDataSetRegistry::PaintScope).
        "A paint asked to load ",
    };
    for (const char* misuse : kMisuses) {
        if (text.contains(QLatin1String(misuse)))
            return true;
    }
    return false;
}

QtMessageHandler gPreviousHandler = nullptr;

void failOnMisuse(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if ((type == QtWarningMsg || type == QtCriticalMsg) && isMisuse(text))
        ADD_FAILURE() << "Qt warned of a misuse: " << text.toStdString();
    // The offscreen platform's notes of what it does not do for a window (raise it, pass on its size hints):
    // nothing of ours, and printed by the hundred.
    if (type == QtWarningMsg && text.startsWith(QLatin1String("This plugin does not support"))
        && QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    if (gPreviousHandler)
        gPreviousHandler(type, context, text);
}

// A folder of the executable's own for what its tests give no folder of their own: the per-user data folder
// (LOCALAPPDATA, when the environment names none) and Qt's user settings, where its file dialogs keep their
// state. Made before the application (so named after the executable's file) and removed after it.
class ExecutableFolder
{
public:
    explicit ExecutableFolder(const char* program)
    {
        // A test's child process (a death test, the program run again by a test, a crash test's killed run) uses
        // its parent's folder: one of its own would outlive a child that does not end through main.
        QString path = qEnvironmentVariable("ZEVO_TEST_OWN_FOLDER");
        if (path.isEmpty() || !QFileInfo(path).isDir()) {
            mFolder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1Char('/')
                + QFileInfo(QFile::decodeName(program)).fileName() + QStringLiteral("-own-XXXXXX"));
            if (!mFolder->isValid()) {
                std::fprintf(stderr, "No folder of the test executable's own: %s\n", qPrintable(mFolder->errorString()));
                return;
            }
            path = mFolder->path();
            qputenv("ZEVO_TEST_OWN_FOLDER", QFile::encodeName(path));
        }
        userData = QFile::encodeName(QDir(path).filePath(QStringLiteral("user")));
        if (!qEnvironmentVariableIsSet("LOCALAPPDATA"))
            qputenv("LOCALAPPDATA", userData);
        const QString settings = QDir(path).filePath(QStringLiteral("settings"));
        for (QSettings::Format format : { QSettings::NativeFormat, QSettings::IniFormat })
            QSettings::setPath(format, QSettings::UserScope, settings);
    }

    QByteArray userData;

private:
    // None in a child that uses its parent's.
    std::unique_ptr<QTemporaryDir> mFolder;
};

// After each test (its fixture gone): a per-user data folder the test named and has removed by now is no longer
// named, so that what runs later (the next test's start, the program's exit) writes into the executable's own
// folder instead of making the removed one again.
class RemovedUserDataFolder : public ::testing::EmptyTestEventListener
{
public:
    explicit RemovedUserDataFolder(const QByteArray& fallback)
        : mFallback(fallback)
    {
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        const QByteArray named = qgetenv("LOCALAPPDATA");
        if (!named.isEmpty() && named != mFallback && !QFileInfo::exists(QFile::decodeName(named)))
            qputenv("LOCALAPPDATA", mFallback);
    }

private:
    QByteArray mFallback;
};

} // namespace
#endif

// A test executable that crashes says which test it was in and where, on its standard error, before it dies by the
// same signal (so that ctest still names the crash): a crash seen once in a CI log is then found from that log
// alone. Sanitized builds keep the sanitizers' own reports.
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZEVO_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define ZEVO_TEST_SANITIZED 1
#endif
#endif

char gRunningTest[512] = "(no test started)";

class RunningTestName : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo& info) override
    {
        std::snprintf(gRunningTest, sizeof gRunningTest, "%s.%s", info.test_suite_name(), info.name());
    }
    void OnTestEnd(const ::testing::TestInfo& info) override
    {
        std::snprintf(gRunningTest, sizeof gRunningTest, "(after %s.%s)", info.test_suite_name(), info.name());
    }
};

#ifndef ZEVO_TEST_SANITIZED
void writeText(const char* text)
{
    const ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

// The signals' names as the C library gives them, from a table of our own: strsignal may allocate (it looks the
// name up in the locale's messages), and a signal that came inside the allocator finds its heap half changed.
const char* signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "Segmentation fault";
    case SIGBUS:
        return "Bus error";
    case SIGFPE:
        return "Floating point exception";
    case SIGILL:
        return "Illegal instruction";
    case SIGABRT:
        return "Aborted";
    default:
        return "(a signal)";
    }
}

void reportCrash(int signal)
{
    writeText("\n*** The test executable got signal ");
    writeText(signalName(signal));
    writeText(" in ");
    writeText(gRunningTest);
    writeText("; its stack (addr2line -C -f -e <executable> <offset> names each frame):\n");
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, STDERR_FILENO);
    // The handler is reset: the signal, raised again, ends the process as it would have.
    std::raise(signal);
}

#endif

void reportCrashes()
{
#ifndef ZEVO_TEST_SANITIZED
    // The first call loads what backtrace needs, which a signal handler must not do.
    void* frame[1];
    ::backtrace(frame, 1);
    // A stack of its own, so that a stack that overflowed is reported too.
    static char alternate[64 * 1024];
    stack_t stack {};
    stack.ss_sp = alternate;
    stack.ss_size = sizeof alternate;
    ::sigaltstack(&stack, nullptr);
    for (const int signal : { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT }) {
        struct sigaction previous {};
        // A handler set before main (a library's) stays.
        if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler != SIG_DFL || (previous.sa_flags & SA_SIGINFO))
            continue;
        struct sigaction action {};
        action.sa_handler = &reportCrash;
        action.sa_flags = SA_ONSTACK | SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
#endif
}

} // namespace

// Defaults of the sanitizers of a sanitized build, which its runtime asks the program for (the environment's
// options still come after them): the leaks of Qt's own start-up are suppressed (testsupport/lsan.supp), and an
// undefined-behaviour report ends the test with a failure instead of letting it pass.
// "suppressions=" and the file's path in this clone, written by the build (testsupport/CMakeLists.txt).
extern const char zevoLsanDefaultOptions[];

extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options()
{
    return zevoLsanDefaultOptions;
}

extern "C" __attribute__((visibility("default"), used)) const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}

int main(int argc, char** argv)
{
#ifdef ZEVO_TEST_MAIN_QT
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const ExecutableFolder ownFolder(argv[0]);
    ignoreLeaksOfQtStartUp(true);
    QApplication app(argc, argv);
    ignoreLeaksOfQtStartUp(false);
    initializeWindowing(app);
    // The timings of every project load and save, which the tool's log keeps, would fill the output of passing
    // tests: off, unless QT_LOGGING_RULES turns them on ("zevo.loadtiming.debug=true"), or a test that reads them.
    QLoggingCategory::setFilterRules(QStringLiteral("zevo.loadtiming.debug=false"));
    gPreviousHandler = qInstallMessageHandler(&failOnMisuse);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    reportCrashes();
    ::testing::UnitTest::GetInstance()->listeners().Append(new RunningTestName);
#ifdef ZEVO_TEST_MAIN_QT
    // Owned by the test framework from here.
    ::testing::UnitTest::GetInstance()->listeners().Append(new RemovedUserDataFolder(ownFolder.userData));
#endif
    return failWhenTheFilterSelectsNothing(RUN_ALL_TESTS());
}
