/*
 * Builds the convolution reverb's panel, whose centre is a plot that also takes dropped audio
 * files. A drop ends in setDataFromFile, which hands the path to the effect; when the "originalIR"
 * property then changes, the drop widget fits its ruler to the new length and repaints. The two
 * labels follow the same effect through property accessors of their own. The plot places time and
 * level by fixed margins, and the ruler's scale ratio must match its width for grid, bars and trim
 * to line up.
 */
#include "Deck/ConvolutionReverbEffectPanel.h"

#include "AppStyleProperties.h"
#include "AudioBin/MasterAssetFolder.h"
#include "AudioFile.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "Deck/BuiltInEffectPanels.h"
#include "Deck/DeckButtonIcons.h"
#include "Deck/DeckControls.h"
#include "Deck/DialControl.h"
#include "Deck/EffectMeterGraphicsWidget.h"
#include "FileSystem.h"
#include "Model/ConvolutionReverbEffect.h"
#include "PropertyAccessor.h"
#include "PropertyAccessorInterface.h"

#include <QFileInfo>
#include <QGraphicsGridLayout>
#include <QGraphicsLinearLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {

// The plot covers 475 pixel columns, x 19 to 493; the space to its left holds the level figures.
constexpr double kPlotLeft = 19;
constexpr double kPlotWidth = 475;

QFont labelFont(bool placeholder)
{
    QFont font(placeholder ? QStringLiteral("Droid Serif") : QStringLiteral("Droid Sans"));
    font.setPixelSize(10);
    if (placeholder) {
        font.setWeight(25);
        font.setItalic(true);
    }
    return font;
}

} // namespace

ValueLabelControl::ValueLabelControl(QGraphicsItem* parent)
    : SinglePropertyControlGraphicsWidget(parent)
{
    auto* layout = new QGraphicsLinearLayout(Qt::Horizontal, this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mLabel = new SimpleLabelGraphicsItem;
    mLabel->alignment = Qt::AlignLeft | Qt::AlignVCenter;
    layout->addItem(mLabel);
}

QString ValueLabelControl::valueText(const QVariant& value, TextStyle* style) const
{
    *style = Plain;
    return propertyAccessor() ? propertyAccessor()->valueAsString(value) : QString();
}

// Subclasses change only valueText. It runs before the font is set because it also decides the
// style, and the font is rebuilt each time so a label can leave the placeholder look again.
void ValueLabelControl::updateControlValue(const QVariant& value)
{
    TextStyle style = Plain;
    const QString text = valueText(value, &style);
    mLabel->setLabelFont(labelFont(style == Placeholder));
    mLabel->setText(text);
}

QString ImpulseFileLabel::valueText(const QVariant& value, TextStyle* style) const
{
    const QString path = value.toString();
    if (path.isEmpty()) {
        *style = Placeholder;
        return QObject::tr("Drop impulse response audio file onto area below");
    }
    *style = Plain;
    return QObject::tr("IR File: ") + QFileInfo(path).fileName();
}

ImpulseFormatLabel::ImpulseFormatLabel()
{
    label()->alignment = Qt::AlignRight | Qt::AlignVCenter;
}

// Counts without a name of their own fall to the default, so 3 gives "3 Channels". 0 means no
// response and gives an empty text.
QString ImpulseFormatLabel::formatName(int channels)
{
    switch (channels) {
    case 0: return QString();
    case 1: return QObject::tr("Mono");
    case 2: return QObject::tr("Stereo");
    case 4: return QObject::tr("Quad");
    case 5: return QObject::tr("Surround 5.0");
    case 6: return QObject::tr("Surround 5.1");
    case 7: return QObject::tr("Surround 7.0");
    case 8: return QObject::tr("Surround 7.1");
    default: return QString::number(channels) + QObject::tr(" Channels");
    }
}

QString ImpulseFormatLabel::valueText(const QVariant& value, TextStyle* style) const
{
    *style = Plain;
    const QByteArray data = value.toByteArray();
    // The stored response starts with its channel count as a little-endian 32-bit integer: bytes
    // 02 00 00 00 give 2, shown as "Stereo". Data shorter than four bytes counts as 0 channels,
    // which also keeps the read within the array.
    const int channels = data.size() >= 4 ? qFromLittleEndian<qint32>(data.constData()) : 0;
    return formatName(channels);
}

ImpulseResponseRuler::ImpulseResponseRuler(QObject* parent)
    : Ruler(0, 1, parent)
{
}

double ImpulseResponseRuler::step(double) const
{
    // The scale ratio is milliseconds per pixel, so this asks for a step near 50 pixels wide: at 2
    // ms per pixel, niceStep starts from 100 ms.
    return niceStep(50 * scaleRatio(), 1);
}

double ImpulseResponseRuler::minorStep(double) const
{
    return niceStep(10 * scaleRatio(), 1);
}

double ImpulseResponseRuler::resolution() const
{
    // One ten-thousandth of the range, 0.1 ms for a response of 1000 ms.
    return (maximum() - minimum()) * 0.0001;
}

QList<double> ImpulseResponseRuler::ticks() const
{
    QList<double> found;
    const double major = step(minimum());
    // A step of zero or less would keep the loop below from ever reaching the maximum.
    if (major <= 0)
        return found;
    // Starts at the first multiple of the step inside the range: minimum 130 and step 50 give
    // ceil(2.6) * 50 = 150. The small tolerance keeps a last tick that rounding has pushed just
    // past the maximum.
    for (double t = std::ceil(minimum() / major) * major; t <= maximum() + major * 1e-6; t += major)
        found << t;
    return found;
}

QString ImpulseResponseRuler::labelText(double milliseconds)
{
    if (milliseconds < 1000)
        return QString::number(milliseconds, 'f', 0) + QStringLiteral(" ms");
    return QString::number(milliseconds / 1000, 'f', 1) + QStringLiteral(" sec");
}

// The spacing argument is ignored, as ticks() sets the distances. With a range from 0, 2 ms per
// pixel and an offset of 19, the tick at 500 ms lies at x = 250 + 19 = 269.
void ImpulseResponseRuler::drawGrid(QPainter* painter, const QRectF& rect, int) const
{
    for (double t : ticks()) {
        const double x = (t - minimum()) / scaleRatio() + drawOffset;
        if (x >= rect.left() && x <= rect.right())
            painter->drawLine(QPointF(x, rect.top()), QPointF(x, rect.bottom()));
    }
}

void ImpulseResponseRuler::drawLabels(QPainter* painter, const QRectF& rect) const
{
    for (double t : ticks()) {
        // The 3 extra pixels set the text just right of its grid line.
        const double x = (t - minimum()) / scaleRatio() + 3 + drawOffset;
        if (x <= rect.right())
            painter->drawText(QPointF(x, rect.bottom()), labelText(t));
    }
}

ImpulseResponseDropWidget::ImpulseResponseDropWidget(ConvolutionReverbEffect* effect, QGraphicsItem* parent)
    : DataDropWidget(parent)
    , mEffect(effect)
{
    setPreferredWidth(500);
    setFlag(ItemClipsChildrenToShape);
    QStringList patterns;
    for (const QString& part : appStyleString(QStringLiteral("FileType.ImportAudioTypes")).split(
             QLatin1Char(' '), Qt::SkipEmptyParts))
        patterns << part;
    setFilePatterns(patterns);
    mRuler = new ImpulseResponseRuler(this);
    auto* factory = qobject_cast<PropertyAccessorInterface*>(effect);
    setDataAccessor(factory->createPropertyAccessor("originalIR", nullptr));
    setPathAccessor(factory->createPropertyAccessor("impulseFilePath", nullptr));
    // Listening to the response data rather than to the drop keeps the ruler right however the
    // response was changed. The direct call after it covers a response the effect already has.
    connect(dataAccessor(), &PropertyAccessor::valueChanged, this, [this] { updateRuler(); });
    updateRuler();
}

ConvolutionReverbEffect* ImpulseResponseDropWidget::effect() const
{
    return qobject_cast<ConvolutionReverbEffect*>(mEffect);
}

bool ImpulseResponseDropWidget::acceptsFile(const QString& path) const
{
    return AudioFile::isSupportedAudioFile(path);
}

// False is returned only when there is no effect. An empty or unsupported path hands the effect an
// empty path and still returns true.
bool ImpulseResponseDropWidget::setDataFromFile(const QString& path)
{
    ConvolutionReverbEffect* reverb = effect();
    if (!reverb)
        return false;
    if (path.isEmpty() || !acceptsFile(path)) {
        reverb->setIRFromFilePath(QString());
        return true;
    }
    QString absolute = path;
    // A relative path is resolved against the source directory of the model's asset folder. If the
    // model has no such folder yet, or the folder has no file system, the path goes on as given.
    if (QFileInfo(path).isRelative()) {
        if (MasterAssetFolder* assets = MasterAssetFolder::existingInstance(reverb->model())) {
            if (FileSystem* files = assets->assetFileSystem())
                absolute = files->sourceDirectory().absoluteFilePath(path);
        }
    }
    reverb->setIRFromFilePath(absolute);
    return true;
}

void ImpulseResponseDropWidget::updateRuler()
{
    ConvolutionReverbEffect* reverb = effect();
    const double length = reverb ? reverb->impulseLengthMs() : 0;
    if (length > 0) {
        mRuler->setRange(0, length);
        // Milliseconds per pixel, so that the full length spans the plot: 950 ms give 2. It must
        // change together with the range, or the ticks would no longer match the bars.
        mRuler->setScaleRatio(length / kPlotWidth);
    } else {
        // With no response the ruler still shows a scale, of one second.
        mRuler->setRange(0, 1000);
        mRuler->setScaleRatio(1000 / kPlotWidth);
    }
    update();
}

QRectF ImpulseResponseDropWidget::plotRect() const
{
    return QRectF(QPointF(kPlotLeft, 19), QPointF(kPlotLeft + kPlotWidth - 1, size().height() - 10));
}

// Maps 0 dB to y = 18 and -90 dB to 10 pixels above the lower edge. At a widget height of 118, -45
// dB gives 108 - 45 = 63. Lower levels stay on the base line, while levels above 0 dB are not held
// back and rise past 18.
double ImpulseResponseDropWidget::yOfLevel(double decibels) const
{
    const double height = size().height() - 28;
    return (size().height() - 10) - int(height * std::max(0.0, (decibels + 90) / 90));
}

double ImpulseResponseDropWidget::xOfTime(double milliseconds) const
{
    ConvolutionReverbEffect* reverb = effect();
    const double length = reverb ? reverb->impulseLengthMs() : 0;
    // Cut to whole pixels like the bars: 250 ms of 1000 give int(118.75) + 19 = 137. A length of 0
    // gives the left edge and avoids the division.
    return length > 0 ? int(milliseconds / length * kPlotWidth) + kPlotLeft : kPlotLeft;
}

void ImpulseResponseDropWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    ConvolutionReverbEffect* reverb = effect();
    const double length = reverb ? reverb->impulseLengthMs() : 0;
    const QRectF plot = plotRect();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(41, 41, 41));
    painter->drawRoundedRect(rect(), 4, 4);

    // Without antialiasing the one-pixel bars stay sharp and don't bleed into their neighbours.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(QColor(138, 138, 138), 1));
    if (reverb && length > 0) {
        // Asks for one level per pixel column, so the index is also the distance from the plot's
        // left edge.
        const QVector<float> levels = reverb->energyEnvelope(int(kPlotWidth));
        for (int index = 0; index < levels.size(); ++index) {
            const double x = kPlotLeft + index;
            painter->drawLine(QPointF(x, yOfLevel(levels.at(index))), QPointF(x, yOfLevel(-90)));
        }
    }

    // Must be set before both ruler calls, since the ruler counts its pixels from 0 and knows
    // nothing of the plot's margin.
    mRuler->drawOffset = kPlotLeft;
    QColor grid(96, 96, 96, 96);
    painter->setPen(grid);
    mRuler->drawGrid(painter, QRectF(QPointF(kPlotLeft, 5), plot.bottomRight()), 50);
    painter->save();
    painter->setPen(Qt::white);
    QFont small = font();
    small.setPixelSize(8);
    painter->setFont(small);
    painter->setClipRect(rect());
    mRuler->drawLabels(painter, QRectF(QPointF(kPlotLeft, 5), QPointF(kPlotLeft + kPlotWidth - 1, 12)));
    painter->restore();

    // Fades the lowest 30 dB into the background colour, up to full cover at -90 dB. It has to
    // follow the bars and the grid, as it works by painting over them.
    const double fadeTop = yOfLevel(-60);
    const double fadeBottom = yOfLevel(-90);
    QLinearGradient fade(0, fadeTop, 0, fadeBottom);
    fade.setColorAt(0, QColor(41, 41, 41, 76));
    fade.setColorAt(0.5, QColor(41, 41, 41, 180));
    fade.setColorAt(0.75, QColor(41, 41, 41, 220));
    fade.setColorAt(1, QColor(41, 41, 41, 255));
    painter->fillRect(QRectF(QPointF(kPlotLeft, fadeTop), QPointF(kPlotLeft + kPlotWidth, fadeBottom)), fade);

    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath mask;
    mask.addRoundedRect(rect(), 4, 4);
    // Cuts the kept time span out of the dark mask, leaving only the trimmed ends dimmed. With no
    // response nothing is cut out and the whole widget is dimmed.
    if (length > 0) {
        // An end time of 0, or one at or past the length, means no trim at the end. For 1000 ms, a
        // start of 200 and an end of 800 keep x 114 to 399 clear.
        const double end = reverb->endTimeMs() > 0 && reverb->endTimeMs() < length ? reverb->endTimeMs() : length;
        QPainterPath kept;
        kept.addRoundedRect(QRectF(QPointF(xOfTime(reverb->startTimeMs()), plot.top()), QPointF(xOfTime(end), plot.bottom())), 4, 4);
        mask = mask.subtracted(kept);
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0, 0, 0, 87));
    painter->drawPath(mask);

    painter->setPen(Qt::white);
    // The restore above dropped the small font, so it is set again.
    painter->setFont(small);
    for (int level : {0, -15, -30, -45, -60, -75, -90})
        painter->drawText(QRectF(2, yOfLevel(level) - 4, 12, 8), Qt::AlignRight | Qt::AlignVCenter,
            QString::number(std::abs(level)));
}

ConvolutionReverbEffectPanel::ConvolutionReverbEffectPanel(ConvolutionReverbEffect* effect, QGraphicsItem* parent)
    : EffectsUnitPanel(effect, parent)
{
    auto* layout = new QGraphicsLinearLayout(Qt::Horizontal, this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(12);

    auto* grid = new QGraphicsGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    auto* factory = qobject_cast<PropertyAccessorInterface*>(effect);
    auto* file = new ImpulseFileLabel;
    addChild(file);
    file->setPropertyAccessor(factory->createPropertyAccessor("impulseFilePath", nullptr));
    auto* format = new ImpulseFormatLabel;
    addChild(format);
    format->setPropertyAccessor(factory->createPropertyAccessor("originalIR", nullptr));
    grid->addItem(file, 0, 0);
    grid->addItem(format, 0, 1);
    // The plot spans both columns, under the file name and the format, which share the width 2 to
    // 1.
    grid->addItem(new ImpulseResponseDropWidget(effect), 1, 0, 1, 2);
    grid->setColumnStretchFactor(0, 2);
    grid->setColumnStretchFactor(1, 1);
    layout->addItem(grid);

    auto* column = new QGraphicsLinearLayout(Qt::Vertical);
    column->setContentsMargins(6, 25, 0, 9);
    column->setSpacing(0);
    auto* dials = new QGraphicsGridLayout;
    dials->setContentsMargins(0, 0, 0, 0);
    dials->setSpacing(12);
    dials->addItem(addDialControl(effect, "wetLevel", gainBezelColor(), DeckDialControl::Small), 0, 0, Qt::AlignBottom);
    dials->addItem(addDialControl(effect, "dryLevel", gainBezelColor(), DeckDialControl::Small), 0, 1, Qt::AlignBottom);
    column->addItem(dials);
    column->addStretch();
    column->addItem(addButtonControl(effect, "linkChannels", createLinkIcon(), true));
    layout->addItem(column);
    layout->addItem(new EffectOutputMeterGraphicsWidget(effect));
}
