#pragma once

#include <QObject>
#include <QPointer>

class BulkEditModel;

// Whether the mixing desk's strips show their second property set instead of the first.
//
// Holds which property of which object the strips show; the strips that follow it come with
// the mixing desk.
class MixerStripPropertyFlipLogic : public QObject
{
    Q_OBJECT
public:
    explicit MixerStripPropertyFlipLogic(BulkEditModel* bulkEditModel, QObject* parent = nullptr);

    BulkEditModel* bulkEditModel() const;
    bool isFlipped() const { return mObject != nullptr; }
    // True while the strips show `propertyName` of `object`.
    bool isFlipped(const QObject* object, const QByteArray& propertyName) const
    {
        return mObject && mObject == object && mPropertyName == propertyName;
    }
    void flipTo(QObject* object, const QByteArray& propertyName);
    void clearFlip();

signals:
    void flippedChanged(bool flipped);

private:
    QPointer<BulkEditModel> mBulkEditModel;
    QPointer<QObject> mObject;
    QByteArray mPropertyName;
};
