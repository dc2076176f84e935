#include "EventEditor/AudioTrackGraphicsView.h"

#include "EditorSettings.h"
#include "EventEditor/ModuleGraphicsWidget.h"
#include "Framework/SelectionTint.h"
#include "Model/AudioTrack.h"
#include "Model/Event.h"
#include "Model/GroupTrack.h"
#include "Model/Module.h"
#include "Model/Parameter.h"
#include "Model/Ruler.h"
#include "TimerWithTimeElapsed.h"

#include <QEasingCurve>
#include <QGraphicsLinearLayout>
#include <QGraphicsScene>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

// --- AudioTrackGraphicsWidget

AudioTrackGraphicsWidget::AudioTrackGraphicsWidget(AudioTrack* track, Parameter* parameter, QGraphicsItem* parent)
    : TrackGraphicsWidget(track, parameter, parent)
{
    setObjectName(QStringLiteral("AudioTrackGraphicsWidget"));
    if (!track)
        return;
    connect(track, &AudioTrack::moduleAdded, this, &AudioTrackGraphicsWidget::addModule);
    connect(track, &AudioTrack::moduleRemoved, this, &AudioTrackGraphicsWidget::removeModule);
    for (Module* module : track->modules())
        addModule(module);
}

AudioTrack* AudioTrackGraphicsWidget::audioTrack() const
{
    return qobject_cast<AudioTrack*>(track());
}

QColor AudioTrackGraphicsWidget::backgroundColor() const
{
    const QString base = qobject_cast<MasterTrack*>(track()) ? QStringLiteral("EventEditor.MultiTrack.MasterTrack.Background")
                                                             : QStringLiteral("EventEditor.MultiTrack.Track.Background");
    return styleColor(isHighlighted() ? base + QStringLiteral(".Highlighted") : base);
}

QList<ModuleGraphicsWidget*> AudioTrackGraphicsWidget::moduleWidgets() const
{
    QList<ModuleGraphicsWidget*> items;
    for (QGraphicsItem* child : childItems()) {
        if (auto* item = qobject_cast<ModuleGraphicsWidget*>(child->toGraphicsObject()))
            items.append(item);
    }
    return items;
}

ModuleGraphicsWidget* AudioTrackGraphicsWidget::moduleWidget(Module* module) const
{
    for (ModuleGraphicsWidget* item : moduleWidgets()) {
        if (item->module() == module)
            return item;
    }
    return nullptr;
}

void AudioTrackGraphicsWidget::addModule(Module* module)
{
    // An instrument shows on the lane of its axis only; one moved to another axis follows there.
    connect(module, &Module::parameterChanged, this, &AudioTrackGraphicsWidget::updateModuleAxis, Qt::UniqueConnection);
    if (module->parameter() != parameter() || moduleWidget(module))
        return;
    auto* item = new ModuleGraphicsWidget(module, this);
    item->resizeToScale();
}

void AudioTrackGraphicsWidget::removeModule(Module* module)
{
    disconnect(module, nullptr, this, nullptr);
    delete moduleWidget(module);
}

void AudioTrackGraphicsWidget::updateModuleAxis()
{
    auto* module = qobject_cast<Module*>(sender());
    if (!module || module->audioTrack() != audioTrack())
        return;
    if (module->parameter() == parameter())
        addModule(module);
    else
        delete moduleWidget(module);
}

// --- AudioTrackContainerGraphicsWidget

AudioTrackContainerGraphicsWidget::AudioTrackContainerGraphicsWidget(Parameter* parameter, QGraphicsItem* parent)
    : TrackContainerGraphicsWidget(parameter, parent)
{
    setObjectName(QStringLiteral("AudioTrackContainer"));
    auto* rows = new QGraphicsLinearLayout(Qt::Vertical, this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    if (Event* shown = parameterEvent()) {
        connect(shown, &Event::audioTrackAdded, this, &AudioTrackContainerGraphicsWidget::rebuildRows);
        connect(shown, &Event::audioTrackRemoved, this, &AudioTrackContainerGraphicsWidget::rebuildRows);
        connect(shown, &Event::audioTrackMoved, this, &AudioTrackContainerGraphicsWidget::rebuildRows);
    }
    rebuildRows();
}

AudioTrackGraphicsWidget* AudioTrackContainerGraphicsWidget::trackWidget(AudioTrack* track) const
{
    for (AudioTrackGraphicsWidget* row : mRows) {
        if (row->audioTrack() == track)
            return row;
    }
    return nullptr;
}

void AudioTrackContainerGraphicsWidget::rebuildRows()
{
    auto* rows = static_cast<QGraphicsLinearLayout*>(layout());
    Event* shown = parameterEvent();
    const QList<AudioTrack*> tracks = shown ? shown->audioTracks() : QList<AudioTrack*>();
    QList<AudioTrackGraphicsWidget*> kept;
    while (rows->count() > 0)
        rows->removeAt(0);
    for (AudioTrackGraphicsWidget* row : qAsConst(mRows)) {
        if (tracks.contains(row->audioTrack()))
            kept.append(row);
        else
            delete row;
    }
    mRows.clear();
    for (AudioTrack* track : tracks) {
        AudioTrackGraphicsWidget* row = nullptr;
        for (AudioTrackGraphicsWidget* old : qAsConst(kept)) {
            if (old->audioTrack() == track)
                row = old;
        }
        if (!row) {
            row = new AudioTrackGraphicsWidget(track, parameter(), this);
            addChild(row);
        }
        rows->addItem(row);
        mRows.append(row);
    }
    rows->activate();
    resize(size().width(), effectiveSizeHint(Qt::PreferredSize).height());
}

// --- ParameterCursorFollower

namespace {

const QEasingCurve& returnEasing()
{
    static const QEasingCurve curve(QEasingCurve::OutCubic);
    return curve;
}

constexpr int ReturnInterval = 25;
constexpr double ReturnDuration = 1000.0;

} // namespace

ParameterCursorFollower::ParameterCursorFollower(Parameter* parameter, AudioTrackGraphicsView* view, QObject* parent)
    : QObject(parent)
    , mParameter(parameter)
    , mView(view)
    , mReturnTimer(new TimerWithTimeElapsed(this))
{
    if (parameter) {
        connect(parameter, &Parameter::activePlayheadPositionChanged, this, [this] { applyFollowUpdate(); });
        connect(parameter, &Parameter::playheadPositionChanged, this, [this] { applyFollowUpdate(); });
        if (Ruler* scale = parameter->ruler())
            connect(scale, &Ruler::scaleChanged, this, &ParameterCursorFollower::resetCursorReturn);
        if (Event* shown = parameter->event())
            connect(shown, &Event::playStateChanged, this, &ParameterCursorFollower::applyInitialFollow);
    }
    if (EditorSettings* settings = EditorSettings::instance())
        connect(settings, &EditorSettings::followCursorChanged, this, &ParameterCursorFollower::applyInitialFollow);
    connect(mReturnTimer, &TimerWithTimeElapsed::timeout, this, &ParameterCursorFollower::updateCursorReturn);
    mLastPlayheadX = playheadSceneX();
}

double ParameterCursorFollower::playheadSceneX() const
{
    const Ruler* scale = mParameter ? mParameter->ruler() : nullptr;
    if (!scale)
        return 0.0;
    return qRound((mParameter->playheadPosition() - scale->minimum()) / scale->scaleRatio());
}

bool ParameterCursorFollower::isEventPlaying() const
{
    Event* shown = mParameter ? mParameter->event() : nullptr;
    return shown && shown->isPlaying();
}

bool ParameterCursorFollower::followOn() const
{
    EditorSettings* settings = EditorSettings::instance();
    return settings && settings->followCursor();
}

QRectF ParameterCursorFollower::visibleRange() const
{
    return mView->mapToScene(mView->viewport()->rect()).boundingRect();
}

void ParameterCursorFollower::centreOnPlayhead()
{
    mView->horizontalScrollBar()->setValue(int(playheadSceneX() - std::floor(visibleRange().width() * 0.5)));
    resetCursorReturn();
}

void ParameterCursorFollower::startCursorReturn()
{
    QScrollBar* bar = mView->horizontalScrollBar();
    const double offset = playheadSceneX() - visibleRange().center().x();
    const double room = bar->maximum() - bar->value();
    mReturning = true;
    mReturnTimer->start(ReturnInterval);
    mReturnElapsed = 0.0;
    mReturnDistance = std::min(offset, room);
    mScrollPosition = bar->value();
}

void ParameterCursorFollower::updateCursorReturn()
{
    mUpdating = true;
    const double previous = mReturnElapsed / ReturnDuration;
    mReturnElapsed += mReturnTimer->elapsed();
    const double progress = std::min(mReturnElapsed / ReturnDuration, 1.0);
    mScrollPosition += (returnEasing().valueForProgress(progress) - returnEasing().valueForProgress(previous))
        * mReturnDistance;
    mView->horizontalScrollBar()->setValue(int(mScrollPosition));
    if (mReturnElapsed >= ReturnDuration && mReturning)
        resetCursorReturn();
    mUpdating = false;
}

void ParameterCursorFollower::resetCursorReturn()
{
    if (!mReturning)
        return;
    mReturning = false;
    mReturnTimer->pause();
}

void ParameterCursorFollower::disableFollowCursor()
{
    if (mUpdating || !isEventPlaying() || QGuiApplication::mouseButtons() == Qt::NoButton)
        return;
    if (EditorSettings* settings = EditorSettings::instance())
        settings->setFollowCursor(false);
}

void ParameterCursorFollower::applyInitialFollow()
{
    mUpdating = true;
    resetCursorReturn();
    if (followOn()) {
        const double x = playheadSceneX();
        const QRectF visible = visibleRange();
        if (x < visible.left() || x > visible.right())
            centreOnPlayhead();
    }
    mUpdating = false;
}

void ParameterCursorFollower::applyFollowUpdate()
{
    const double current = playheadSceneX();
    const double before = mLastPlayheadX;
    const double advance = std::max(current - before, 0.0);
    mLastPlayheadX = current;
    if (!followOn() || mUpdating)
        return;
    mUpdating = true;
    if (isEventPlaying()) {
        const QRectF visible = visibleRange();
        const double centre = visible.center().x();
        QScrollBar* bar = mView->horizontalScrollBar();
        if (before < visible.left() || before > visible.right() || (before <= centre && current >= centre)) {
            centreOnPlayhead();
        } else if (bar->value() >= bar->maximum() - advance) {
            centreOnPlayhead();
        } else if (current > centre) {
            if (!mReturning)
                startCursorReturn();
            mScrollPosition += advance;
            bar->setValue(int(mScrollPosition));
        }
    } else {
        TrackItemAutoScrollDelegate::followCursor(mView, current);
    }
    mUpdating = false;
}

// --- ZoomCommand

ZoomCommand::ZoomCommand(AudioTrackGraphicsView* view, int mode, QObject* parent)
    : Command(nullptr, parent)
    , mView(view)
    , mMode(mode)
{
}

QString ZoomCommand::text() const
{
    switch (mMode) {
    case ZoomIn: return QStringLiteral("Zoom In");
    case ZoomOut: return QStringLiteral("Zoom Out");
    case ZoomToFit: return QStringLiteral("Zoom to Fit");
    default: return QString();
    }
}

void ZoomCommand::doExecute()
{
    if (!mView)
        return;
    switch (mMode) {
    case ZoomIn: mView->zoomAtPlayhead(1.0); break;
    case ZoomOut: mView->zoomAtPlayhead(-1.0); break;
    case ZoomToFit: mView->zoomToFit(); break;
    default: break;
    }
}

// --- AudioTrackGraphicsView

AudioTrackGraphicsView::AudioTrackGraphicsView(Parameter* parameter, QWidget* parent)
    : TrackGraphicsView(parameter, parent)
{
    setObjectName(QStringLiteral("AudioTrackGraphicsView"));
    initContainerWidget();
    mFollower = new ParameterCursorFollower(parameter, this, this);
    for (int mode = ZoomCommand::ZoomIn; mode <= ZoomCommand::ZoomToFit; ++mode)
        mZoom.append(new ZoomCommand(this, mode, this));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &AudioTrackGraphicsView::disableFollowCursor);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &AudioTrackGraphicsView::storeViewState);
    if (Ruler* scale = ruler())
        connect(scale, &Ruler::scaleChanged, this, &AudioTrackGraphicsView::storeViewState);
    if (parameter) {
        const auto repaint = [this] { viewport()->update(); };
        connect(parameter, &Parameter::cursorPositionChanged, this, repaint);
        connect(parameter, &Parameter::playheadPositionChanged, this, repaint);
        // The stored zoom comes back with the view; the scroll once the view has its width.
        const double ratio = parameter->doublePropertyValue("uiLastRulerScaleRatio");
        if (ratio > 0 && ruler())
            ruler()->setScaleRatio(ratio);
    }
}

AudioTrackGraphicsView::~AudioTrackGraphicsView() = default;

AudioTrackContainerGraphicsWidget* AudioTrackGraphicsView::audioContainer() const
{
    return static_cast<AudioTrackContainerGraphicsWidget*>(containerWidget());
}

TrackContainerGraphicsWidget* AudioTrackGraphicsView::createContainerWidget()
{
    return new AudioTrackContainerGraphicsWidget(parameter());
}

void AudioTrackGraphicsView::disableFollowCursor()
{
    if (mFollower)
        mFollower->disableFollowCursor();
}

void AudioTrackGraphicsView::storeViewState()
{
    Parameter* axis = parameter();
    const Ruler* scale = ruler();
    if (!axis || !scale || !mRestored)
        return;
    axis->setPropertyValue("uiLastRulerScaleRatio", scale->scaleRatio());
    axis->setPropertyValue("uiLastHorizontalScrollBarValue", horizontalScrollBar()->value());
}

void AudioTrackGraphicsView::showEvent(QShowEvent* event)
{
    TrackGraphicsView::showEvent(event);
    if (mRestored || !parameter())
        return;
    horizontalScrollBar()->setValue(parameter()->intPropertyValue("uiLastHorizontalScrollBarValue"));
    mRestored = true;
}

void AudioTrackGraphicsView::drawForeground(QPainter* painter, const QRectF& rect)
{
    Parameter* axis = parameter();
    const Ruler* scale = ruler();
    if (!axis || !scale)
        return;
    const double cursorX = std::floor(scale->pixelOf(axis->cursorPosition()));
    painter->setPen(QPen(styleColor(QStringLiteral("EventEditor.MultiTrack.Cursor")), 1));
    painter->drawLine(QPointF(cursorX + 0.5, rect.top()), QPointF(cursorX + 0.5, rect.bottom()));
    Event* shown = axis->event();
    if (shown && shown->isPlaying()) {
        const double playheadX = std::round(scale->pixelOf(axis->playheadPosition()));
        painter->setPen(QPen(styleColor(QStringLiteral("EventEditor.MultiTrack.Playhead")), 1));
        painter->drawLine(QPointF(playheadX + 0.5, rect.top()), QPointF(playheadX + 0.5, rect.bottom()));
    }
}
