#pragma once

#include "Controls/ControlContext.h"
#include "ManagedObjectPtr.h"

#include <QWidget>

class ButtonControl;
class DropdownControl;
class EditorView;
class EncodingSetting;
class ManagedObject;
class NumberBoxControl;
class PlaceholderEncodingSettingWidget;
class PropertyAccessor;
class QGraphicsView;
class QGraphicsWidget;
class RoundedRectGraphicsWidget;
class SimpleLabelGraphicsItem;
class SinglePropertyControlGraphicsWidget;

// The strip that shows and edits how an encodable object (an asset, an asset folder, an audio
// table) is encoded for the project's active platform: its own setting's format, quality or
// sample rate and loading mode, or a placeholder that adds a setting; without a setting a
// streaming toggle. The owner form shows an object's first setting (a platform's default).
// The controls live in a graphics view and share the strip's control context, so edits go to
// every equivalent object of the editor view's bulk edit.
class EncodingSettingWidget : public QWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit EncodingSettingWidget(QWidget* parent = nullptr);
    EncodingSettingWidget(ManagedObject* owner, QWidget* parent);
    ~EncodingSettingWidget() override;

    ManagedObject* encodable() const { return mEncodable.data(); }
    EncodingSetting* encodingSetting() const;
    // Shows the setting (not a slot).
    void setEncodingSetting(EncodingSetting* setting);

    // The parts, for hosts and tests.
    QGraphicsView* graphicsView() const { return mView; }
    RoundedRectGraphicsWidget* placeholderPanel() const { return mPlaceholderPanel; }
    RoundedRectGraphicsWidget* settingsPanel() const { return mSettingsPanel; }
    RoundedRectGraphicsWidget* streamingPanel() const { return mStreamingPanel; }
    PlaceholderEncodingSettingWidget* placeholder() const { return mPlaceholder; }
    DropdownControl* formatControl() const { return mFormatControl; }
    SimpleLabelGraphicsItem* valueCaption() const { return mValueCaption; }
    NumberBoxControl* valueControl() const { return mValueControl; }
    DropdownControl* loadingModeControl() const { return mLoadingModeControl; }
    ButtonControl* streamButton() const { return mStreamButton; }

public slots:
    void setEncodable(ManagedObject* object);
    void setEditorView(EditorView* view);
    void createEncodingSetting();
    void removeEncodingSetting();
    void updateVisibleEncodingSetting();
    void updateControlsForFormat();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls(const QString& styleSheet);
    // Binds a new accessor of the object's property (none without an object or property) to
    // the control, which owns it from then on.
    void bind(SinglePropertyControlGraphicsWidget* control, ManagedObject* object, const QByteArray& property);

    ManagedObjectPtr mEncodable;
    ManagedObjectPtr mSetting;
    QGraphicsView* mView = nullptr;
    QGraphicsWidget* mRoot = nullptr;
    RoundedRectGraphicsWidget* mPlaceholderPanel = nullptr;
    RoundedRectGraphicsWidget* mSettingsPanel = nullptr;
    RoundedRectGraphicsWidget* mStreamingPanel = nullptr;
    PlaceholderEncodingSettingWidget* mPlaceholder = nullptr;
    DropdownControl* mFormatControl = nullptr;
    SimpleLabelGraphicsItem* mValueCaption = nullptr;
    NumberBoxControl* mValueControl = nullptr;
    DropdownControl* mLoadingModeControl = nullptr;
    ButtonControl* mStreamButton = nullptr;
};
