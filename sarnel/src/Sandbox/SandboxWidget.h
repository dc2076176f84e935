#pragma once

#include "Sandbox/SandboxNodes.h"

#include <QPointer>
#include <QWidget>

class Platform;
class SandboxGraphicsView;
class SandboxTransportBar;
class Workspace;

namespace Zevo::Sarnel {
class System;
}

// The sandbox: a second runtime system inside the tool that loads the banks built for the
// project's desktop platform and that the tool links to over live update, as it would to a
// game. Events dropped into its scene play on that system.
class SandboxWidget : public QWidget
{
    Q_OBJECT
public:
    // The TCP port on which the sandbox runtime serves live update.
    static constexpr unsigned short LiveUpdatePort = 3669;
    // Whether a server may listen on the loopback port now, as the sandbox runtime will.
    static bool loopbackPortFree(unsigned short port);

    explicit SandboxWidget(Workspace* workspace, QWidget* parent = nullptr);
    ~SandboxWidget() override;

    Zevo::Sarnel::System* system() const { return mSystem; }
    Workspace* workspace() const { return mWorkspace; }
    SandboxTransportBar* transportBar() const { return mTransportBar; }
    SandboxGraphicsView* view() const { return mView; }
    Node* selectedNode() const { return mSelectedNode; }
    void setSelectedNode(Node* node);

    // The sandbox that holds a scene item or a widget inside a sandbox.
    static SandboxWidget* instanceFor(QObject* object);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    // `portFree`: whether the live-update port could be listened on before the runtime started.
    void start(Platform* platform, bool portFree);
    // Loads the platform's built banks; the reason when they could not be, empty when they were.
    QString loadBanks(Platform* platform);

    Workspace* mWorkspace;
    Zevo::Sarnel::System* mSystem = nullptr;
    SandboxTransportBar* mTransportBar = nullptr;
    SandboxGraphicsView* mView = nullptr;
    QPointer<Node> mSelectedNode;
    int mTimerId = 0;
};
