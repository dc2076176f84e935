#pragma once

#include "Controls/ControlContext.h"
#include "Controls/FaderHandles.h"

#include <QGraphicsWidget>

class DeckCaptionLabel;
class EditableSimpleLabelGraphicsItem;
class FaderBase;

// The round handle of small faders: white while its fader is enabled, else its own colour.
class LFEFaderHandle : public SimpleHandle
{
public:
    explicit LFEFaderHandle(QGraphicsItem* parent = nullptr);

    QPixmap picture() const override { return mPicture; }
    QColor disabledColor() const { return mDisabledColor; }
    void setColor(const QColor& color);
    // The colour the circle is painted in now.
    QColor currentColor() const;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void updateControlForScopeChanged(bool scopedIn) override;
    void updateControlForAnalogousValuesChanged() override;

private:
    QPixmap mPicture;
    QColor mDisabledColor;
};

// A property shown as a small vertical fader: caption above, editable value below.
class DeckFaderControl : public QGraphicsWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit DeckFaderControl(QGraphicsItem* parent = nullptr);
    ~DeckFaderControl() override;

    void setPropertyAccessor(PropertyAccessor* accessor);
    void setCaption(const QString& text);

    DeckCaptionLabel* captionLabel() const { return mCaption; }
    LFEFaderHandle* handle() const { return mHandle; }
    FaderBase* fader() const { return mFader; }
    EditableSimpleLabelGraphicsItem* valueLabel() const { return mValueLabel; }

private:
    // Starts the track low enough that the scale's labels stay clear of the caption above.
    void fitScaleLabels();

    DeckCaptionLabel* mCaption;
    LFEFaderHandle* mHandle;
    FaderBase* mFader;
    EditableSimpleLabelGraphicsItem* mValueLabel;
};
