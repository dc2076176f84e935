/*
 * Shows the selected sandbox node and passes the user's commands on to it.
 * SandboxTransportBar::setNode binds the bar to one node: it drops the old connections and dials,
 * then connects the new node's and its event's signals. Button presses go to the node's slots, and
 * the node's signals come back to updateTransportButtons, which redraws buttons and summary from
 * the node's state. Each dial reads and writes a parameter of the runtime instance through an
 * accessor made for the node that SandboxWidget holds as selected, so the selection must be stored
 * there before setNode is called.
 */
#include "Sandbox/SandboxTransportBar.h"

#include "Framework/PaintedIcon.h"
#include "Framework/SimpleButton.h"
#include "Framework/TextUtilities.h"
#include "Model/Event.h"
#include "Model/Parameter.h"
#include "Sandbox/SandboxNodes.h"
#include "Sandbox/SandboxWidget.h"
#include "ZevoErrors.h"

#include "zevo_sarnel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

SimpleButton* transportButton(const QString& iconKey, const QString& toolTip, QWidget* parent)
{
    auto* button = new SimpleButton(styleIcon(iconKey), parent);
    // The checked look mirrors the node's state and is set in updateTransportButtons, not by the
    // press.
    button->setCheckable(true);
    button->setSelfToggle(false);
    // Clicking a button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(toolTip);
    return button;
}

} // namespace

NodeSummarySectionWidget::NodeSummarySectionWidget(QWidget* parent)
    : QWidget(parent)
{
    setStyleSheet(QStringLiteral("QLabel { color: #999999; background: transparent; font: normal 9px }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(2);
    // The loop variable is a reference to the pointer, so it fills mLines itself. setNode needs
    // all three labels and is therefore called last.
    for (QLabel*& line : mLines) {
        line = new QLabel(this);
        layout->addWidget(line);
    }
    // Overrides only the font; the colour still comes from the sheet of the parent widget.
    mLines[0]->setStyleSheet(QStringLiteral("QLabel { font: bold 9px }"));
    mLines[0]->setFixedWidth(200);
    layout->addStretch();
    setNode(nullptr);
}

// Takes a snapshot of the node and keeps no link to it, so it has to be called again after each
// change.
void NodeSummarySectionWidget::setNode(Node* node)
{
    QString texts[3];
    if (!node) {
        texts[0] = tr("No selection");
    } else {
        const ZEVO_3D_ATTRIBUTES attributes = node->attributes();
        // QString::arg fills the lowest numbers first, so %2 gets x and %3 gets z. The middle
        // value is fixed because nodes lie on the floor, at y = 0.
        const QString position = QStringLiteral("[%2, 0.00, %3]")
                                     .arg(formatFixedPoint(attributes.position.x, true, 2),
                                          formatFixedPoint(attributes.position.z, true, 2));
        if (auto* event = qobject_cast<EventNode*>(node)) {
            texts[0] = tr("Event: %1").arg(event->event() ? event->event()->name() : QString());
            if (event->isPlaying())
                texts[1] = event->isStopping() ? tr("Stopping") : event->isLooping() ? tr("Looping") : tr("Playing");
            else
                texts[1] = tr("Stopped");
            // Zeroed, so without a runtime system the distance is measured from the origin.
            ZEVO_3D_ATTRIBUTES listener {};
            SandboxWidget* sandbox = SandboxWidget::instanceFor(node);
            if (sandbox && sandbox->system())
                LOG_ZEVO_ERROR(sandbox->system()->getListenerAttributes(0, &listener));
            // The distance along the floor's axes, as the sandbox has always shown it.
            const double distance = std::abs(double(attributes.position.x) - listener.position.x)
                + std::abs(double(attributes.position.z) - listener.position.z);
            // The distance is the sum of both axes, not the straight line: a node at x = 3, z = 4
            // with the listener at the origin counts as 7 metres away, not 5.
            texts[2] = position + tr(" (%1 meters away)").arg(formatFixedPoint(distance, true, 2));
        } else {
            // A node that is not an event node is taken for a listener; its third line stays
            // empty.
            texts[0] = tr("Listener");
            texts[1] = position;
        }
    }
    for (int i = 0; i < 3; ++i)
        mLines[i]->setText(texts[i]);
}

QStringList NodeSummarySectionWidget::texts() const
{
    return { mLines[0]->text(), mLines[1]->text(), mLines[2]->text() };
}

void NodeSummarySectionWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(26, 26, 26));
    painter.drawRoundedRect(rect(), 4, 4);
}

SandboxParameterPropertyAccessor::SandboxParameterPropertyAccessor(Parameter* parameter, EventNode* node,
                                                                   QObject* parent)
    : AutomatablePropertyAccessor(parameter, "cursorPosition", parent)
    , mNode(node)
{
    // Without an event node the runtime parameter stays null, which makes the dial read-only at 0.
    if (!node)
        return;
    // The runtime may drive a parameter from the node's distance.
    connect(node, &QGraphicsObject::xChanged, this, &SandboxParameterPropertyAccessor::emitValueChanged);
    // A move changes nothing in the model, so the dial is told to read value() again.
    connect(node, &QGraphicsObject::yChanged, this, &SandboxParameterPropertyAccessor::emitValueChanged);
    Zevo::Sarnel::EventInstance* instance = node->eventInstance();
    if (Zevo::Sarnel::isValidHandle(instance)) {
        const QByteArray name = parameter->name().toUtf8();
        Zevo::Sarnel::ParameterInstance* found = nullptr;
        // Looked up once, by the name the model has now. A parameter added or renamed since the
        // banks were built is not found and leaves the pointer null. The pointer belongs to the
        // event instance and must not be used after its release.
        LOG_ZEVO_ERROR(instance->getParameter(name.constData(), &found));
        mParameterInstance = found;
    }
}

bool SandboxParameterPropertyAccessor::isReadOnly() const
{
    return !mParameterInstance || AutomatablePropertyAccessor::isReadOnly();
}

QVariant SandboxParameterPropertyAccessor::value() const
{
    float current = 0.0f;
    if (mParameterInstance)
        LOG_ZEVO_ERROR(mParameterInstance->getValue(&current));
    return double(current);
}

// Writes to the playing instance only and leaves the project's model as it is. The signal carries
// the value read back from the runtime, not the one asked for, so the dial shows what the runtime
// holds.
void SandboxParameterPropertyAccessor::writeValue(const QVariant& value)
{
    if (!mParameterInstance)
        return;
    LOG_ZEVO_ERROR(mParameterInstance->setValue(value.toFloat()));
    emit valueChanged(this->value());
}

// The accessor stays bound to the node selected at this moment, which is why setNode rebuilds the
// dials for each selection. With a listener selected the cast gives null and the dial is
// read-only.
PropertyAccessor* SandboxTransportBarParametersWidget::dialAccessor(Parameter* parameter)
{
    SandboxWidget* sandbox = SandboxWidget::instanceFor(this);
    auto* node = sandbox ? qobject_cast<EventNode*>(sandbox->selectedNode()) : nullptr;
    return new SandboxParameterPropertyAccessor(parameter, node);
}

SandboxTransportBar::SandboxTransportBar(QWidget* parent)
    : QWidget(parent)
    , mStopButton(transportButton(QStringLiteral("EventEditor.MultiTrack.TransportBar.StopButton"), tr("Stop"), this))
    , mPlayButton(transportButton(QStringLiteral("EventEditor.MultiTrack.TransportBar.PlayButton"), tr("Play"), this))
    , mSummary(new NodeSummarySectionWidget(this))
    , mKeyOff(new TransportBarKeyOffWidget(this))
    , mParameters(new SandboxTransportBarParametersWidget(this))
{
    // Connected to pressed, so the command goes out when the mouse goes down, not on release.
    connect(mStopButton, &QAbstractButton::pressed, this, &SandboxTransportBar::stop);
    connect(mPlayButton, &QAbstractButton::pressed, this, &SandboxTransportBar::play);
    connect(mKeyOff, &TransportBarKeyOffWidget::keyOffPressed, this, &SandboxTransportBar::keyOff);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 5, 12, 5);
    layout->setSpacing(6);
    layout->addWidget(mStopButton);
    layout->addWidget(mPlayButton);
    layout->addSpacing(40);
    layout->addWidget(mSummary);
    layout->addSpacing(25);
    layout->addWidget(mKeyOff);
    layout->addWidget(mParameters);
    // Less the margins of 5 above and below, 47 pixels remain for the contents.
    setFixedHeight(57);
    // Starts without a selection: both buttons disabled and the summary saying so.
    setNode(nullptr);
}

// Null without a selection, with a listener selected, or once the node is deleted, as mNode is a
// QPointer. The slots below then do nothing.
EventNode* SandboxTransportBar::eventNode() const
{
    return qobject_cast<EventNode*>(mNode.data());
}

void SandboxTransportBar::setNode(Node* node)
{
    // The previous node and its event usually live on. Left connected, that event would go on
    // adding, removing and moving dials in a bar that now shows another one.
    for (const QMetaObject::Connection& connection : qAsConst(mConnections))
        disconnect(connection);
    mConnections.clear();
    mNode = node;
    auto* event = qobject_cast<EventNode*>(node);
    mPlayButton->setEnabled(event != nullptr);
    mStopButton->setEnabled(event != nullptr);
    mKeyOff->setEvent(event ? event->event() : nullptr);
    mParameters->clearParameterDials();
    // The queued update runs after play() or stop() has returned. It reads mNode when it runs, so
    // one that arrives after a change of selection just redraws the current node. geometryChanged
    // keeps position and distance current during a drag.
    if (node) {
        mConnections << connect(node, &Node::needsUpdate, this, &SandboxTransportBar::updateTransportButtons,
                                Qt::QueuedConnection)
                     << connect(node, &QGraphicsWidget::geometryChanged, this,
                                &SandboxTransportBar::updateTransportButtons);
    }
    if (Event* model = event ? event->event() : nullptr) {
        mConnections << connect(model, &Event::parameterInserted, mParameters,
                                &TransportBarParametersWidget::addDialForParameter)
                     << connect(model, &Event::parameterRemoved, mParameters,
                                &TransportBarParametersWidget::removeDialForParameter)
                     << connect(model, &Event::parameterMoved, mParameters,
                                &TransportBarParametersWidget::moveDialForParameter);
        // Added in ascending order, so the dials before each index already exist; the connections
        // above then keep dials and parameters aligned.
        const QList<Parameter*> parameters = model->parameters();
        for (int index = 0; index < parameters.size(); ++index)
            mParameters->addDialForParameter(index, parameters.at(index));
    }
    updateTransportButtons();
}

void SandboxTransportBar::play()
{
    if (EventNode* node = eventNode())
        node->play();
}

void SandboxTransportBar::stop()
{
    if (EventNode* node = eventNode())
        node->stop();
}

void SandboxTransportBar::keyOff()
{
    if (EventNode* node = eventNode())
        node->keyOff();
}

// Playing checks the play button, stopped checks the stop button, and fading out checks neither.
// With no event node the stop button is checked but disabled.
void SandboxTransportBar::updateTransportButtons()
{
    EventNode* node = eventNode();
    const bool playing = node && node->isPlaying();
    const bool stopping = node && node->isStopping();
    mPlayButton->setChecked(playing && !stopping);
    mPlayButton->setToolTip(playing ? tr("Restart") : tr("Play"));
    mStopButton->setToolTip(tr("Stop"));
    mStopButton->setChecked(!playing);
    mSummary->setNode(mNode);
}

void SandboxTransportBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(87, 87, 87));
}
