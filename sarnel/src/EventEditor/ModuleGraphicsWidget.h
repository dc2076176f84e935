#pragma once

#include "Editor/BirdsEyeGraphicsView.h"
#include "EventEditor/MultiTrackItem.h"
#include "EventEditor/Retained.h"

class AudioTrackGraphicsWidget;
class FadeCurve;
class FadeCurveGraphicsWidget;
class ModuleLabelGraphicsWidget;
class Module;

// The item of one instrument in an audio lane: placed by the ruler from the instrument's start
// and length (never narrower than its minimum length, and hit over at least 15 pixels), drawn as
// a rounded outline with a title strip in a darker shade of the instrument's colour and its fade
// curves, and dragged by its body, edges and fade handles; a move onto another lane changes the
// tracks of the selected instruments. In the overview it is a shaded block of its colour.
class ModuleGraphicsWidget : public MultiTrackItem, public BirdsEyePainter
{
    Q_OBJECT
    Q_INTERFACES(BirdsEyePainter)
public:
    ModuleGraphicsWidget(Module* module, TrackGraphicsWidget* track);
    ~ModuleGraphicsWidget() override;

    Module* module() const { return mModule; }
    ManagedObject* object() const override;
    Parameter* parameter() const override;
    int hitTest(const QPointF& itemPos) const override;
    void updateHoverCursor(int dragType) override;
    double start() const override;
    double end() const override;
    double fadeInPosition() const override;
    double fadeOutPosition() const override;
    double minimumLength() const override;
    TrackGraphicsWidget* trackWidget() const override;

    QColor moduleColor() const;
    // The colour of an instrument colour name; "Blue" for a name outside the table.
    static QColor moduleColor(const QString& name);
    static QPen outlinePen();
    QRectF innerRect() const;
    virtual QPainterPath outlinePath() const;
    QRectF titleStrip() const;
    // The colour of the title strip: the sound's colour, darkened.
    QColor titleStripColor() const;
    // The body below the title strip: parent of the fade items.
    QGraphicsWidget* contentWidget() const { return mContentWidget; }
    ModuleLabelGraphicsWidget* labelWidget() const { return mLabel; }
    FadeCurveGraphicsWidget* fadeInItem() const { return mFadeInItem; }
    FadeCurveGraphicsWidget* fadeOutItem() const { return mFadeOutItem; }
    QRectF startHandle() const;
    QRectF endHandle() const;
    // Null when the fade is linked to another instrument (a crossfade).
    QRectF fadeInHandle() const;
    QRectF fadeOutHandle() const;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void paintBackground(QPainter* painter);
    void paintForeground(QPainter* painter);
    // The instrument's block in the overview, at least 3 of its pixels wide.
    void paintBirdsEye(QPainter* painter) override;

    AudioTrackGraphicsWidget* trackWidgetAt(const QPointF& scenePos) const;
    // "Change Module Tracks": moves the selected instruments by as many tracks as the lane under
    // the point lies from this instrument's, or not at all when one would leave the track list.
    void moveToTrackAt(const QPointF& scenePos);

public slots:
    void resizeToScale();
    void setParentItemToTrackWidgetFor();
    void addFadeInCurve(FadeCurve* curve);
    void removeFadeInCurve();
    void addFadeOutCurve(FadeCurve* curve);
    void removeFadeOutCurve();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    void updateLabelColor();
    QRectF fadeHandleAt(double position) const;
    bool isInActiveEditorArea() const;
    void attachToLane(QGraphicsItem* lane);
    void detachFromLane(QGraphicsItem* lane);
    FadeCurveGraphicsWidget* makeFadeItem(FadeCurve* curve, int kind);
    static void dropFadeItem(FadeCurveGraphicsWidget*& item);

    Retained<Module> mModule;
    ModuleLabelGraphicsWidget* mLabel = nullptr;
    QGraphicsWidget* mContentWidget = nullptr;
    FadeCurveGraphicsWidget* mFadeInItem = nullptr;
    FadeCurveGraphicsWidget* mFadeOutItem = nullptr;
    bool mResizing = false;
};
