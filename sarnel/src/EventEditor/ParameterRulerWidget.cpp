#include "EventEditor/ParameterRulerWidget.h"

#include "BulkEditWatcher.h"
#include "Editor/EditorContext.h"
#include "EventEditor/TrackGraphicsView.h"
#include "Framework/SelectionTint.h"
#include "Model/Event.h"
#include "Model/Parameter.h"
#include "Model/Ruler.h"
#include "Model/Runtime/RuntimeEvent.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

static void initEventEditorIcons()
{
    Q_INIT_RESOURCE(EventEditorIcons);
}

void initEventEditorResources()
{
    static const bool done = (initEventEditorIcons(), true);
    Q_UNUSED(done);
}

namespace {

constexpr int CursorImageWidth = 19;
constexpr int CursorImageHeight = 10;

const QPixmap& cursorImage()
{
    initEventEditorResources();
    static const QPixmap image(QStringLiteral(":/MultiTrack/TimelineCursor.png"));
    return image;
}

} // namespace

ParameterRulerWidget::ParameterRulerWidget(Parameter* parameter, TrackItemAutoScrollDelegate* delegate, QWidget* parent)
    : QWidget(parent)
    , mParameter(parameter)
    , mDelegate(delegate)
    , mWatcher(new BulkEditWatcher(this))
{
    mWatcher->setTarget(parameter);
    if (!delegate)
        setAttribute(Qt::WA_TransparentForMouseEvents);
    const auto repaint = [this] { update(); };
    if (parameter) {
        connect(parameter, &Parameter::cursorPositionChanged, this, repaint);
        connect(parameter, &Parameter::playheadPositionChanged, this, repaint);
        if (Ruler* scale = parameter->ruler()) {
            connect(scale, &Ruler::scaleChanged, this, repaint);
            connect(scale, &Ruler::rangeChanged, this, repaint);
            connect(scale, &Ruler::gridChanged, this, repaint);
        }
    }
    connect(mWatcher, &BulkEditWatcher::equivalentObjectsChanged, this, repaint);
}

ParameterRulerWidget::~ParameterRulerWidget() = default;

void ParameterRulerWidget::updateEditorContext(EditorContext* context)
{
    if (context)
        connect(context, &EditorContext::snappedChanged, this, [this] { update(); }, Qt::UniqueConnection);
}

double ParameterRulerWidget::valueAt(int x) const
{
    const Ruler* scale = mParameter ? mParameter->ruler() : nullptr;
    if (!scale)
        return 0.0;
    return qBound(scale->minimum(), scale->minimum() + (mLeftPixel + x) * scale->scaleRatio(), scale->maximum());
}

void ParameterRulerWidget::setLeftValue(int value)
{
    mLeftPixel = value;
    update();
    if (mPressing)
        dragAt(mLastMousePosition);
}

void ParameterRulerWidget::dragAt(const QPoint& pos)
{
    mLastMousePosition = pos;
    if (mDelegate)
        mDelegate->updateForPosition(QPointF(mLeftPixel + pos.x(), 0));
    if (mParameter)
        mParameter->setCursorPositionFromRuntime(valueAt(pos.x()));
}

void ParameterRulerWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    beginCursorDrag();
    mPressing = true;
    if (mDelegate)
        mDelegate->setActive(true);
    dragAt(event->pos());
}

void ParameterRulerWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons().testFlag(Qt::LeftButton))
        dragAt(event->pos());
}

void ParameterRulerWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !mPressing)
        return;
    mPressing = false;
    if (mDelegate)
        mDelegate->setActive(false);
    endCursorDrag();
}

void ParameterRulerWidget::paintCursorMarker(QPainter& painter, double x) const
{
    if (x > width() + CursorImageWidth)
        return;
    painter.setPen(styleColor(QStringLiteral("EventEditor.MultiTrack.Cursor")));
    if (!mDelegate) {
        painter.drawLine(QPointF(x + 0.5, 0), QPointF(x + 0.5, height()));
        return;
    }
    painter.drawLine(QPointF(x + 0.5, CursorImageHeight), QPointF(x + 0.5, height()));
    painter.drawPixmap(int(x) - CursorImageWidth / 2, 0, cursorImage());
}

void ParameterRulerWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    const Ruler* scale = mParameter ? mParameter->ruler() : nullptr;
    if (!scale)
        return;
    const bool tinted = !mWatcher->equivalentObjects().isEmpty();
    if (mDelegate) {
        QLinearGradient background(0, 0, 0, height());
        background.setColorAt(0, selectionTint(styleColor(QStringLiteral("EventEditor.ParameterBar.Background.StartColor")), tinted));
        background.setColorAt(1, selectionTint(styleColor(QStringLiteral("EventEditor.ParameterBar.Background.StopColor")), tinted));
        painter.fillRect(rect(), background);
        painter.save();
        painter.translate(-mLeftPixel, 0);
        const QRectF band(mLeftPixel, 0, width(), height());
        const int h = painter.fontMetrics().height() + 2;
        painter.setPen(QColor(0, 0, 0, 48));
        scale->drawGrid(&painter, QRectF(band.left(), band.top() + 2, band.width(), h), 50);
        scale->drawGrid(&painter, QRectF(band.left(), band.top() + h + 3, band.width(), band.height() - h - 3), 10);
        painter.setPen(Qt::black);
        scale->drawLabels(&painter, QRectF(band.left(), band.top() + h, band.width(), band.height() - h));
        painter.restore();
    }
    const auto pixel = [&](double value) { return std::floor(scale->pixelOf(value)) - mLeftPixel; };
    paintCursorMarker(painter, pixel(mParameter->cursorPosition()));
    Event* shown = mParameter->event();
    if (shown && shown->isPlaying())
        paintCursorMarker(painter, std::round(scale->pixelOf(mParameter->playheadPosition())) - mLeftPixel);
    if (EditorContext* context = editorContext(); context && context->snappedObject()) {
        const double x = pixel(context->snappedPosition());
        if (x <= width() + 6) {
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(QPen(styleColor(QStringLiteral("ControlStrip.Selection")), 2));
            if (mDelegate)
                painter.drawEllipse(QPointF(x, height() - 3), 3, 3);
            else
                painter.drawLine(QPointF(x, 0), QPointF(x, height()));
        }
    }
}

TimelineRulerWidget::TimelineRulerWidget(Parameter* timeline, TrackItemAutoScrollDelegate* delegate, QWidget* parent)
    : ParameterRulerWidget(timeline, delegate, parent)
{
}

void TimelineRulerWidget::beginCursorDrag()
{
    Event* shown = parameter() ? parameter()->event() : nullptr;
    RuntimeEvent* twin = shown ? shown->runtimeEvent() : nullptr;
    if (twin && !mPaused) {
        twin->beginPauseAction();
        mPaused = true;
    }
}

void TimelineRulerWidget::endCursorDrag()
{
    Event* shown = parameter() ? parameter()->event() : nullptr;
    RuntimeEvent* twin = shown ? shown->runtimeEvent() : nullptr;
    if (twin && mPaused)
        twin->endPauseAction();
    mPaused = false;
}
