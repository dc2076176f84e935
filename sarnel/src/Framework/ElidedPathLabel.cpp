#include "ElidedPathLabel.h"

#include <QFontMetrics>

ElidedPathLabel::ElidedPathLabel(QWidget* parent)
    : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedPathLabel::setPath(const QString& path)
{
    mPath = path;
    setToolTip(path);
    updateText();
}

QString ElidedPathLabel::elidedPath(int width) const
{
    const QFontMetrics metrics(font());
    if (metrics.horizontalAdvance(mPath) <= width)
        return mPath;
    const QString ellipsis(QChar(0x2026));
    const int slash = mPath.lastIndexOf(QLatin1Char('/'));
    const QString fileName = mPath.mid(slash + 1);
    // Whole folders go from the front while the rest does not fit.
    QString rest = mPath.left(slash + 1);
    while (!rest.isEmpty()) {
        const int next = rest.indexOf(QLatin1Char('/'), 1);
        rest = next < 0 ? QString() : rest.mid(next);
        const QString candidate = ellipsis + rest + fileName;
        if (metrics.horizontalAdvance(candidate) <= width)
            return candidate;
    }
    // Not even the file name fits: shorten it in the middle.
    return metrics.elidedText(fileName, Qt::ElideMiddle, width);
}

QSize ElidedPathLabel::minimumSizeHint() const
{
    return QSize(0, QLabel::minimumSizeHint().height());
}

void ElidedPathLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    updateText();
}

void ElidedPathLabel::updateText()
{
    QLabel::setText(elidedPath(contentsRect().width()));
}
