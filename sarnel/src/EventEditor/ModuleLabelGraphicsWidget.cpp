/*
 * Fits out the label once, in the constructor, for the kind of instrument it is given, and
 * afterwards leaves text and editing to its base class. Signals of a running download overwrite
 * the text with a percentage, and painting puts the icon beneath whatever the base class draws.
 */
#include "EventEditor/ModuleLabelGraphicsWidget.h"

#include "AudioFile.h"
#include "EventEditor/ParameterRulerWidget.h"
#include "Model/EventSound.h"
#include "Model/Module.h"
#include "Model/Sound.h"
#include "TallixDownloader.h"

#include <QPainter>

ModuleLabelGraphicsWidget::ModuleLabelGraphicsWidget(Module* module, QGraphicsItem* parent)
    : EditableSimpleLabelGraphicsItem(parent)
{
    initEventEditorResources();
    // Only a Sound gets an accessor to its "uiLabel" property; for another instrument the label is
    // left without one here.
    if (qobject_cast<Sound*>(module))
        setPropertyAccessor(module->createPropertyAccessor("uiLabel", this));
    if (qobject_cast<EventSound*>(module))
        mIcon = QPixmap(QStringLiteral(":/MultiTrack/EventSoundReferenceIcon.png"));
    QFont font(QStringLiteral("Droid Serif"));
    font.setPixelSize(10);
    font.setWeight(QFont::Light);
    font.setItalic(true);
    setLabelFont(font);
    elideMode = Qt::ElideMiddle;
    alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // This needs mIcon to be loaded already: the text starts 3 pixels in without an icon, and at
    // 19 with one 16 pixels wide.
    topLeftOffset = QPointF(mIcon.isNull() ? 3 : mIcon.width() + 3, 0);
    bottomRightOffset = QPointF(-3, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    setFlag(ItemClipsToShape);
    if (auto* single = qobject_cast<SingleSound*>(module)) {
        if (TallixDownloader* download
            = single->audioFile() ? TallixDownloader::forFile(single->audioFile()) : nullptr) {
            connect(download, &TallixDownloader::progressChanged, this,
                &ModuleLabelGraphicsWidget::updateProgress);
            connect(
                download, &TallixDownloader::finished, this, &EditableSimpleLabelGraphicsItem::updateText);
        }
    }
}

void ModuleLabelGraphicsWidget::updateProgress(qlonglong bytes, qlonglong total)
{
    // An unknown total shows no progress yet.
    const double percent = total > 0 ? double(bytes) * 100.0 / double(total) : 0.0;
    // For example, 512 of 2048 bytes reads "Downloading... 25.0%".
    setText(QStringLiteral("Downloading... %1%").arg(percent, 0, 'f', 1));
}

void ModuleLabelGraphicsWidget::paint(
    QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    if (!mIcon.isNull())
        painter->drawPixmap(QPointF(1, (size().height() - mIcon.height()) / 2), mIcon);
    EditableSimpleLabelGraphicsItem::paint(painter, option, widget);
}
