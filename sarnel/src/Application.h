#pragma once

#include <QApplication>

class QLocalServer;
class QStringList;
class QLocalSocket;
class SingleInstanceLock;
class SquishHelper;

// The one application object of the process: runs the special modes, the command-line mode or the
// windowed mode, keeps the single-instance channel and holds the exit code.
class Application : public QApplication
{
    Q_OBJECT

public:
    // Flags of initialize(): the services, the windowed resources, or both.
    enum InitializeFlag { InitializeServices = 1, InitializeWindowedResources = 2 };

    Application(int& argc, char** argv);
    ~Application() override;

    static Application* instance();

    // The whole run; returns the exit code.
    int run();
    void initialize(int flags);
    void runSpecialMode();
    void runCommandLine();
    void runGui();

    // Ends the run with the code (code 2 ends the process at once); the single-instance claim
    // goes first, so that a start from then on does not hand its project to an ending process.
    void quitWithCode(int code);
    int exitCode() const { return mExitCode; }

    void setStarted(bool started) { mStarted = started; }
    bool isStarted() const { return mStarted; }
    // Hides the mouse pointer while on.
    void setBusy(bool on);
    bool isBusy() const { return isCursorHidden(); }
    // A blank override cursor while hidden; works without an Application object, so that
    // relative drags can hide the pointer under any QApplication.
    static void setCursorHidden(bool hidden);
    static bool isCursorHidden();

    // Starts this executable again, detached, with the arguments.
    static bool relaunch(const QStringList& arguments);

    // Makes this process the primary instance of its executable path; false when another one is.
    bool claimSingleInstance();
    // Gives the claim up: the channel closes and the lock goes, so that the next start of the
    // executable becomes the primary instance. Nothing when this process holds no claim.
    void releaseSingleInstance();
    // Hands a message to the primary instance: true once it was written; false, with the reason
    // in `error`, when the channel is not there, is not this user's, or gives no answer in 30 s.
    bool sendToPrimaryInstance(const QString& message, QString* error = nullptr);
    QString singleInstanceKey() const { return mSingleInstanceKey; }
    // The channel's socket: the key in the user's private folder (empty without one).
    QString singleInstanceSocketPath() const;
    bool isSingleInstanceServerListening() const;
    // Why the channel of the claim could not listen (also printed and logged); empty when it listens.
    QString singleInstanceListenError() const { return mSingleInstanceListenError; }

    // "SarnelSingleApp-" and the SHA-1 of the program path.
    static QString singleInstanceKeyFor(const QString& programPath);
    // The project path of a "-launchWorkspace" message when it names an existing ".kavro" file,
    // else an empty text.
    static QString launchWorkspacePath(const QString& message);
    // The project path of a "-launchWorkspace" message naming a file that does not exist, whatever
    // its extension (opened, it is reported as a fresh start reports it), else an empty text.
    static QString missingLaunchWorkspacePath(const QString& message);
    // Why a start that finds another instance cannot hand the project to it (missing, or not a
    // project file); empty when it can. `path` is absolute.
    static QString handOverRefusal(const QString& path);

protected:
    bool event(QEvent* event) override;

private slots:
    void receiveConnection();

private:
    void endUsageStatisticsSession();
    // A start that found another instance: hands the project over or says why not.
    void runSecondary();
    // Reads one hand-over connection as its bytes come, never waiting on the GUI thread.
    void readHandOver(QLocalSocket* socket);
    void handleHandOver(const QByteArray& data);

    SingleInstanceLock* mSingleInstanceLock = nullptr;
    QString mSingleInstanceKey;
    QLocalServer* mLocalServer = nullptr;
    // Why the channel could not listen, logged once the log is open; empty when it listens.
    QString mSingleInstanceListenError;
    char* mCrashReserve = nullptr;
    SquishHelper* mSquishHelper = nullptr;
    bool mStarted = false;
    int mExitCode = -1;
};
