#pragma once

#include <QObject>
#include <QPointer>

class ManagedObjectSelectionModel;
class MixerStrip;
class UiMixerView;

// Which strips the mixing desk of one editor context hides: those outside the strip
// selection it follows, else those outside its mixer view, else the event input strips.
class MixerStripFilter : public QObject
{
    Q_OBJECT
public:
    explicit MixerStripFilter(QObject* parent = nullptr);

    bool isFilteredOut(MixerStrip* strip) const;
    // Follows the selection of the source; null stops following.
    void setSelectionModel(ManagedObjectSelectionModel* source);
    void setUiMixerView(UiMixerView* view);
    ManagedObjectSelectionModel* selectionModel() const;
    UiMixerView* uiMixerView() const;

signals:
    void filterChanged();

private:
    QPointer<ManagedObjectSelectionModel> mSelectionModel;
    QPointer<UiMixerView> mUiMixerView;
};
