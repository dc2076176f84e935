/*
 * Keeps two strings per label, the full text and the shortened one that is painted and measured.
 * Setting the text or resizing the label shortens the full text again to the current text
 * rectangle, and a layout pass is requested only if the preferred size changes with it. Painting
 * goes through an overridable step that draws horizontally with a text option or vertically as a
 * rotated glyph path. The hyperlink flag turns on the hand cursor, the hover underline and the
 * click signal. The plain widget at the end does no shortening and just repaints its text.
 */
#include "Controls/SimpleLabelGraphicsItem.h"

#include "Framework/TextUtilities.h"

#include <QFontMetricsF>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

SimpleLabelGraphicsItem::SimpleLabelGraphicsItem(QGraphicsItem* parent)
    : QGraphicsWidget(parent)
{
    applyOrientation(Horizontal);
}

SimpleLabelGraphicsItem::SimpleLabelGraphicsItem(const QString& text, QGraphicsItem* parent)
    : SimpleLabelGraphicsItem(parent)
{
    setText(text);
}

SimpleLabelGraphicsItem::SimpleLabelGraphicsItem(const QString& text, int orientation, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
{
    // The orientation goes first because setText compares size hints, and those depend on it.
    applyOrientation(orientation);
    setText(text);
}

void SimpleLabelGraphicsItem::applyOrientation(int orientation)
{
    mOrientation = orientation;
    if (orientation == Vertical)
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    else
        setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
}

// Both offsets are added, so the right and bottom insets must be negative: offsets of (4, 0) and
// (-4, 0) turn a 58 wide label into a 50 wide text rectangle.
QRectF SimpleLabelGraphicsItem::textRect() const
{
    const QRectF bounds = boundingRect();
    return QRectF(bounds.topLeft() + topLeftOffset, bounds.bottomRight() + bottomRightOffset);
}

namespace {

// The text as the label shows it in its present text rectangle: abbreviated, then elided.
QString shortenedText(const SimpleLabelGraphicsItem& label, const QString& text)
{
    QString shown = text;
    const QRectF rect = label.textRect();
    if (label.maximumCharacters > 0)
        shown = abbreviateToLength(shown, label.maximumCharacters);
    else if (label.maximumCharacters == 0)
        shown = abbreviateToWidth(shown, label.labelFont(), static_cast<int>(rect.width()));
    // Eliding runs on the abbreviated text, so it cuts only what abbreviation left too wide;
    // ElideNone returns the text as it is.
    return QFontMetrics(label.labelFont()).elidedText(shown, label.elideMode, static_cast<int>(rect.width()));
}

} // namespace

// The full text is kept even when a shorter one is shown, so that a later resize can start from it
// and bring hidden characters back.
void SimpleLabelGraphicsItem::setText(const QString& text)
{
    mText = text;
    const QString shown = shortenedText(*this, text);
    const bool mayShorten = maximumCharacters >= 0 || elideMode != Qt::ElideNone;
    // Set before the early return, because a different full text can shorten to the same shown
    // text and still needs its own tooltip. The shortened mode goes by whether the settings allow
    // shortening, not by whether this text was cut.
    setToolTip(tooltipMode == AlwaysTooltip || (tooltipMode == TooltipWhenShortened && mayShorten) ? mText : QString());
    if (shown == mShownText)
        return;
    // A value label changes its text at every step of a playhead: its layout is asked for a
    // pass only when its preferred size changes, else the text is only repainted.
    const QSizeF before = sizeHint(Qt::PreferredSize);
    // The old hint has to be taken before this assignment, since sizeHint measures mShownText.
    mShownText = shown;
    if (sizeHint(Qt::PreferredSize) != before)
        updateGeometry();
    update();
}

void SimpleLabelGraphicsItem::setLabelFont(const QFont& font)
{
    mFont = font;
    updateGeometry();
    update();
}

void SimpleLabelGraphicsItem::setColor(const QColor& color)
{
    mColor = color;
    update();
}

// Hover events are accepted only for links, as the underline is the only thing that depends on
// them.
void SimpleLabelGraphicsItem::setHyperlink(bool hyperlink)
{
    mHyperlink = hyperlink;
    if (hyperlink)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    setAcceptHoverEvents(hyperlink);
    update();
}

void SimpleLabelGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setPen(mColor);
    paintText(painter, textRect());
}

// Sets pen and font itself, so it does not rely on what paint prepared. Both stay changed on the
// painter afterwards, in the vertical case too, because they are set before the save.
void SimpleLabelGraphicsItem::paintText(QPainter* painter, const QRectF& rect)
{
    painter->setPen(mColor);
    QFont font = mFont;
    if (mHyperlink && mHovered)
        font.setUnderline(true);
    painter->setFont(font);
    if (mOrientation != Vertical) {
        QTextOption option(alignment);
        option.setWrapMode(QTextOption::NoWrap);
        painter->drawText(rect, mShownText, option);
        return;
    }
    // Vertical text is filled as a path, so that its real extent can be centred. The quarter turn
    // makes the text run downwards and puts the glyph tops to the right of the baseline. In a 20
    // by 100 rectangle, an extent 60 long and 10 high starts at 5 across and 20 down and ends near
    // 80.
    QPainterPath path;
    path.addText(0, 0, font, mShownText);
    const QRectF extent = path.boundingRect();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(rect.left() + (rect.width() - extent.height()) / 2, rect.top() + (rect.height() - extent.width()) / 2);
    painter->rotate(90);
    painter->setPen(Qt::NoPen);
    painter->setBrush(mColor);
    painter->drawPath(path);
    painter->restore();
}

QSizeF SimpleLabelGraphicsItem::sizeHint(Qt::SizeHint which, const QSizeF& constraint) const
{
    const QFontMetricsF metrics(mFont);
    if (mOrientation == Vertical)
        return QSizeF(metrics.height(), constraint.height());
    if (which == Qt::PreferredSize) {
        // One line high even when empty, so that a label keeps its height as its text changes.
        const double width = metrics.size(Qt::TextSingleLine, mShownText).width();
        // The reverse of textRect: with offsets of 4 and -4, a text 50 wide asks for 58, which
        // leaves exactly 50 to draw in.
        return QSizeF(width + topLeftOffset.x() - bottomRightOffset.x(),
            metrics.height() + topLeftOffset.y() - bottomRightOffset.y());
    }
    // Vertical labels have returned above, so this applies to a horizontal label that was given an
    // expanding vertical policy.
    if (which == Qt::MaximumSize && (sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag))
        return QSizeF(16777215, 16777215);
    return QSizeF(constraint.width(), metrics.height());
}

void SimpleLabelGraphicsItem::resizeEvent(QGraphicsSceneResizeEvent* event)
{
    QGraphicsWidget::resizeEvent(event);
    // A new size matters only where it shortens the text otherwise: a label that its layout
    // resizes asks that layout for no further pass.
    if (shortenedText(*this, mText) != mShownText)
        setText(mText);
}

// The link acts on the press, not on the release, and the event goes on to the base class either
// way.
void SimpleLabelGraphicsItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (mHyperlink && event->button() == Qt::LeftButton)
        emit hyperlinkClicked();
    QGraphicsWidget::mousePressEvent(event);
}

void SimpleLabelGraphicsItem::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    mHovered = true;
    update();
    QGraphicsWidget::hoverEnterEvent(event);
}

void SimpleLabelGraphicsItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    mHovered = false;
    update();
    QGraphicsWidget::hoverLeaveEvent(event);
}

void SimpleLabel::setText(const QString& text)
{
    if (text == mText)
        return;
    mText = text;
    update();
}

void SimpleLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, mText);
}
