/*
 * Builds the row of indicators at the right of the status bar and paints the temporary message
 * itself in the room left of them. The constructor places a narrow spacer ahead of the indicators,
 * and paintEvent takes its position as the message's right limit. The event handler trims the
 * layout that QStatusBar makes, which paintEvent then measures.
 */
#include "Workspace/WorkspaceStatusBar.h"

#include "AppStyleProperties.h"
#include "LoadingProgressIndicator.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectDataSetRegistry.h"
#include "SoundSystem.h"
#include "Workspace.h"
#include "Workspace/BusyIndication.h"
#include "Workspace/LiveUpdateIndicator.h"
#include "Workspace/PlatformsSelectorComboBox.h"
#include "Workspace/ValidationIndicator.h"
#include "Workspace/WorkspaceWindow.h"

#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <QStyleOption>

WorkspaceStatusBar::WorkspaceStatusBar(WorkspaceWindow* window)
    : QStatusBar(window)
    , mSpacer(new QWidget(this))
{
    // Without a grip QStatusBar's layout is a spacer on top and the row of widgets under it, the
    // two items that event() adjusts by index.
    setSizeGripEnabled(false);
    setMinimumWidth(100);
    Workspace* project = window ? window->workspace() : nullptr;
    ManagedObjectDataSet* dataSet = project ? project->dataSet() : nullptr;
    // Must stay the first permanent widget: its left edge marks where the indicators begin.
    mSpacer->setFixedWidth(2);
    addPermanentWidget(mSpacer);
    mValidation = new ValidationIndicator(dataSet, this);
    addPermanentWidget(mValidation);
    mLiveUpdate = new LiveUpdateIndicator(soundSystemForObject(project), this);
    addPermanentWidget(mLiveUpdate);
    mPlatforms = new PlatformsSelectorComboBox(project, this);
    addPermanentWidget(mPlatforms);
    mLoading = new LoadingProgressIndicator(this);
    // Without a window, project or registry the indicator is still made, but no load drives it.
    if (ManagedObjectDataSetRegistry* registry = dataSet ? dataSet->registry() : nullptr) {
        connect(registry, &ManagedObjectDataSetRegistry::progressMade, mLoading, &LoadingProgressIndicator::updateProgress);
        connect(registry, &ManagedObjectDataSetRegistry::lazyLoadInProgress, mLoading,
            &LoadingProgressIndicator::lazyLoadInProgress);
        // A long load says so with a busy cursor and a message in every window.
        BusyIndication::followLoadsOf(registry);
    }
    // So does a save that waits for another process's.
    BusyIndication::followSaveLockWaits();
    addPermanentWidget(mLoading);
    setStyleSheet(appStyleString(QStringLiteral("StatusBar.StyleSheet")));
}

bool WorkspaceStatusBar::event(QEvent* event)
{
    // The base class goes first because it may rebuild its layout while handling this request,
    // which would lose the margins set below.
    const bool result = QStatusBar::event(event);
    if (event->type() == QEvent::LayoutRequest && layout()) {
        layout()->setContentsMargins(6, 0, 4, 0);
        if (QLayoutItem* first = layout()->itemAt(0)) {
            if (QSpacerItem* spacer = first->spacerItem())
                spacer->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
        }
        if (QLayoutItem* second = layout()->itemAt(1)) {
            if (QLayout* inner = second->layout())
                inner->setContentsMargins(0, 0, 0, 0);
        }
    }
    return result;
}

// Replaces the base painting altogether, so the panel and the message are both drawn here.
void WorkspaceStatusBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelStatusBar, &option, &painter, this);
    const QString message = currentMessage();
    if (message.isEmpty() || !layout())
        return;
    QRect area = layout()->contentsRect();
    // With the area starting at x 6 and the spacer at 400, the text runs from 10 to 390, 381
    // pixels wide, and a longer message is elided to that.
    area.setRight(mSpacer->mapTo(this, QPoint(0, 0)).x());
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect textRect = area.adjusted(4, 0, -10, 0);
    const QString elided = painter.fontMetrics().elidedText(message, Qt::ElideRight, textRect.width());
    QRect box = area.adjusted(0, 3, 0, -3);
    // The box fits the elided text, not the area: 4 pixels of padding on the left, where the text
    // is inset by 4, and 4 on the right. A text 100 wide gets a box of 108.
    box.setWidth(painter.fontMetrics().boundingRect(elided).width() + 8);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 90));
    painter.drawRoundedRect(box, 4, 4);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, elided);
}
