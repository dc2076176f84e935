#pragma once

#include "RuntimeSoundContainer.h"

#include "zevo_modelhandle.h"

#include <QHash>
#include <QList>

// The twin of a multi sound: a runtime multi instrument whose playlist holds the instruments
// of the valid child sounds in their model order, weighted by the children's fixed play
// percentages. Its output layout follows the widest child, or the output's own speaker mode
// while a scatterer spawns it.
class RuntimeMultiSound : public RuntimeSoundContainer
{
    Q_OBJECT
public:
    enum PlayMode
    {
        Sequential = 0,
        SmartRandom = 2,
    };

    RuntimeMultiSound(const QUuid& id, QObject* owner);

    const Zevo::InstrumentHandle& instrumentHandle() const override { return mMultiInstrumentHandle; }
    const Zevo::RoutableHandle& routableHandle() const override { return mMultiInstrumentHandle; }
    const Zevo::MultiInstrumentHandle& multiInstrumentHandle() const { return mMultiInstrumentHandle; }

    void setRandomized(bool randomized);
    int playMode() const { return mRandomized ? SmartRandom : Sequential; }

    // The widest format of the children (a MixerEffect::ChannelFormat).
    void setOutputFormat(int format);
    // Set by the scatterer twin while it spawns this multi sound.
    void setIsScatterer(bool isScatterer);
    bool isScatterer() const { return mIsScatterer; }
    // Mono while invalid, else the format the layout was asked for: Surround (the output's own
    // mode) inside a scatterer, else the widest child's.
    int outputFormat() const override;

    // The listed children: those whose instruments exist, in playlist order.
    const QList<RuntimeSound*>& sounds() const { return mSounds; }
    void insertSound(RuntimeSound* sound, int position) override;
    void removeSound(RuntimeSound* sound, int position) override;

    // Fixed play percentages, kept for children whether they are listed or not.
    void setPlayPercentage(const RuntimeObject* sound, float percentage);
    void removePlayPercentage(const RuntimeObject* sound);
    // The stored percentage of a child, or -1 without one.
    float playPercentage(const RuntimeObject* sound) const { return mPercentages.value(sound, -1.0f); }
    // The sum of every stored percentage (what is left for the model to hand out).
    float totalPercentage() const;
    // The share of a listed child without a percentage of its own; 0 when every listed child
    // has one.
    float defaultPlayPercentage() const;
    // The weight of every listed child, in playlist order: its percentage, or the default
    // share; 1 for all when none has a percentage or all percentages are 0.
    QList<float> weights() const;

protected:
    void createRuntime(Zevo::Manager* manager) override;
    void destroyRuntime() override;

private:
    // The listed children with a stored percentage, and those percentages' sum.
    void listedPercentages(int* count, float* total) const;
    float weightFor(const RuntimeSound* sound, int held, float total) const;
    // Takes the playlist entries from the position on out, and puts the listed children from
    // there back in order, each with the runtime's initial weight.
    void removeFromPlaylist(int from);
    void addToPlaylist(int from);
    // Pushes every weight that differs from the one the runtime holds.
    void updatePlaylistWeights();
    void pushPlayMode();
    void pushOutputLayout();
    int laidOutFormat() const;
    // Reports the format when it differs from the one before the change.
    void reportFormatChange(int before);

    Zevo::MultiInstrumentHandle mMultiInstrumentHandle;
    QList<RuntimeSound*> mSounds;
    // The weight the runtime holds for each listed child, in list order.
    QList<float> mPushedWeights;
    QHash<const RuntimeObject*, float> mPercentages;
    bool mIsScatterer = false;
    bool mRandomized = false;
    int mOutputFormat = 0;
};
