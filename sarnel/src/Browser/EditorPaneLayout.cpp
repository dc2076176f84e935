/*
 * Arranges an editor window as a splitter with a browser pane on the left and, on the right, a
 * grid holding the editor, properties, bird's-eye, deck tab and deck cells. Drag handles and
 * toggle commands merely show or hide the properties and deck containers. EditorPaneLayout filters
 * the Show and Hide events of those two and adapts the spans and margins around them, so both
 * routes give the same result. The browser is toggled differently, by setting its splitter size to
 * zero and back.
 */
#include "EditorPaneLayout.h"

#include "AppStyleProperties.h"
#include "Workspace/WorkspaceWindowArea.h"
#include "WorkspaceWindowEvent.h"
#include "WorkspaceWindowEventMap.h"

#include <QAction>
#include <QEvent>
#include <QMouseEvent>
#include <QSplitter>

namespace {

QWidget* gridWidget(QWidget* parent, const QMargins& margins = QMargins())
{
    auto* widget = new QWidget(parent);
    auto* grid = new QGridLayout(widget);
    grid->setContentsMargins(margins);
    grid->setSpacing(0);
    return widget;
}

// The cast is unchecked: pass only widgets made by gridWidget. mBottomStrip, for one, has no
// layout.
QGridLayout* gridOf(QWidget* widget)
{
    return static_cast<QGridLayout*>(widget->layout());
}

QAction* checkableAction(QAction* action, bool checked)
{
    action->setCheckable(true);
    action->setEnabled(true);
    action->setChecked(checked);
    return action;
}

} // namespace

PaneCollapseHandle::PaneCollapseHandle(Qt::Alignment side, bool showOnly, QWidget* parent)
    : QWidget(parent)
    , mSide(side)
    , mShowOnly(showOnly)
{
    if (horizontal())
        setFixedWidth(4);
    else
        setFixedHeight(4);
    updateCursor();
}

// The filter moves from the old target to the new one, so the cursor follows visibility changes
// made elsewhere, such as by ToggleVisibleCommand.
void PaneCollapseHandle::setTarget(QWidget* target)
{
    if (mTarget)
        mTarget->removeEventFilter(this);
    mTarget = target;
    if (target)
        target->installEventFilter(this);
    updateCursor();
}

bool PaneCollapseHandle::eventFilter(QObject* watched, QEvent* event)
{
    // mGuard is set while this handle itself changes the target, which keeps the cursor steady
    // during a drag; the release refreshes it.
    if (watched == mTarget && !mGuard && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        updateCursor();
    return QWidget::eventFilter(watched, event);
}

void PaneCollapseHandle::updateCursor()
{
    // The arrow marks a handle that a press would not activate: one without a target, or a
    // show-only one whose target is already showing. isVisibleTo asks about the target's own
    // state, so it also works before the window is shown.
    if (!mTarget || (mShowOnly && mTarget->isVisibleTo(mTarget->parentWidget())))
        setCursor(Qt::ArrowCursor);
    else
        setCursor(horizontal() ? Qt::SplitHCursor : Qt::SplitVCursor);
}

void PaneCollapseHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !mTarget)
        return;
    if (mShowOnly && mTarget->isVisibleTo(mTarget->parentWidget()))
        return;
    mDragging = true;
    // Global coordinates are used because showing or hiding the target can move the handle under
    // the mouse.
    mPressCoordinate = horizontal() ? event->globalPos().x() : event->globalPos().y();
}

void PaneCollapseHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!mDragging || !mTarget)
        return;
    const int at = horizontal() ? event->globalPos().x() : event->globalPos().y();
    // Movement is measured from the press point with a dead zone of 2 pixels. For a right-hand
    // handle pressed at x = 500, 503 hides the target, 497 shows it and 498 to 502 change nothing.
    // The press point stays fixed, so one drag can go both ways.
    const bool towardsSide = (mSide & (Qt::AlignRight | Qt::AlignBottom)) ? at > mPressCoordinate + 2
                                                                            : at < mPressCoordinate - 2;
    const bool awayFromSide = (mSide & (Qt::AlignRight | Qt::AlignBottom)) ? at < mPressCoordinate - 2
                                                                             : at > mPressCoordinate + 2;
    if (towardsSide)
        setTargetVisible(false);
    else if (awayFromSide)
        setTargetVisible(true);
}

void PaneCollapseHandle::setTargetVisible(bool visible)
{
    // Mouse moves keep arriving past the threshold; this lets only a real change through. The
    // caller has checked that mTarget is set.
    if (mTarget->isVisibleTo(mTarget->parentWidget()) == visible)
        return;
    mGuard = true;
    mTarget->setVisible(visible);
    mGuard = false;
}

void PaneCollapseHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    mDragging = false;
    updateCursor();
}

ToggleSplitterIndexCommand::ToggleSplitterIndexCommand(const QString& text, QSplitter* splitter, int index,
                                                       QObject* parent)
    : Command(nullptr, parent)
    , mText(text)
    , mSplitter(splitter)
    , mIndex(index)
{
    if (splitter)
        connect(splitter, &QSplitter::splitterMoved, this, &ToggleSplitterIndexCommand::updateLastVisibleSize);
    updateLastVisibleSize();
}

// Remembers the last size that was not zero, so a pane dragged shut can reopen at its earlier
// size. An index outside the splitter reads as 0 and is ignored too.
void ToggleSplitterIndexCommand::updateLastVisibleSize()
{
    if (!mSplitter)
        return;
    const int size = mSplitter->sizes().value(mIndex);
    if (size != 0)
        mLastVisibleSize = size;
}

QAction* ToggleSplitterIndexCommand::createAction(QObject* parent)
{
    return checkableAction(Command::createAction(parent), mSplitter && mSplitter->sizes().value(mIndex) != 0);
}

void ToggleSplitterIndexCommand::doExecute()
{
    // sizes[mIndex] below needs an existing entry, so an index past the last pane does nothing.
    if (!mSplitter || mIndex >= mSplitter->count())
        return;
    QList<int> sizes = mSplitter->sizes();
    // A pane 180 wide goes to 0, and the next run asks for 180 again. The splitter fits the
    // requested sizes into its actual width, so the other entries can stay as they are.
    sizes[mIndex] = sizes.at(mIndex) != 0 ? 0 : mLastVisibleSize;
    mSplitter->setSizes(sizes);
}

ToggleVisibleCommand::ToggleVisibleCommand(const QString& text, QWidget* widget, QObject* parent)
    : Command(nullptr, parent)
    , mText(text)
    , mWidget(widget)
{
}

QAction* ToggleVisibleCommand::createAction(QObject* parent)
{
    return checkableAction(Command::createAction(parent), mWidget && mWidget->isVisibleTo(mWidget->parentWidget()));
}

void ToggleVisibleCommand::doExecute()
{
    if (mWidget)
        mWidget->setVisible(!mWidget->isVisibleTo(mWidget->parentWidget()));
}

// Members are initialised in the order the class declares them, so mSplitter must be declared
// before the panes, and mEditorArea and mBirdsEye before the widgets that take them as parents.
EditorPaneLayout::EditorPaneLayout(QWidget* content)
    : QGridLayout(content)
    , mSplitter(new QSplitter(content))
    , mBrowserPane(gridWidget(mSplitter))
    , mEditorArea(gridWidget(mSplitter))
    , mProperties(gridWidget(mEditorArea, QMargins(0, 30, 0, 0)))
    , mBirdsEye(gridWidget(mEditorArea))
    , mDeckTabCell(gridWidget(mEditorArea))
    , mDeck(gridWidget(mEditorArea))
    , mBottomStrip(new QWidget(mEditorArea))
    , mHandles { new PaneCollapseHandle(Qt::AlignRight, false, mEditorArea),
                 new PaneCollapseHandle(Qt::AlignRight, true, mEditorArea),
                 new PaneCollapseHandle(Qt::AlignBottom, false, mBirdsEye),
                 new PaneCollapseHandle(Qt::AlignBottom, false, mBirdsEye) }
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
    addItem(new QSpacerItem(0, 0), 0, 0);
    addItem(new QSpacerItem(0, 4, QSizePolicy::Fixed, QSizePolicy::Fixed), 0, 1);
    addWidget(mSplitter, 1, 1);

    mSplitter->setStyleSheet(appStyleString(QStringLiteral("Splitter.StyleSheet")));
    mSplitter->addWidget(mBrowserPane);
    mSplitter->addWidget(mEditorArea);
    mSplitter->setCollapsible(0, true);
    mSplitter->setCollapsible(1, false);
    // Only the editor area gets a stretch factor, so extra window width goes to it while the
    // browser keeps its own.
    mSplitter->setStretchFactor(1, 2147483647);
    mSplitter->setSizes({ 300, 1 });

    // These two spacers leave 4 pixels to the left of and below cell (0, 1), where
    // setBrowserWidget puts its widget.
    gridOf(mBrowserPane)->addItem(new QSpacerItem(4, 0, QSizePolicy::Fixed, QSizePolicy::Fixed), 0, 0);
    gridOf(mBrowserPane)->addItem(new QSpacerItem(0, 4, QSizePolicy::Fixed, QSizePolicy::Fixed), 1, 1);

    QGridLayout* area = gridOf(mEditorArea);
    area->addWidget(mHandles[0], 0, 1);
    area->addWidget(mProperties, 0, 2);
    // This handle has column 3 to itself, outside the editor's widest span, so it stays reachable
    // for bringing hidden properties back.
    area->addWidget(mHandles[1], 0, 3);
    area->addWidget(mBirdsEye, 1, 0);
    area->addWidget(mDeckTabCell, 1, 1, 1, 2, Qt::AlignBottom);
    area->addWidget(mDeck, 2, 0, 1, 3);
    area->addWidget(mBottomStrip, 3, 0, 1, 3);
    // The deck grows no taller than its size hint, leaving spare height to the rows above.
    mDeck->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    mBottomStrip->setFixedHeight(4);

    gridOf(mBirdsEye)->addWidget(mHandles[2], 0, 0);
    gridOf(mBirdsEye)->addWidget(mHandles[3], 2, 0);
    gridOf(mDeckTabCell)->addItem(new QSpacerItem(4, 0, QSizePolicy::Fixed, QSizePolicy::Fixed), 0, 0);

    mHandles[0]->setTarget(mProperties);
    mHandles[1]->setTarget(mProperties);
    mHandles[2]->setTarget(mDeck);
    mHandles[3]->setTarget(mDeck);
    mProperties->installEventFilter(this);
    mDeck->installEventFilter(this);

    const int anyArea = WorkspaceWindowArea::AnyArea;
    // The command reads the splitter's sizes when constructed, so the panes and their sizes must
    // be set up first.
    WorkspaceWindowEventMap::addMapping(content,
                                        WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::ToggleBrowser), anyArea,
                                        new ToggleSplitterIndexCommand(QGridLayout::tr("Browser"), mSplitter, 0));
    WorkspaceWindowEventMap::addMapping(
        content, WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::ToggleProperties), anyArea,
        new ToggleVisibleCommand(QGridLayout::tr("Properties"), mProperties));
    WorkspaceWindowEventMap::addMapping(content, WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::ToggleDeck),
                                        anyArea, new ToggleVisibleCommand(QGridLayout::tr("Deck"), mDeck));
}

void EditorPaneLayout::setBrowserWidget(QWidget* widget)
{
    mPlaced.append(widget);
    gridOf(mBrowserPane)->addWidget(widget, 0, 1);
}

void EditorPaneLayout::setEditorWidget(QWidget* widget)
{
    mPlaced.append(widget);
    mEditor = widget;
    // propertiesShown runs only when visibility changes, so a state that was set earlier has to be
    // read here.
    const bool spans = !mProperties->isVisibleTo(mEditorArea);
    gridOf(mEditorArea)->addWidget(widget, 0, 0, 1, spans ? 3 : 1);
}

void EditorPaneLayout::setOverviewWidget(QWidget* widget)
{
    mPlaced.append(widget);
    gridOf(mProperties)->addWidget(widget, 0, 1);
}

void EditorPaneLayout::setBirdsEyeWidget(QWidget* widget)
{
    mPlaced.append(widget);
    gridOf(mBirdsEye)->addWidget(widget, 1, 0);
}

void EditorPaneLayout::setDeckTabWidget(QWidget* widget)
{
    mPlaced.append(widget);
    gridOf(mDeckTabCell)->addWidget(widget, 0, 1);
}

void EditorPaneLayout::setDeckWidget(QWidget* widget)
{
    mPlaced.append(widget);
    gridOf(mDeck)->addWidget(widget, 0, 0);
}

QList<QWidget*> EditorPaneLayout::placedWidgets() const
{
    QList<QWidget*> widgets;
    // The entries are guarded pointers, so widgets destroyed since they were placed are skipped.
    for (const QPointer<QWidget>& widget : mPlaced) {
        if (widget)
            widgets.append(widget);
    }
    return widgets;
}

void EditorPaneLayout::collapseBrowser()
{
    // The toggle command ignores zero sizes, so it still holds the earlier width for reopening the
    // browser.
    QList<int> sizes = mSplitter->sizes();
    sizes[0] = 0;
    mSplitter->setSizes(sizes);
}

bool EditorPaneLayout::eventFilter(QObject* watched, QEvent* event)
{
    const bool shown = event->type() == QEvent::Show;
    if (shown || event->type() == QEvent::Hide) {
        if (watched == mProperties)
            propertiesShown(shown);
        else if (watched == mDeck)
            deckShown(shown);
    }
    return QGridLayout::eventFilter(watched, event);
}

void EditorPaneLayout::propertiesShown(bool shown)
{
    // Adding a widget the grid already holds moves it to the new span. Without properties the
    // editor covers columns 0 to 2; before setEditorWidget there is nothing to move.
    if (mEditor)
        gridOf(mEditorArea)->addWidget(mEditor, 0, 0, 1, shown ? 1 : 3);
}

void EditorPaneLayout::deckShown(bool shown)
{
    mDeckTabCell->setVisible(shown);
    mBottomStrip->setFixedHeight(shown ? 4 : 0);
    if (!mPropertiesSpan)
        return;
    // With the deck hidden, the deck tab cell is hidden too and properties extend down into its
    // row. Their bottom margin of 4 then stands in for the strip, whose height has dropped to 0.
    gridOf(mEditorArea)->addWidget(mProperties, 0, 2, shown ? 1 : 2, 1);
    QMargins margins = gridOf(mProperties)->contentsMargins();
    margins.setBottom(shown ? 0 : 4);
    gridOf(mProperties)->setContentsMargins(margins);
}
