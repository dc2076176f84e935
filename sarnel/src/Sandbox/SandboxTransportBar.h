#pragma once

#include "AutomatablePropertyAccessor.h"
#include "Sandbox/SandboxNodes.h"
#include "Transport/TransportBarParameters.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

class QLabel;
class SimpleButton;
class TransportBarKeyOffWidget;

namespace Zevo::Sarnel {
class ParameterInstance;
}

// Name, state, position and distance from listener 0 of the sandbox's selected node.
class NodeSummarySectionWidget : public QWidget
{
    Q_OBJECT
public:
    explicit NodeSummarySectionWidget(QWidget* parent = nullptr);

    void setNode(Node* node);
    QStringList texts() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* mLines[3];
};

// The dial value of a parameter of the selected sandbox event: the parameter of its runtime
// instance, not of the model. Read-only (showing 0) when the built banks lack the parameter.
class SandboxParameterPropertyAccessor : public AutomatablePropertyAccessor
{
    Q_OBJECT
public:
    SandboxParameterPropertyAccessor(Parameter* parameter, EventNode* node, QObject* parent = nullptr);

    bool isReadOnly() const override;
    QVariant value() const override;
    void writeValue(const QVariant& value) override;

private:
    QPointer<EventNode> mNode;
    Zevo::Sarnel::ParameterInstance* mParameterInstance = nullptr;
};

// The transport bar's dials, bound to the sandbox's selected event node.
class SandboxTransportBarParametersWidget : public TransportBarParametersWidget
{
    Q_OBJECT
public:
    using TransportBarParametersWidget::TransportBarParametersWidget;
    PropertyAccessor* dialAccessor(Parameter* parameter) override;
};

// The strip above the sandbox scene: play and stop, the summary, key-off and the parameter dials
// of the selected node.
class SandboxTransportBar : public QWidget
{
    Q_OBJECT
public:
    explicit SandboxTransportBar(QWidget* parent = nullptr);

    void setNode(Node* node);
    Node* node() const { return mNode; }
    SimpleButton* stopButton() const { return mStopButton; }
    SimpleButton* playButton() const { return mPlayButton; }
    NodeSummarySectionWidget* summary() const { return mSummary; }
    TransportBarKeyOffWidget* keyOffWidget() const { return mKeyOff; }
    SandboxTransportBarParametersWidget* parametersWidget() const { return mParameters; }

public slots:
    void play();
    void stop();
    void keyOff();
    void updateTransportButtons();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EventNode* eventNode() const;

    QPointer<Node> mNode;
    SimpleButton* mStopButton;
    SimpleButton* mPlayButton;
    NodeSummarySectionWidget* mSummary;
    TransportBarKeyOffWidget* mKeyOff;
    SandboxTransportBarParametersWidget* mParameters;
    QList<QMetaObject::Connection> mConnections;
};
