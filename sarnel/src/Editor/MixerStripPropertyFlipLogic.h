#pragma once

#include <QObject>
#include <QPointer>

class BulkEditModel;
class ManagedObject;
class MixerStrip;
class PropertyAccessor;

// The one property flipped to the mixing desk's faders: while flipped, every strip whose object
// owns that property (or one equivalent to it under bulk editing) shows it on its fader, and the
// other strips keep their volume and are dimmed.
class MixerStripPropertyFlipLogic : public QObject
{
    Q_OBJECT
public:
    explicit MixerStripPropertyFlipLogic(BulkEditModel* bulkEditModel, QObject* parent = nullptr);
    ~MixerStripPropertyFlipLogic() override;

    BulkEditModel* bulkEditModel() const;
    bool isFlipped() const { return mObject && !mPropertyName.isNull(); }
    // True while the strips show `propertyName` of exactly `object`.
    bool isFlipped(const QObject* object, const QByteArray& propertyName) const
    {
        return isFlipped() && mObject == object && mPropertyName == propertyName;
    }
    QObject* flippedObject() const { return mObject; }
    QByteArray flippedPropertyName() const { return mPropertyName; }

    void flip(QObject* object, const QByteArray& propertyName);
    void unflip();
    void flipTo(QObject* object, const QByteArray& propertyName) { flip(object, propertyName); }
    void clearFlip() { unflip(); }

    // The flipped object or an object equivalent to it whose owning strip is `strip`.
    QObject* counterpartFor(const MixerStrip* strip) const;
    // True when `object` is the counterpart of its own strip for the flipped property.
    bool isFlippedProperty(QObject* object, const QByteArray& propertyName) const;
    // The counterpart's accessor for the flipped property, else the strip's volume accessor.
    PropertyAccessor* accessorFor(QObject* stripObject, QObject* parent) const;

signals:
    void flippedChanged(bool flipped);

private:
    void release();

    QPointer<BulkEditModel> mBulkEditModel;
    QPointer<QObject> mObject;
    QByteArray mPropertyName;
};
