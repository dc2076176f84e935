#pragma once

#include <QByteArray>
#include <QPointer>
#include <QWidget>

class ConsoleLineEdit;
class ConsoleTextEdit;
class QPushButton;
class QTcpSocket;
class Workspace;

// The script terminal: a client of the tool's script server. Each entered line goes to the
// server, which evaluates it in the project's script engine; its replies, one per NUL-ended
// message with a prefix such as "out():" or "error():", are shown in the prefix's colour.
// A new connection first proves itself with the server's token, read from the per-user data
// folder ("ScriptServer/<port>.token"), followed by a NUL.
class ConsoleWidget : public QWidget
{
    Q_OBJECT
public:
    // Connects to the tool's script server when it listens; otherwise says it could not bind.
    explicit ConsoleWidget(Workspace* workspace, QWidget* parent = nullptr);
    // The lines entered of a script still open where they end; empty when there are none.
    const QString& pendingScript() const { return mPendingScript; }
    // Connects to the script server at the host and port.
    ConsoleWidget(Workspace* workspace, const QString& host, quint16 port, QWidget* parent = nullptr);
    ~ConsoleWidget() override;

    ConsoleTextEdit* outputView() const { return mOutput; }
    ConsoleLineEdit* inputLine() const { return mInput; }
    QTcpSocket* socket() const { return mSocket; }
    // Stops the script that the tool's own server runs; enabled only while one runs.
    QPushButton* stopButton() const { return mStop; }

    // The token a client of the server at the port sends first; empty when there is none.
    static QByteArray serverToken(quint16 port);
    // Shows one message: its prefix decides the colour, a "verbose():" message is dropped.
    void showMessage(const QString& message);

public slots:
    void executeInput(const QString& text);
    void readOutput();
    // Stops the input running in the tool's own server, if any (the stop button, Escape, and
    // closing the window do it).
    void stopRunningScript();
    // Drops the lines of a script still open, and says so (Escape does it).
    void dropPendingScript();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setUp();
    // Follows the tool's own script server: the stop button is enabled while it runs an input.
    void followServer();
    void connectToServer(const QString& host, quint16 port);
    void showPendingState();
    // What is left when the server closes the connection without a final NUL.
    void showRemainingOutput();

    QPointer<Workspace> mWorkspace;
    QByteArray mPendingOutput;
    // The lines of a script still open where they end, not sent yet; the next line continues it
    // after a line break, Escape drops it. The input line says so while there is one.
    QString mPendingScript;
    ConsoleTextEdit* mOutput;
    ConsoleLineEdit* mInput;
    QPushButton* mStop;
    QTcpSocket* mSocket;
    bool mFollowsServer = false;
};
