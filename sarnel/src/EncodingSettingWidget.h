#pragma once

#include "ManagedObjectPtr.h"

#include <QPointer>
#include <QWidget>

class EditorView;
class EncodingSetting;
class ManagedObject;
class PropertyAccessor;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

// The strip that shows and edits how an encodable object (an asset, an asset folder, an audio
// table) is encoded for the project's active platform: its own setting's format, quality or
// sample rate and loading mode, or a placeholder that adds a setting; without a setting a
// streaming toggle. The owner form shows an object's first setting (a platform's default).
// Edits go to every equivalent object of the editor view's bulk edit.
//
// Stand-in for the editor frame's graphics-control strip: plain widgets bound to the same
// properties.
class EncodingSettingWidget : public QWidget
{
    Q_OBJECT
public:
    explicit EncodingSettingWidget(QWidget* parent = nullptr);
    EncodingSettingWidget(ManagedObject* owner, QWidget* parent);
    ~EncodingSettingWidget() override;

    ManagedObject* encodable() const { return mEncodable.data(); }
    EncodingSetting* encodingSetting() const;
    // Shows the setting (not a slot).
    void setEncodingSetting(EncodingSetting* setting);

    // The parts, for hosts and tests.
    QWidget* placeholderPanel() const { return mPlaceholderPanel; }
    QWidget* settingsPanel() const { return mSettingsPanel; }
    QWidget* streamingPanel() const { return mStreamingPanel; }
    QComboBox* formatBox() const { return mFormatBox; }
    QLabel* valueCaption() const { return mValueCaption; }
    QSpinBox* valueBox() const { return mValueBox; }
    QComboBox* loadingModeBox() const { return mLoadingModeBox; }
    QPushButton* streamButton() const { return mStreamButton; }

public slots:
    void setEncodable(ManagedObject* object);
    void setEditorView(EditorView* view);
    void createEncodingSetting();
    void removeEncodingSetting();
    void updateVisibleEncodingSetting();
    void updateControlsForFormat();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void buildControls();
    // The bulk-edit equivalents of the object, then the object.
    QList<ManagedObject*> withEquivalents(ManagedObject* object) const;
    void bind(PropertyAccessor*& slot, ManagedObject* object, const QByteArray& property);
    void refreshValues();
    void writeValue(PropertyAccessor* accessor, const QVariant& value);

    ManagedObjectPtr mEncodable;
    ManagedObjectPtr mSetting;
    QPointer<EditorView> mView;
    QWidget* mPlaceholderPanel = nullptr;
    QWidget* mSettingsPanel = nullptr;
    QWidget* mStreamingPanel = nullptr;
    QComboBox* mFormatBox = nullptr;
    QLabel* mValueCaption = nullptr;
    QSpinBox* mValueBox = nullptr;
    QLabel* mLoadingModeCaption = nullptr;
    QComboBox* mLoadingModeBox = nullptr;
    QPushButton* mStreamButton = nullptr;
    PropertyAccessor* mFormatAccessor = nullptr;
    PropertyAccessor* mValueAccessor = nullptr;
    PropertyAccessor* mLoadingModeAccessor = nullptr;
    PropertyAccessor* mStreamAccessor = nullptr;
    bool mRefreshing = false;
};
