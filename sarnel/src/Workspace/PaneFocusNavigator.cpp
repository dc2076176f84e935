#include "Workspace/PaneFocusNavigator.h"

#include "AppStyleProperties.h"
#include "Workspace/WorkspaceWindow.h"
#include "Workspace/WorkspaceWindowArea.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QGraphicsView>
#include <QPainter>
#include <QShortcut>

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

// Where the focus goes in a pane that has not had it yet: its list or graphics view (what keys act
// on), else the first widget of the focus chain in it, else the pane itself.
QWidget* firstFocusTarget(QWidget* pane)
{
    QList<QWidget*> candidates;
    QWidget* widget = pane;
    for (int steps = 0; steps < 10000; ++steps) {
        widget = widget->nextInFocusChain();
        if (!widget || widget == pane)
            break;
        if (pane->isAncestorOf(widget) && takesTabFocus(widget))
            candidates.append(widget);
    }
    for (QWidget* candidate : qAsConst(candidates)) {
        if (qobject_cast<QAbstractItemView*>(candidate) || qobject_cast<QGraphicsView*>(candidate))
            return candidate;
    }
    for (QWidget* candidate : qAsConst(candidates)) {
        if (qobject_cast<QAbstractScrollArea*>(candidate))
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
    QList<QWidget*> found;
    for (const WorkspaceWindowArea* area : mWindow->findChildren<WorkspaceWindowArea*>()) {
        auto* region = qobject_cast<QWidget*>(area->parent());
        if (region && region->window() == mWindow && region->isVisible() && region->isEnabled()
            && !region->size().isEmpty() && !found.contains(region))
            found.append(region);
    }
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
    for (QWidget* pane : panes()) {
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
    const int index = at < 0 ? (direction > 0 ? 0 : count - 1) : ((at + direction) % count + count) % count;
    QWidget* pane = all.at(index);
    QWidget* target = mLastFocus.value(pane);
    if (!target || !target->isVisible() || !(target == pane || pane->isAncestorOf(target)))
        target = firstFocusTarget(pane);
    mFramed = pane;
    placeFrame();
    mFrame->show();
    mFrame->raise();
    target->setFocus(direction > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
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
