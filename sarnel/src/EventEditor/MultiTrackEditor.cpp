/*
 * Lays out the multitrack page and keeps three containers in step: the parameter bar, the marker
 * stack and the audio stack hold the same axes under the same index, the timeline at 0 and the
 * event's parameter i at i + 1. setEvent rebuilds them, and afterwards the event's signals insert,
 * remove or move one axis at a time. A tab change switches both stacks, the audio stack then tells
 * the editor context which parameter is in view, and the marquee gets the new views. Presses that
 * reach the editor itself become a marquee, a cleared selection or a click on the ruler.
 */
#include "EventEditor/MultiTrackEditor.h"

#include "AppStyleProperties.h"
#include "BulkEditWatcher.h"
#include "Editor/EditorContext.h"
#include "EventEditor/AudioTrackGraphicsView.h"
#include "EventEditor/MarkerTrackGraphicsView.h"
#include "EventEditor/ParameterBar.h"
#include "EventEditor/ParameterRulerWidget.h"
#include "EventEditor/TrackHeadsGraphicsView.h"
#include "Framework/PaintedIcon.h"
#include "Framework/SelectionTint.h"
#include "Framework/SimpleButton.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/Event.h"
#include "Model/MarkerTrack.h"
#include "Model/Parameter.h"
#include "Model/Timeline.h"
#include "UndoMacroScope.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>

#include <cmath>
#include <limits>

namespace {

// Pixels per marker track. The resize handle divides by it to turn a drag into rows and
// updateMarkerTrackViewHeight multiplies by it, so both must use the same value.
constexpr int MarkerTrackRowHeight = 30;

// Falls back whenever the style string is not a plain integer: "11" gives 11, while an empty
// string or "11px" gives the fallback.
int styleInt(const char* key, int fallback)
{
    bool ok = false;
    const int value = appStyleString(QString::fromLatin1(key)).toInt(&ok);
    return ok ? value : fallback;
}

// Keeps the two track areas equally wide: when exactly one of the two views shows a vertical
// scroll bar, the other view's column gets a black filler of the same width.
class ScrollBarSpacerFilter : public QObject
{
public:
    // own is the filler in the same row as the watched scroll bar, other the filler in the
    // opposite row. The filter is a child of own because installEventFilter takes no ownership.
    ScrollBarSpacerFilter(QWidget* own, QWidget* other)
        : QObject(own)
        , mOwn(own)
        , mOther(other)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        Q_UNUSED(watched);
        // A visible own filler means the other row already has its bar; now both have one and no
        // filler is needed. Otherwise this is the only bar, and the other row needs the filler.
        if (event->type() == QEvent::Show) {
            if (mOwn->isVisible())
                mOwn->hide();
            else
                mOther->show();
        } else if (event->type() == QEvent::Hide) {
            // The mirror case: if the other filler stood in for this bar, neither row has a bar
            // now and it goes. If not, the other row still shows its bar, so this row needs its
            // own filler.
            if (mOther->isVisible())
                mOther->hide();
            else
                mOwn->show();
        }
        // The filter only watches; the scroll bar must still receive its show and hide events.
        return false;
    }

private:
    QWidget* mOwn;
    QWidget* mOther;
};

} // namespace

// --- SolidColorWidget

SolidColorWidget::SolidColorWidget(QWidget* parent)
    : QWidget(parent)
    , color(Qt::black)
{
}

void SolidColorWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter(this).fillRect(rect(), color);
}

// --- MarkerTracksLabel

MarkerTracksLabel::MarkerTracksLabel(QWidget* parent)
    : QWidget(parent)
    , mButton(new SimpleButton(QIcon(), this))
{
    mButton->setIcon(styleIcon(QStringLiteral("EventEditor.MultiTrack.LogicTracks.RevealButton")));
    mButton->setCheckable(true);
    // The check mark follows the event instead of the click: a press calls
    // toggleUiMarkerTracksVisible, and updateTracksVisibilityButton then sets the mark from what
    // the event reports.
    mButton->setSelfToggle(false);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 0, 8);
    row->setSpacing(6);
    row->addWidget(mButton);
    auto* text = new QLabel(QStringLiteral("Logic Tracks"), this);
    // The editor's light text colour: the label stands on the editor's dark background.
    const QString colour = styleColor(QStringLiteral("EventEditor.MultiTrack.AutomationTrack.FontColor")).name();
    text->setStyleSheet(QStringLiteral("QLabel{ font-size : 10px; color: %1; }").arg(colour));
    row->addWidget(text);
}

// Null is allowed and leaves the button unchecked and without a target.
void MarkerTracksLabel::setEvent(Event* event)
{
    if (mEvent) {
        disconnect(mEvent, nullptr, this, nullptr);
        // The button is the sender here, so the disconnect above does not cover it. Without this
        // line a press would go on toggling the previous event as well as the new one.
        disconnect(mButton, nullptr, mEvent, nullptr);
    }
    mEvent.reset(event);
    if (event) {
        connect(mButton, &QAbstractButton::pressed, event, &Event::toggleUiMarkerTracksVisible);
        connect(event, &Event::markerTrackInserted, this, &MarkerTracksLabel::updateTracksVisibilityButton);
        connect(event, &Event::markerTrackRemoved, this, &MarkerTracksLabel::updateTracksVisibilityButton);
        connect(event, &Event::uiMarkerTracksVisibleChanged, this, &MarkerTracksLabel::updateTracksVisibilityButton);
    }
    updateTracksVisibilityButton();
}

void MarkerTracksLabel::updateTracksVisibilityButton()
{
    mButton->setChecked(mEvent && mEvent->uiMarkerTracksVisible());
}

// --- MarkerTracksResizeHandle

MarkerTracksResizeHandle::MarkerTracksResizeHandle(QWidget* parent)
    : SolidColorWidget(parent)
{
    // Without tracking, move events come only while a button is down, and the cursor could not
    // change on a mere hover.
    setMouseTracking(true);
}

// The handle is the lowest five pixel rows: in a widget 100 px high, bottom() is 99 and y from 95
// on counts. There is no upper limit, and nothing counts while the marker tracks are hidden.
bool MarkerTracksResizeHandle::isOverHandle(const QPoint& pos) const
{
    Event* shown = ControlContext::event();
    return shown && shown->uiMarkerTracksVisible() && pos.y() > rect().bottom() - 5;
}

void MarkerTracksResizeHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && isOverHandle(event->pos())) {
        mDragging = true;
        // Leaving the event accepted keeps the press here. The base class ignores it, which would
        // pass it to the editor, where a left press outside the two stacks clears the selection.
        return;
    }
    SolidColorWidget::mousePressEvent(event);
}

void MarkerTracksResizeHandle::mouseMoveEvent(QMouseEvent* mouse)
{
    Event* shown = ControlContext::event();
    if (mDragging && shown) {
        // Counts whole rows from the present bottom edge, with the division rounding toward zero.
        // A pointer 25 px below the bottom gives (25 + 5) / 30 = 1 more row; once the widget has
        // grown by 30 px the same pointer gives 0, so the size settles. Shrinking by a row takes a
        // pointer 35 px above the bottom.
        const int rows = (mouse->pos().y() - rect().bottom() + 5) / MarkerTrackRowHeight + shown->uiMaxMarkerTracksVisible();
        // At least 1 even for an event without marker tracks, because qBound needs an upper bound
        // that is not below the lower one.
        const int limit = std::max(1, int(shown->markerTracks().size()));
        shown->setUiMaxMarkerTracksVisible(qBound(1, rows, limit));
    }
    // The resize cursor stays during a drag, even when the pointer runs ahead of the edge and
    // leaves the strip.
    setCursor(mDragging || isOverHandle(mouse->pos()) ? Qt::SizeVerCursor : Qt::ArrowCursor);
    SolidColorWidget::mouseMoveEvent(mouse);
}

void MarkerTracksResizeHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (mDragging) {
        mDragging = false;
        return;
    }
    SolidColorWidget::mouseReleaseEvent(event);
}

// --- MultiTrackEditor

MultiTrackEditor::MultiTrackEditor(EditorContext* context, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MultiTrackEditor"));
    setContext(context);
    if (context) {
        connect(context, &EditorContext::eventChanged, this, &MultiTrackEditor::setEvent);
        connect(context, &EditorContext::parameterInViewChanged, this, &MultiTrackEditor::setParameter);
    }
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 3, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    grid->setColumnMinimumWidth(0, styleInt("EventEditor.MultiTrack.TrackHead.Width", 175));
    grid->setRowStretch(0, 0);
    grid->setRowStretch(1, 0);
    // The audio row takes all spare height; the rows above it stay at what their contents ask for.
    grid->setRowStretch(2, std::numeric_limits<int>::max());
    const int barWidth = styleInt("EventEditor.MultiTrack.VerticalScrollBar.Width", 11);

    mTopSpacer = new SolidColorWidget(this);
    mTopSpacer->setFixedWidth(barWidth);
    mTopSpacer->hide();
    mMarkerStack = new QStackedWidget(this);
    mLabel = new MarkerTracksLabel(this);
    grid->addWidget(mLabel, 0, 0, Qt::AlignLeft | Qt::AlignBottom);

    mParameterBar = new ParameterBar(this);
    addChild(mParameterBar);
    connect(mParameterBar, &ParameterBar::parameterTabMoved, this, &MultiTrackEditor::moveParameter);
    grid->addWidget(mParameterBar, 0, 1);

    auto* handle = new MarkerTracksResizeHandle(this);
    addChild(handle);
    grid->addWidget(handle, 1, 0);
    auto* markerRow = new QHBoxLayout;
    markerRow->setSpacing(0);
    markerRow->addWidget(mMarkerStack);
    markerRow->addWidget(mTopSpacer);
    grid->addLayout(markerRow, 1, 1);

    mTrackHeads = new TrackHeadsGraphicsView(this);
    addChild(mTrackHeads);
    mTrackHeads->setFixedWidth(styleInt("EventEditor.MultiTrack.TrackHead.Width", 175));
    grid->addWidget(mTrackHeads, 2, 0);

    mBottomSpacer = new SolidColorWidget(this);
    mBottomSpacer->setFixedWidth(barWidth);
    mBottomSpacer->hide();
    mAudioStack = new QStackedWidget(this);
    connect(mAudioStack, &QStackedWidget::currentChanged, this, &MultiTrackEditor::updateEditorContextForParameterChanged);
    // Slots run in the order they were connected: both stacks have switched by the time
    // updateMarqueeViews reads their current widgets. Keep that connection last.
    connect(mParameterBar, &QTabWidget::currentChanged, mAudioStack, &QStackedWidget::setCurrentIndex);
    connect(mParameterBar, &QTabWidget::currentChanged, mMarkerStack, &QStackedWidget::setCurrentIndex);
    connect(mParameterBar, &QTabWidget::currentChanged, this, &MultiTrackEditor::updateMarqueeViews);
    auto* audioRow = new QHBoxLayout;
    audioRow->setSpacing(0);
    audioRow->addWidget(mAudioStack);
    audioRow->addWidget(mBottomSpacer);
    grid->addLayout(audioRow, 2, 1);

    mMarquee = new MarqueeSelectionWidget(this);
    // Raised above its siblings so that the marquee lies over the track views. Views added later
    // are children of the stacks and stay beneath it.
    mMarquee->raise();

    // Must come last: filling the tabs already uses the bar, both stacks, the spacers, the heads,
    // the label and, through currentChanged, the marquee.
    setEvent(context ? context->event() : nullptr);
}

MultiTrackEditor::~MultiTrackEditor()
{
    // The tabs go while the stacks, the marquee and the held event still exist, because removing
    // them sends currentChanged to this editor's slots. The child widgets themselves are deleted
    // later, by the QWidget destructor.
    removeAllTabs();
    if (mEvent)
        disconnect(mEvent, nullptr, this, nullptr);
    mEvent.reset();
    mTrackHeads->setEvent(nullptr);
    mLabel->setEvent(nullptr);
}

AudioTrackGraphicsView* MultiTrackEditor::currentAudioView() const
{
    return qobject_cast<AudioTrackGraphicsView*>(mAudioStack->currentWidget());
}

// Searches the ruler pages and not the event's parameter list, so it also finds the tab of a
// parameter that has already left the event. Returns -1 if there is none.
int MultiTrackEditor::tabOf(Parameter* parameter) const
{
    for (int index = 0; index < mParameterBar->count(); ++index) {
        auto* page = qobject_cast<ParameterRulerWidget*>(mParameterBar->widget(index));
        if (page && page->parameter() == parameter)
            return index;
    }
    return -1;
}

// removeTab and removeWidget only take a widget out of its container, hence each explicit delete.
void MultiTrackEditor::removeAllTabs()
{
    while (mParameterBar->count() > 0) {
        QWidget* page = mParameterBar->widget(0);
        mParameterBar->removeTab(0);
        delete page;
    }
    while (QWidget* view = mMarkerStack->widget(0)) {
        mMarkerStack->removeWidget(view);
        delete view;
    }
    while (QWidget* view = mAudioStack->widget(0)) {
        mAudioStack->removeWidget(view);
        delete view;
    }
}

// Rebuilds everything, even for the event already shown. Null leaves an editor without tabs.
void MultiTrackEditor::setEvent(Event* event)
{
    removeAllTabs();
    if (mEvent)
        disconnect(mEvent, nullptr, this, nullptr);
    mEvent.reset(event);
    if (event) {
        connect(event, &Event::parameterInserted, this, &MultiTrackEditor::insertTabForParameter);
        connect(event, &Event::parameterRemoved, this, &MultiTrackEditor::removeTabForParameter);
        connect(event, &Event::parameterMoved, this, &MultiTrackEditor::moveTabForParameter);
        connect(event, &Event::markerTrackInserted, this, &MultiTrackEditor::updateMarkerTrackViewHeight);
        connect(event, &Event::markerTrackRemoved, this, &MultiTrackEditor::updateMarkerTrackViewHeight);
        connect(event, &Event::uiMarkerTracksVisibleChanged, this, &MultiTrackEditor::updateMarkerTrackViewHeight);
        connect(event, &Event::uiMaxMarkerTracksVisibleChanged, this, &MultiTrackEditor::updateMarkerTrackViewHeight);
        // Index -1 puts the timeline at tab 0, ahead of the parameters.
        insertTabForParameter(-1, event->timeline());
        const QList<Parameter*> parameters = event->parameters();
        for (int index = 0; index < parameters.size(); ++index)
            insertTabForParameter(index, parameters.at(index));
        updateMarkerTrackViewHeight();
    }
    mTrackHeads->setEvent(event);
    mLabel->setEvent(event);
}

// Ignores null and parameters of other events. When the context reports back a parameter that this
// editor has just set, its tab is already current and setCurrentIndex changes nothing, which ends
// the round trip.
void MultiTrackEditor::setParameter(Parameter* parameter)
{
    if (!parameter || !mEvent || parameter->event() != mEvent.get())
        return;
    mParameterBar->setCurrentIndex(tabOf(parameter));
}

// index counts the event's parameters, with -1 for the timeline; the parameter at index 1 gets tab
// 2.
void MultiTrackEditor::insertTabForParameter(int index, Parameter* parameter)
{
    if (!parameter)
        return;
    const int tab = index + 1;
    // removeAllTabs leaves this connection in place, so showing the same event again would connect
    // the signal a second time without the unique flag.
    connect(parameter, &Parameter::nameChanged, this, &MultiTrackEditor::updateTabNameForParameterSender,
        Qt::UniqueConnection);
    auto* markerView = new MarkerTrackGraphicsView(parameter);
    auto* audioView = new AudioTrackGraphicsView(parameter);
    addChild(markerView);
    addChild(audioView);
    // The filler of the view's own row comes first: the top one for the marker view, the bottom
    // one for the audio view. Swapped, the filler would appear beside the bar instead of opposite
    // it.
    markerView->verticalScrollBar()->installEventFilter(new ScrollBarSpacerFilter(mTopSpacer, mBottomSpacer));
    audioView->verticalScrollBar()->installEventFilter(new ScrollBarSpacerFilter(mBottomSpacer, mTopSpacer));
    // Mouse events over a view go to its viewport, so eventFilter has to sit there to see moves
    // and releases.
    markerView->viewport()->installEventFilter(this);
    audioView->viewport()->installEventFilter(this);
    // Both views enter their stacks before the tab is inserted, because inserting a tab can send
    // currentChanged and the stacks must already have a widget at that index.
    mMarkerStack->insertWidget(tab, markerView);
    mAudioStack->insertWidget(tab, audioView);
    connect(markerView, &TrackGraphicsView::sizeChanged, this, &MultiTrackEditor::updateMarqueeConstraint);
    connect(audioView, &TrackGraphicsView::sizeChanged, this, &MultiTrackEditor::updateMarqueeConstraint);

    auto* delegate = new TrackItemAutoScrollDelegate(audioView);
    ParameterRulerWidget* page = qobject_cast<Timeline*>(parameter)
        ? new TimelineRulerWidget(parameter, delegate)
        : new ParameterRulerWidget(parameter, delegate);
    addChild(page);
    page->setFixedHeight(styleInt("EventEditor.ParameterBar.Height", 22));
    mParameterBar->insertTab(tab, page, parameter->name());
    mParameterBar->setTabToolTip(tab, parameter->name());
    connect(page->bulkEditWatcher(), &BulkEditWatcher::equivalentObjectsChanged, mParameterBar,
        [this, page] { mParameterBar->updateTabTextColorForParameter(page->bulkEditWatcher()); });
    // Called once by hand, since the signal reports only later changes.
    mParameterBar->updateTabTextColorForParameter(page->bulkEditWatcher());

    QScrollBar* audioVertical = audioView->verticalScrollBar();
    QScrollBar* headsVertical = mTrackHeads->verticalScrollBar();
    // Every audio view is tied to the one heads scroll bar, so the tabs share their vertical
    // position. The two-way link does not circle, because setValue emits only when the value
    // changes.
    connect(audioVertical, &QScrollBar::valueChanged, headsVertical, &QScrollBar::setValue);
    connect(headsVertical, &QScrollBar::valueChanged, audioVertical, &QScrollBar::setValue);
    QScrollBar* audioHorizontal = audioView->horizontalScrollBar();
    QScrollBar* markerHorizontal = markerView->horizontalScrollBar();
    connect(audioHorizontal, &QScrollBar::valueChanged, page, &ParameterRulerWidget::setLeftValue);
    connect(audioHorizontal, &QScrollBar::valueChanged, markerHorizontal, &QScrollBar::setValue);
    connect(markerHorizontal, &QScrollBar::valueChanged, audioHorizontal, &QScrollBar::setValue);
    // The ranges are mirrored along with the values; a narrower range on one side would clamp a
    // value the other side accepts.
    connect(audioHorizontal, &QScrollBar::rangeChanged, markerHorizontal, &QScrollBar::setRange);
    connect(markerHorizontal, &QScrollBar::rangeChanged, audioHorizontal, &QScrollBar::setRange);
    // The connections carry changes only, so the present position is copied once.
    page->setLeftValue(audioHorizontal->value());
    markerHorizontal->setValue(audioHorizontal->value());
    updateMarkerTrackViewHeight();
}

void MultiTrackEditor::removeTabForParameter(Parameter* parameter)
{
    const int tab = tabOf(parameter);
    if (parameter)
        disconnect(parameter, nullptr, this, nullptr);
    if (tab < 0)
        return;
    // All three widgets are fetched before any is removed. The stacks then shrink ahead of the
    // bar, so the index that removeTab sends with currentChanged already fits them.
    QWidget* audioView = mAudioStack->widget(tab);
    QWidget* markerView = mMarkerStack->widget(tab);
    QWidget* page = mParameterBar->widget(tab);
    mAudioStack->removeWidget(audioView);
    mMarkerStack->removeWidget(markerView);
    mParameterBar->removeTab(tab);
    delete audioView;
    delete markerView;
    delete page;
}

// Serves both directions of a move. When the model moved the parameter, the tab has to follow;
// when the user dragged the tab, moveParameter has set mMoving and the tab is already in place.
void MultiTrackEditor::moveTabForParameter(int from, int to)
{
    const int f = from + 1;
    const int t = to + 1;
    for (QStackedWidget* stack : { mAudioStack, mMarkerStack }) {
        QWidget* view = stack->widget(f);
        if (!view)
            continue;
        // A stack has no move operation, and taking out the current view makes another one
        // current, so it is remembered and chosen again.
        const bool current = stack->currentWidget() == view;
        stack->removeWidget(view);
        stack->insertWidget(t, view);
        if (current)
            stack->setCurrentWidget(view);
    }
    if (!mMoving) {
        // Moving the tab can make the bar report parameterTabMoved; with mMoving set,
        // moveParameter ignores it instead of moving the parameter again.
        mMoving = true;
        mParameterBar->tabBar()->moveTab(f, t);
        mMoving = false;
    }
    mAudioStack->setCurrentIndex(mParameterBar->currentIndex());
    mMarkerStack->setCurrentIndex(mParameterBar->currentIndex());
}

void MultiTrackEditor::moveParameter(int from, int to)
{
    if (mMoving || !mEvent)
        return;
    mMoving = true;
    {
        UndoMacroScope scope(QStringLiteral("Move Parameter"));
        // From tab numbers back to parameter indexes: tab 3 to tab 1 is parameter 2 to parameter
        // 0. The inner braces close the undo macro while mMoving is still set.
        mEvent->moveParameter(from - 1, to - 1);
    }
    mMoving = false;
}

void MultiTrackEditor::updateMarkerTrackViewHeight()
{
    if (!mEvent || !mEvent->uiMarkerTracksVisible()) {
        // Hidden tracks leave a strip 3 px high.
        mMarkerStack->setMaximumHeight(3);
        return;
    }
    // Marker tracks may fill up to three quarters of the editor, but two rows are always allowed.
    // A height of 400 gives 300 / 30 = 10 rows; with 12 tracks and a chosen maximum of 8, 8 rows
    // or 240 px are shown.
    const int fit = std::max(2, int(std::floor(height() * 0.75 / MarkerTrackRowHeight)));
    const int shown = std::min({ int(mEvent->markerTracks().size()), mEvent->uiMaxMarkerTracksVisible(), fit });
    mMarkerStack->setMaximumHeight(std::max(0, shown) * MarkerTrackRowHeight);
}

void MultiTrackEditor::updateTabNameForParameterSender(const QString& name)
{
    // Relies on sender(), so it works only as a slot of a parameter's signal. A parameter without
    // a tab gives -1 and is skipped.
    const int tab = tabOf(qobject_cast<Parameter*>(sender()));
    if (tab < 0)
        return;
    mParameterBar->setTabText(tab, name);
    mParameterBar->setTabToolTip(tab, name);
}

void MultiTrackEditor::updateEditorContextForParameterChanged()
{
    EditorContext* context = editorContext();
    if (!context)
        return;
    AudioTrackGraphicsView* view = currentAudioView();
    context->setParameterInView(view ? view->parameter() : nullptr);
    // Only a visible editor claims the context's view; a hidden one leaves it alone and hands its
    // view over in showEvent.
    if (isVisible())
        context->setGraphicsViewInView(view);
}

void MultiTrackEditor::updateMarqueeConstraint()
{
    // One rectangle in editor coordinates, from the top left of the marker area to the bottom
    // right of the audio area, so a marquee can span both.
    mMarquee->setConstraint(QRect(mMarkerStack->geometry().topLeft(), mAudioStack->geometry().bottomRight()));
}

void MultiTrackEditor::updateMarqueeViews()
{
    QList<QWidget*> views;
    if (QWidget* marker = mMarkerStack->currentWidget())
        views.append(marker);
    if (QWidget* audio = mAudioStack->currentWidget())
        views.append(audio);
    if (views != mMarquee->views())
        mMarquee->setViews(views);
}

bool MultiTrackEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (mMarquee->isActive()
        && (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease)) {
        // Returning true keeps the event from the viewport, and ignoring it lets it climb through
        // the parents to the editor's own mouse handlers, which drive the marquee.
        event->ignore();
        return true;
    }
    // A release over a view goes to its viewport, which keeps it, even when the press passed
    // through the view to the editor.
    if (event->type() == QEvent::MouseButtonRelease && mPressReachedEditor) {
        if (auto* port = qobject_cast<QWidget*>(watched))
            finishPress(mapFromGlobal(port->mapToGlobal(static_cast<QMouseEvent*>(event)->pos())));
    }
    return QWidget::eventFilter(watched, event);
}

void MultiTrackEditor::keyPressEvent(QKeyEvent* event)
{
    // F2 counts only without modifiers and only if a track was renamed; otherwise the heads may
    // use the key to change the track, and what is left goes to the base class.
    if ((event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier
            && mTrackHeads->renameCurrentTrack())
        || mTrackHeads->selectNeighbourTrack(event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MultiTrackEditor::mousePressEvent(QMouseEvent* event)
{
    mPressPosition = event->pos();
    // Set for every button, before the left-button test, so each press that gets here is closed by
    // finishPress.
    mPressReachedEditor = true;
    if (event->button() != Qt::LeftButton)
        return;
    if (!mMarkerStack->geometry().contains(event->pos()) && !mAudioStack->geometry().contains(event->pos())) {
        if (ManagedObjectSelectionModel* model = editorSelectionModel())
            model->clearCurrentAndSelection();
    } else {
        mMarquee->beginMarquee(event->pos());
    }
}

void MultiTrackEditor::mouseMoveEvent(QMouseEvent* event)
{
    mMarquee->updateMarquee(event->pos());
}

void MultiTrackEditor::mouseReleaseEvent(QMouseEvent* event)
{
    finishPress(event->pos());
}

void MultiTrackEditor::finishPress(const QPoint& position)
{
    if (!mPressReachedEditor)
        return;
    // Cleared at once: the same release can arrive through eventFilter and again through
    // mouseReleaseEvent, and only the first may act.
    mPressReachedEditor = false;
    mMarquee->endMarquee();
    auto* page = qobject_cast<ParameterRulerWidget*>(mParameterBar->currentWidget());
    AudioTrackGraphicsView* view = currentAudioView();
    if (!page || !view || !view->widget())
        return;
    // The audio part counts only as far as the scene's widget reaches, so a click in the empty
    // space below the last track does not reach the ruler.
    const QRect trackArea(mAudioStack->pos(), view->widget()->size().toSize());
    const bool inArea = mMarkerStack->geometry().contains(mPressPosition) || trackArea.contains(mPressPosition);
    // Measured as horizontal plus vertical distance: with a drag distance of 10, a release 4 px
    // across and 5 px down is still a click, 6 and 4 is not.
    if (inArea && (mPressPosition - position).manhattanLength() < QApplication::startDragDistance())
        page->dragAt(page->mapFrom(this, position));
}

void MultiTrackEditor::wheelEvent(QWheelEvent* event)
{
    AudioTrackGraphicsView* view = currentAudioView();
    if (!view)
        return;
    const QPoint inView = view->mapFrom(this, event->position().toPoint());
    QPointF scenePoint = view->mapToScene(inView);
    const QRectF bounds = view->sceneRect();
    // The wheel may turn over the heads or the ruler, so a point outside the scene is pulled to
    // its nearest edge before the view handles it.
    scenePoint.setX(qBound(bounds.left(), scenePoint.x(), bounds.right()));
    scenePoint.setY(qBound(bounds.top(), scenePoint.y(), bounds.bottom()));
    view->handleWheel(event, scenePoint);
}

void MultiTrackEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The row limit depends on the editor's height.
    updateMarkerTrackViewHeight();
}

void MultiTrackEditor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (EditorContext* context = editorContext())
        context->setGraphicsViewInView(currentAudioView());
}
