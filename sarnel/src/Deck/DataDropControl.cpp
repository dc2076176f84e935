/*
 * Draws a captioned drop zone whose look follows two properties, a path and the raw data, read
 * through the zone's accessors. A path takes precedence over data, and data over the hint text.
 * The zone works out its text afresh in each paint, so the control passes it no value and only
 * refreshes the caption when the descriptor changes.
 */
#include "Deck/DataDropControl.h"

#include "AppStyleProperties.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "Framework/SelectionTint.h"
#include "PropertyAccessor.h"

#include <QFontMetricsF>
#include <QGraphicsLinearLayout>
#include <QPainter>

namespace {

// The dark display colour of the deck.
QColor displayColor()
{
    return styleColor(QStringLiteral("Mixer.EffectsDeck.GainReductionMeter.Background"));
}

// The hint face serves a zone without a path, including one that shows quoted data. displayText
// and paint must choose it by the same test, or the text would be measured in one font and drawn
// in another.
QFont zoneFont(bool hint)
{
    QFont font;
    if (hint) {
        font = QFont(QStringLiteral("Droid Serif"));
        font.setWeight(QFont::Light);
        font.setItalic(true);
    }
    font.setPixelSize(10);
    return font;
}

// Limits how much data is decoded for a paint, so that large data does not cost a full conversion
// each time.
constexpr int kShownDataBytes = 1024;

} // namespace

bool DataDropZone::hasPath() const
{
    return pathAccessor() && !pathAccessor()->value().toString().isEmpty();
}

QString DataDropZone::displayText(double width) const
{
    const QFontMetricsF metrics(zoneFont(!hasPath()));
    if (hasPath())
        return metrics.elidedText(pathAccessor()->value().toString(), Qt::ElideMiddle, width);
    const QByteArray data = dataAccessor() ? dataAccessor()->value().toByteArray() : QByteArray();
    if (data.isEmpty())
        return tr("Drop file here");
    const QString quote = QStringLiteral("\"");
    QString text = QString::fromUtf8(data.left(kShownDataBytes)).simplified();
    // Marks data cut at the limit when the text would otherwise fit and look complete, as when
    // simplified() shrinks long runs of blanks. Text that is too wide gets its ellipsis from
    // elidedText instead.
    if (data.size() > kShownDataBytes && metrics.horizontalAdvance(quote + text + quote) <= width - 6)
        text += QChar(0x2026);
    // Room is kept for both quotes and 6 pixels of slack: at a width of 90 with quotes 4 wide, the
    // text gets 90 - 6 - 8 = 76.
    text = metrics.elidedText(text, Qt::ElideRight, width - 6 - 2 * metrics.horizontalAdvance(quote));
    return quote + text + quote;
}

void DataDropZone::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const bool empty = !hasPath();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(displayColor(), 1.75));
    painter->setBrush(empty ? QBrush(displayColor()) : QBrush(Qt::NoBrush));
    painter->drawRect(rect());
    painter->setFont(zoneFont(empty));
    painter->setPen(empty ? styleColor(QStringLiteral("HintText.Color")) : QColor(Qt::black));
    painter->drawText(rect(), Qt::AlignCenter, displayText(rect().width()));
}

DataDropControl::DataDropControl(QGraphicsItem* parent)
    : SinglePropertyControlGraphicsWidget(parent)
    , mCaption(new SimpleLabelGraphicsItem)
    , mZone(new DataDropZone(this))
{
    setPreferredSize(90, 69);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Children are clipped to shape(), so they cannot show outside the rounded corners.
    setFlag(ItemClipsChildrenToShape);
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical);
    layout->setContentsMargins(0, 3, 0, 0);
    layout->setSpacing(3);
    QFont font = mCaption->labelFont();
    font.setPixelSize(10);
    mCaption->setLabelFont(font);
    mCaption->setColor(Qt::black);
    layout->addItem(mCaption);
    layout->addItem(mZone);
    setLayout(layout);
}

QPainterPath DataDropControl::shape() const
{
    QPainterPath path;
    path.addRoundedRect(rect(), 4, 4);
    return path;
}

void DataDropControl::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(displayColor(), 1.75));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(shape());
    SinglePropertyControlGraphicsWidget::paint(painter, option, widget);
}

void DataDropControl::updateControlForDescriptorChange()
{
    PropertyAccessor* accessor = propertyAccessor();
    mCaption->setText(accessor ? accessor->displayName() : QString());
    updateControlValue(accessor ? accessor->value() : QVariant());
}
