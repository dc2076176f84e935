#pragma once

#include "Model/BuiltInEffect.h"

#include <QVector>

class OfflineImpulseProcessor;

// The reverb that convolves its input with a recorded impulse response. The project keeps
// the file's path, the whole decoded file (`originalIR`, so that the project does not depend
// on the file) and the trimmed 16-bit response (`impulseResponse`) that the engine receives.
class ConvolutionReverbEffect : public BuiltInEffect
{
    Q_OBJECT
    Q_PROPERTY(QString impulseFilePath READ impulseFilePath WRITE setImpulseFilePath NOTIFY impulseFilePathChanged)
    Q_PROPERTY(QByteArray originalIR READ originalIR WRITE setOriginalIR NOTIFY originalIRChanged)
    Q_PROPERTY(int startFrame READ startFrame WRITE setStartFrame NOTIFY startFrameChanged)
    Q_PROPERTY(int endFrame READ endFrame WRITE setEndFrame NOTIFY endFrameChanged)
public:
    Q_INVOKABLE ConvolutionReverbEffect();

    QString impulseFilePath() const { return propertyValue<QString>("impulseFilePath"); }
    QByteArray originalIR() const { return propertyValue<QByteArray>("originalIR"); }
    int startFrame() const { return intPropertyValue("startFrame"); }
    int endFrame() const { return intPropertyValue("endFrame"); }
    QByteArray impulseResponse() const { return propertyValue<QByteArray>("impulseResponse"); }
    float startTimeMs() const;
    float endTimeMs() const;
    float impulseLengthMs() const;
    QVector<float> energyEnvelope(int pointCount) const;
    OfflineImpulseProcessor* impulseProcessor() const { return mImpulseProcessor; }
    QString uiName() const override { return QStringLiteral("Convolution Reverb"); }

    // Loads an impulse-response file: stores its path and whole decoded content, trims the
    // end where everything lies 80 dB under the peak and stores the trimmed 16-bit response.
    // A null path clears all of it. A file that yields no samples changes nothing.
    Q_INVOKABLE void setIRFromFilePath(const QString& path);

    void initialized() override;

public slots:
    void setImpulseFilePath(const QString& path) { setPropertyValue("impulseFilePath", path); }
    void setOriginalIR(const QByteArray& data) { setPropertyValue("originalIR", data); }
    void setStartFrame(int frame) { setPropertyValue("startFrame", frame); }
    void setEndFrame(int frame) { setPropertyValue("endFrame", frame); }

signals:
    void impulseFilePathChanged(const QString& path);
    void originalIRChanged(const QByteArray& data);
    void startFrameChanged(int frame);
    void endFrameChanged(int frame);

protected:
    const PropertyDescriptorSet::DescriptorTable& descriptorTable() const override;
    bool forwardsProperty(const QByteArray& name) const override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;

private:
    OfflineImpulseProcessor* mImpulseProcessor = nullptr;
};
