/*
 * Draws a title bar in one of two looks chosen at construction, and in style 1 passes the toggling
 * of its button on as expanded(). It folds nothing itself; whoever listens to the signal does.
 */
#include "Panels/EventPropertiesHeader.h"

#include "Framework/PaintedIcon.h"
#include "Framework/SimpleButton.h"

#include <QPainter>

EventPropertiesHeader::EventPropertiesHeader(const QString& title, int style, QWidget* parent)
    : QWidget(parent)
    , mTitle(title)
    , mStyle(style)
{
    setFixedHeight(style == 0 ? 57 : 22);
    // Other styles end here, so revealButton() stays null for them.
    if (style != 1)
        return;
    mRevealButton = new SimpleButton(styleIcon(QStringLiteral("EventEditor.MultiTrack.LogicTracks.RevealButton")), this);
    mRevealButton->setCheckable(true);
    // Checked stands for unfolded. It is set before the connection, so the starting state is not
    // announced.
    mRevealButton->setChecked(true);
    // Folded by the mouse; it shows no focus, so it takes none and Tab passes it by.
    mRevealButton->setFocusPolicy(Qt::NoFocus);
    mRevealButton->move(4, 7);
    mRevealButton->resize(mRevealButton->sizeHint());
    connect(mRevealButton, &QAbstractButton::toggled, this, &EventPropertiesHeader::expanded);
}

void EventPropertiesHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QFont font;
    font.setPixelSize(mStyle == 0 ? 12 : 10);
    painter.setFont(font);
    painter.fillRect(rect(), mStyle == 0 ? QColor(Qt::black) : QColor(26, 26, 26));
    painter.setPen(mStyle == 0 ? QColor(Qt::white) : QColor(175, 175, 175));
    const Qt::Alignment alignment = mStyle == 0 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter;
    // Equal insets keep a centred title in the middle; in style 1 the left one moves the text away
    // from the button's edge at x = 4.
    painter.drawText(rect().adjusted(18, 0, -18, 0), int(alignment), mTitle);
}
