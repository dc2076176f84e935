/*
 * Runs a terminal over a TCP socket: entered lines are echoed, gathered until they form a complete
 * script and written to the server, while the bytes that come back are cut at NULs and shown as
 * coloured messages. The echo, local errors and server replies all end in showMessage, which picks
 * the colour from the prefix. Stopping a script does not use the socket but calls the ScriptServer
 * instance directly, and only for a terminal that follows it.
 */
#include "ConsoleWidget.h"

#include "Console/ConsoleLineEdit.h"
#include "Console/ConsoleTextEdit.h"
#include "Framework/UserDataPath.h"
#include "ScriptInput.h"
#include "ScriptServer.h"
#include "Workspace.h"

#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QVBoxLayout>

namespace {

// The wait for the connection blocks the calling thread, so this is also the longest time that
// creating a terminal can hold up the interface while connecting.
constexpr int kConnectWaitMilliseconds = 1000;

QColor prefixColor(const QString& prefix)
{
    static const QHash<QString, QString> colors = {
        { QStringLiteral("error():"), QStringLiteral("OrangeRed") },
        { QStringLiteral("warn():"), QStringLiteral("Orange") },
        { QStringLiteral("log():"), QStringLiteral("YellowGreen") },
        { QStringLiteral("out():"), QStringLiteral("Gray") },
        { QStringLiteral("in():"), QStringLiteral("White") },
    };
    // A prefix missing from the table, the empty one included, falls back to gray.
    return QColor(colors.value(prefix, QStringLiteral("Gray")));
}

} // namespace

ConsoleWidget::ConsoleWidget(Workspace* workspace, QWidget* parent)
    : QWidget(parent)
    , mWorkspace(workspace)
    , mOutput(new ConsoleTextEdit)
    , mInput(new ConsoleLineEdit)
    , mStop(new QPushButton(tr("Stop")))
    , mSocket(new QTcpSocket(this))
{
    setUp();
    // This has to follow setUp, which disables the stop button: followServer then sets it to the
    // server's present state, so a terminal created while a script runs starts with the button
    // enabled.
    followServer();
    ScriptServer* server = ScriptServer::instance();
    if (server->isListening())
        connectToServer(QHostAddress(QHostAddress::LocalHost).toString(), server->serverPort());
    else
        showMessage(QStringLiteral("error(): Zevo Sarnel couldn't bind to port %1.").arg(server->port()));
}

ConsoleWidget::ConsoleWidget(Workspace* workspace, const QString& host, quint16 port, QWidget* parent)
    : QWidget(parent)
    , mWorkspace(workspace)
    , mOutput(new ConsoleTextEdit)
    , mInput(new ConsoleLineEdit)
    , mStop(new QPushButton(tr("Stop")))
    , mSocket(new QTcpSocket(this))
{
    // Without followServer, mFollowsServer stays false: the stop button remains disabled, and
    // Escape or closing the window leaves the server's script alone.
    setUp();
    connectToServer(host, port);
}

ConsoleWidget::~ConsoleWidget()
{
    // The socket goes with the children and reports its disconnection on the way.
    disconnect(mSocket, nullptr, this, nullptr);
}

void ConsoleWidget::setUp()
{
    setStyleSheet(QString::fromLatin1(ConsolePageStyleSheet));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mOutput);
    auto* inputRow = new QHBoxLayout;
    inputRow->setContentsMargins(0, 0, 0, 0);
    inputRow->addWidget(mInput, 1);
    mStop->setToolTip(tr("Stop the running script (Esc)"));
    mStop->setFocusPolicy(Qt::NoFocus);
    mStop->setEnabled(false);
    inputRow->addWidget(mStop);
    layout->addLayout(inputRow);
    setFocusProxy(mInput);
    mInput->setFocus();
    connect(mInput, &ConsoleLineEdit::textEntered, this, &ConsoleWidget::executeInput);
    connect(mInput, &ConsoleLineEdit::escapePressed, this, &ConsoleWidget::stopRunningScript);
    // Escape triggers both slots, in the order they were connected: the running script is asked to
    // stop, then the unfinished input is dropped. Either one does nothing when it has nothing to
    // act on.
    connect(mInput, &ConsoleLineEdit::escapePressed, this, &ConsoleWidget::dropPendingScript);
    connect(mStop, &QPushButton::clicked, this, &ConsoleWidget::stopRunningScript);
}

void ConsoleWidget::followServer()
{
    ScriptServer* server = ScriptServer::instance();
    mFollowsServer = true;
    mStop->setEnabled(server->isEvaluating());
    // The button is the context object of both connections, so they end when it is destroyed and
    // the lambdas cannot run after that.
    connect(server, &ScriptServer::evaluationStarted, mStop, [this] { mStop->setEnabled(true); });
    connect(server, &ScriptServer::evaluationFinished, mStop, [this] { mStop->setEnabled(false); });
}

void ConsoleWidget::stopRunningScript()
{
    if (mFollowsServer)
        ScriptServer::instance()->stopEvaluation();
}

void ConsoleWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Closing the window the terminal is in stops its script too.
    if (QWidget* top = window(); top && top != this)
        top->installEventFilter(this);
}

bool ConsoleWidget::eventFilter(QObject* watched, QEvent* event)
{
    // A window that the terminal has since left may still carry the filter, hence the comparison
    // with the present window. The event is passed on, so the close itself goes ahead.
    if (event->type() == QEvent::Close && watched == window())
        stopRunningScript();
    return QWidget::eventFilter(watched, event);
}

QByteArray ConsoleWidget::serverToken(quint16 port)
{
    QFile file(userDataPath(QStringLiteral("ScriptServer")) + QStringLiteral("/%1.token").arg(port));
    // Without a readable file the token is empty, and connectToServer then sends just the NUL.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll().trimmed();
}

void ConsoleWidget::connectToServer(const QString& host, quint16 port)
{
    // Both signals are connected before the connection is opened, so output that arrives at once
    // is not missed.
    connect(mSocket, &QTcpSocket::readyRead, this, &ConsoleWidget::readOutput);
    connect(mSocket, &QTcpSocket::disconnected, this, &ConsoleWidget::showRemainingOutput);
    showMessage(QStringLiteral("out(): Connecting..."));
    mSocket->connectToHost(host, port, QIODevice::ReadWrite);
    if (!mSocket->waitForConnected(kConnectWaitMilliseconds)) {
        showMessage(QStringLiteral("error(): Unable to connect to Zevo Sarnel."));
        return;
    }
    // The server takes nothing else from a client before its token.
    mSocket->write(serverToken(port) + '\0');
}

void ConsoleWidget::executeInput(const QString& text)
{
    showMessage(QStringLiteral("in(): %1").arg(text));
    // Without a connection the line is echoed but neither checked nor added to the pending script.
    if (mSocket->state() != QAbstractSocket::ConnectedState)
        return;
    // A line that continues an incomplete script follows it after a line break, as it was typed.
    // The script goes to the server once whole, judged with the server's own checker; a mistake
    // is answered here at once.
    const QString script = mPendingScript.isEmpty() ? text : mPendingScript + QLatin1Char('\n') + text;
    // The whole text is checked again with each added line: if "a" awaits more and "b" follows,
    // the checker gets "a\nb".
    const ScriptInputCheck check = checkScriptInput(script);
    // A mistake clears the pending script as well as a complete one does, so after an error in its
    // third line the first two have to be entered again.
    mPendingScript = check.state == ScriptInputCheck::AwaitsMore ? script : QString();
    showPendingState();
    if (check.state == ScriptInputCheck::Mistaken)
        showMessage(QStringLiteral("error(): %1").arg(check.error));
    else if (check.state == ScriptInputCheck::Complete)
        mSocket->write(script.toUtf8());
}

void ConsoleWidget::dropPendingScript()
{
    if (mPendingScript.isEmpty())
        return;
    // The line breaks stand between lines, so "a\nb" has one break and counts as 2 lines. The
    // count must be taken before the text is cleared.
    const int lines = mPendingScript.count(QLatin1Char('\n')) + 1;
    mPendingScript.clear();
    showPendingState();
    showMessage(lines == 1 ? QStringLiteral("log(): Dropped the unfinished script (1 line).")
                           : QStringLiteral("log(): Dropped the unfinished script (%1 lines).").arg(lines));
}

void ConsoleWidget::showPendingState()
{
    mInput->setPlaceholderText(mPendingScript.isEmpty()
            ? QString()
            : tr("The script goes on: type its next line, or press Esc to drop it."));
}

void ConsoleWidget::readOutput()
{
    // A read may end anywhere in a message. If "out(): a", a NUL and "err" have arrived, the first
    // message is shown and "err" waits here for the bytes that complete it.
    mPendingOutput += mSocket->readAll();
    int end;
    // Bytes are decoded only once their message is whole, so that a character split between
    // two reads arrives intact.
    while ((end = mPendingOutput.indexOf('\0')) >= 0) {
        const QString message = QString::fromUtf8(mPendingOutput.constData(), end).trimmed();
        mPendingOutput.remove(0, end + 1);
        showMessage(message);
    }
}

void ConsoleWidget::showRemainingOutput()
{
    const QString message = QString::fromUtf8(mPendingOutput).trimmed();
    mPendingOutput.clear();
    if (!message.isEmpty())
        showMessage(message);
}

void ConsoleWidget::showMessage(const QString& message)
{
    // The dot has to match line breaks too, or "out(): a\nb" would not match and would be shown
    // with its prefix in gray. One blank after the prefix is dropped; further ones stay as
    // indentation.
    static const QRegularExpression pattern(QStringLiteral("^((?:error|warn|log|verbose|out|in)\\(\\):) ?(.*)$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = pattern.match(message);
    const QString prefix = match.hasMatch() ? match.captured(1) : QString();
    if (prefix == QLatin1String("verbose():"))
        return;
    // A text without a prefix is shown whole, like plain output.
    mOutput->setColor(prefixColor(prefix));
    mOutput->appendText(match.hasMatch() ? match.captured(2) : message);
    mOutput->flush();
}
