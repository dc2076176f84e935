#include "Workspace/PaneFocusNavigator.h"

#include "AppStyleProperties.h"
#include "Workspace/WorkspaceWindow.h"
#include "Workspace/WorkspaceWindowArea.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QGraphicsView>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QTabBar>

#include <algorithm>

namespace {

// The frame's line: the strips' selection colour, so that it reads as "this one" as a selection does.
constexpr int FrameWidth = 2;

class PaneFrame : public QWidget
{
public:
    explicit PaneFrame(QWidget* parent)
        : QWidget(parent)
        , mColor(appStyleStringOr(QStringLiteral("ControlStrip.Selection"), QStringLiteral("#e5e543")))
    {
        setObjectName(QStringLiteral("paneFocusFrame"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(QPen(mColor, FrameWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(FrameWidth / 2.0, FrameWidth / 2.0, -FrameWidth / 2.0, -FrameWidth / 2.0));
    }

private:
    QColor mColor;
};

bool takesTabFocus(const QWidget* widget)
{
    return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus);
}

// The widgets of the pane that Tab stops at, in the order of the window's focus chain. A widget
// that hands its focus to a proxy counts as its proxy.
QList<QWidget*> tabStops(QWidget* pane)
{
    QList<QWidget*> stops;
    QWidget* widget = pane;
    for (int steps = 0; steps < 10000; ++steps) {
        widget = widget->nextInFocusChain();
        if (!widget || widget == pane)
            break;
        if (widget->focusProxy() || !pane->isAncestorOf(widget) || !takesTabFocus(widget))
            continue;
        stops.append(widget);
    }
    return stops;
}

// Where the focus goes in a pane that has not had it yet: its list or graphics view (what keys act
// on), else its first field: the first widget of the focus chain in it that is no tab bar, button or
// plain scroll area (which only hold or fold what a designer works on); else the pane itself.
QWidget* firstFocusTarget(QWidget* pane)
{
    const QList<QWidget*> candidates = tabStops(pane);
    for (QWidget* candidate : candidates) {
        if (qobject_cast<QAbstractItemView*>(candidate) || qobject_cast<QGraphicsView*>(candidate))
            return candidate;
    }
    for (QWidget* candidate : candidates) {
        if (!qobject_cast<QTabBar*>(candidate) && !qobject_cast<QScrollArea*>(candidate)
            && !qobject_cast<QAbstractButton*>(candidate))
            return candidate;
    }
    if (!candidates.isEmpty())
        return candidates.first();
    return pane;
}

} // namespace

PaneFocusNavigator::PaneFocusNavigator(WorkspaceWindow* window)
    : QObject(window)
    , mWindow(window)
    , mFrame(new PaneFrame(window))
{
    auto* next = new QShortcut(QKeySequence(Qt::Key_F6), window);
    next->setContext(Qt::WindowShortcut);
    connect(next, &QShortcut::activated, this, [this] { step(1); });
    auto* previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6), window);
    previous->setContext(Qt::WindowShortcut);
    connect(previous, &QShortcut::activated, this, [this] { step(-1); });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { followFocus(now); });
    qApp->installEventFilter(this);
}

QList<QWidget*> PaneFocusNavigator::panes() const
{
    QList<QWidget*> found = regions();
    // An empty side pane (the Properties pane without an event) has nothing to take the focus.
    found.erase(std::remove_if(found.begin(), found.end(), [](QWidget* region) {
        if (region->focusPolicy() != Qt::NoFocus)
            return false;
        const QList<QWidget*> inside = region->findChildren<QWidget*>();
        return std::none_of(inside.cbegin(), inside.cend(), [](const QWidget* each) { return takesTabFocus(each); });
    }), found.end());
    return found;
}

QList<QWidget*> PaneFocusNavigator::regions() const
{
    QList<QWidget*> found;
    for (const WorkspaceWindowArea* area : mWindow->findChildren<WorkspaceWindowArea*>()) {
        auto* region = qobject_cast<QWidget*>(area->parent());
        if (region && region->window() == mWindow && region->isVisible() && region->isEnabled()
            && !region->size().isEmpty() && !found.contains(region))
            found.append(region);
    }
    // A region inside another (a browser's tabs in a pane that holds more) moves with it.
    const QList<QWidget*> all = found;
    found.erase(std::remove_if(found.begin(), found.end(), [&all](const QWidget* region) {
        return std::any_of(all.cbegin(), all.cend(), [region](const QWidget* other) { return other != region && other->isAncestorOf(region); });
    }), found.end());
    // On screen, column by column from the left, each from the top.
    const auto place = [this](const QWidget* region) { return region->mapTo(mWindow, QPoint(0, 0)); };
    std::stable_sort(found.begin(), found.end(), [&](const QWidget* a, const QWidget* b) {
        const QPoint pa = place(a);
        const QPoint pb = place(b);
        return pa.x() != pb.x() ? pa.x() < pb.x() : pa.y() < pb.y();
    });
    return found;
}

QWidget* PaneFocusNavigator::currentPane() const
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != mWindow)
        return nullptr;
    // The innermost pane that holds it.
    QWidget* holder = nullptr;
    for (QWidget* pane : regions()) {
        if ((pane == focus || pane->isAncestorOf(focus)) && (!holder || holder->isAncestorOf(pane)))
            holder = pane;
    }
    return holder;
}

void PaneFocusNavigator::step(int direction)
{
    const QList<QWidget*> all = panes();
    if (all.isEmpty())
        return;
    const int at = all.indexOf(currentPane());
    const int count = all.size();
    int index = at < 0 ? (direction > 0 ? 0 : count - 1) : ((at + direction) % count + count) % count;
    QWidget* pane = nullptr;
    QWidget* target = nullptr;
    // A pane with nothing in it that takes the focus now (an empty side pane) is passed over.
    for (int tried = 0; tried < count && !target; ++tried, index = ((index + direction) % count + count) % count) {
        pane = all.at(index);
        target = mLastFocus.value(pane);
        if (!target || !target->isVisible() || !(target == pane || pane->isAncestorOf(target)))
            target = firstFocusTarget(pane);
        if (target == pane && pane->focusPolicy() == Qt::NoFocus)
            target = nullptr;
    }
    if (!target)
        return;
    mFramed = pane;
    placeFrame();
    mFrame->show();
    mFrame->raise();
    target->setFocus(direction > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

bool PaneFocusNavigator::focusNextPrevious(bool next)
{
    QWidget* pane = currentPane();
    if (!pane) {
        // Outside every pane (or no focus yet): into the first or last pane.
        if (panes().isEmpty())
            return false;
        step(next ? 1 : -1);
        return true;
    }
    const QList<QWidget*> stops = tabStops(pane);
    QWidget* focus = QApplication::focusWidget();
    // The stop that holds the focus: the focus widget or the compound widget it lies in.
    int at = -1;
    for (int i = 0; i < stops.size(); ++i) {
        if (stops.at(i) == focus || stops.at(i)->isAncestorOf(focus))
            at = i;
    }
    const int to = at < 0 ? (next ? 0 : int(stops.size()) - 1) : at + (next ? 1 : -1);
    if (to < 0 || to >= stops.size()) {
        step(next ? 1 : -1);
        return true;
    }
    stops.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

QWidget* PaneFocusNavigator::frame() const
{
    return mFrame;
}

void PaneFocusNavigator::followFocus(QWidget* now)
{
    if (!now || now->window() != mWindow)
        return;
    QWidget* pane = currentPane();
    if (!pane)
        return;
    // A tab bar only passes the focus on (Down goes into its page): coming back, the pane's
    // tree or view takes it, not the bar the window's first focus may have fallen on.
    if (!qobject_cast<QTabBar*>(now))
        mLastFocus.insert(pane, now);
    if (mFrame->isVisible() && pane != mFramed) {
        mFramed = pane;
        placeFrame();
    }
}

void PaneFocusNavigator::placeFrame()
{
    if (!mFramed || !mFramed->isVisible()) {
        mFrame->hide();
        return;
    }
    mFrame->setGeometry(QRect(mFramed->mapTo(mWindow, QPoint(0, 0)), mFramed->size()));
    mFrame->raise();
}

bool PaneFocusNavigator::eventFilter(QObject* watched, QEvent* event)
{
    if (!mFrame->isVisible())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // The mouse leads again: no frame until the keyboard moves between panes.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == mWindow)
            mFrame->hide();
        break;
    }
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Hide:
    case QEvent::Show:
        if (watched == mFramed || watched == mWindow)
            placeFrame();
        break;
    default:
        break;
    }
    return false;
}
