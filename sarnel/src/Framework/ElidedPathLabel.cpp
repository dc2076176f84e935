/*
 * Paints a path shortened to the label's current width; the full text stays in mText and is
 * shortened anew at each paint, so a resize has nothing stored to bring up to date.
 */
#include "ElidedPathLabel.h"

#include "WidgetUtilities.h"

#include <QFontMetrics>
#include <QPainter>

ElidedPathLabel::ElidedPathLabel(QWidget* parent)
    : QFrame(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ElidedPathLabel::setText(const QString& text)
{
    if (text == mText)
        return;
    mText = text;
    setToolTip(text);
    updateGeometry();
    update();
}

QString ElidedPathLabel::elidedText(int width) const
{
    return elidedPath(fontMetrics(), mText, width);
}

QSize ElidedPathLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return QSize(fontMetrics().horizontalAdvance(mText), fontMetrics().height()).grownBy(margins);
}

QSize ElidedPathLabel::minimumSizeHint() const
{
    // A minimum width of 0 lets a layout make the label narrower than its text, which is when the
    // shortening takes effect.
    return QSize(0, sizeHint().height());
}

void ElidedPathLabel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect area = contentsRect();
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, elidedText(area.width()));
}
