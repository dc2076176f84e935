#pragma once

#include "EditorView.h"

class AssetBrowserController;
class AudioFileAuditionWidget;
class BrowserWidget;
class EncodingSettingWidget;

// The central view of the assets window: the asset browser with the encoding settings of the
// current asset and the audition strip below it;
// Space toggles playback of the current audio file.
class AudioFilesView : public EditorView
{
    Q_OBJECT
public:
    explicit AudioFilesView(ManagedObjectDataSet* dataSet, QWidget* parent = nullptr);
    ~AudioFilesView() override;

    BrowserWidget* browser() const { return mBrowser; }
    AssetBrowserController* controller() const { return mController; }
    AudioFileAuditionWidget* auditionWidget() const { return mAudition; }
    EncodingSettingWidget* encodingWidget() const { return mEncoding; }

private:
    BrowserWidget* mBrowser;
    AssetBrowserController* mController = nullptr;
    EncodingSettingWidget* mEncoding = nullptr;
    AudioFileAuditionWidget* mAudition = nullptr;
};
