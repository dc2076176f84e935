#pragma once

#include <optional>

#include <QDialog>
#include <QList>
#include <QPair>

class AutomationCurve;
class AutomationPoint;
class Marker;
class Module;
class Parameter;
class PropertyDescriptor;
class QLineEdit;
class Region;
class SimpleButton;
class QLabel;
class TimeCodeLabel;

// What the move-to dialog edits: one item between a start and an end on an axis, with an
// offset into its audio for a time-locked single sound.
class MoveToTarget
{
public:
    virtual ~MoveToTarget() = default;
    virtual void setStart(double start) = 0;
    virtual double start() const = 0;
    // Keeps the start.
    virtual void setLength(double length) = 0;
    virtual double length() const = 0;
    virtual QPair<double, double> range() const = 0;
    virtual bool hasOffset() const = 0;
    virtual void setOffset(double offset) = 0;
    virtual double offset() const = 0;
    virtual double maxOffset() const = 0;
    virtual Parameter* axis() const = 0;
};

// An instrument, whose fades move with it.
class ModuleMoveToTarget : public MoveToTarget
{
public:
    explicit ModuleMoveToTarget(Module* module)
        : mModule(module)
    {
    }
    void setStart(double start) override;
    double start() const override;
    void setLength(double length) override;
    double length() const override;
    QPair<double, double> range() const override;
    bool hasOffset() const override;
    void setOffset(double offset) override;
    double offset() const override;
    double maxOffset() const override;
    Parameter* axis() const override;

private:
    Module* mModule;
};

// A region of a timeline; it has no audio, so no offset.
class RegionMoveToTarget : public MoveToTarget
{
public:
    explicit RegionMoveToTarget(Region* region)
        : mRegion(region)
    {
    }
    void setStart(double start) override;
    double start() const override;
    void setLength(double length) override;
    double length() const override;
    QPair<double, double> range() const override;
    bool hasOffset() const override { return false; }
    void setOffset(double) override { }
    double offset() const override { return 0.0; }
    double maxOffset() const override { return 0.0; }
    Parameter* axis() const override;

private:
    Region* mRegion;
};

// Start, end, length and (for a time-locked sound) offset of one item, typed exactly. The lock
// keeps the length while the start or the end moves. What the other fields cannot follow (a start
// after which the locked length leaves the axis, an end before the start, an offset past the end of
// the audio) is refused in its field, its reason under the fields. Nothing is written before OK;
// then only what differs, as one undo step.
class MoveToDialog : public QDialog
{
    Q_OBJECT
public:
    // The target must outlive the dialog.
    explicit MoveToDialog(MoveToTarget* target, QWidget* parent = nullptr);

    TimeCodeLabel* startField() const { return mStartField; }
    TimeCodeLabel* endField() const { return mEndField; }
    TimeCodeLabel* lengthField() const { return mLengthField; }
    // Null unless the target has an offset.
    TimeCodeLabel* offsetField() const { return mOffsetField; }
    SimpleButton* lockButton() const { return mLockButton; }
    // Why what the fields hold cannot be taken, one line a field, under them; hidden while all can.
    QLabel* reasonLabel() const { return mReason; }

public slots:
    // Closes only when no field holds what it refused; else that field takes the focus, its reason shown.
    void accept() override;

private slots:
    void acceptChanges();
    void updateDurationState();
    void resizeComponents();
    void showRefusals();

private:
    // Where the item goes when the field takes the value, the other fields as they are: its start and length;
    // none, with the reason naming the text typed, where the others cannot follow.
    std::optional<QPair<double, double>> placement(
        const TimeCodeLabel* field, double value, const QString& typed, QString* refusal) const;
    void applyStartAndLength(double start, double length);
    QList<TimeCodeLabel*> fields() const;

    MoveToTarget* mTarget;
    TimeCodeLabel* mStartField;
    TimeCodeLabel* mEndField;
    TimeCodeLabel* mLengthField;
    TimeCodeLabel* mOffsetField = nullptr;
    SimpleButton* mLockButton;
    QLabel* mReason;
};

// Moves markers together: the earliest goes to the typed start, the others keep their distance.
class MoveMarkerToDialog : public QDialog
{
    Q_OBJECT
public:
    // The list must not be empty.
    explicit MoveMarkerToDialog(const QList<Marker*>& markers, QWidget* parent = nullptr);

    TimeCodeLabel* startField() const { return mStartField; }
    // Why the start typed cannot be taken, under the field; hidden while it can.
    QLabel* reasonLabel() const { return mReason; }

public slots:
    // Closes only when the start field holds no start it refused; else the field takes the focus.
    void accept() override;

private slots:
    void acceptChanges();
    void showRefusal();

private:
    QList<Marker*> mMarkers;
    TimeCodeLabel* mStartField;
    QLabel* mReason;
    double mInitialStart;
};

// Gives automation points one position and one value, read and shown by the automated
// property's descriptor.
class MovePointToDialog : public QDialog
{
    Q_OBJECT
public:
    // The list must not be empty; the curve holds the points.
    MovePointToDialog(
        const QList<AutomationPoint*>& points, AutomationCurve* curve, QWidget* parent = nullptr);

    TimeCodeLabel* positionField() const { return mPositionField; }
    QLineEdit* valueField() const { return mValueField; }
    // Why the value typed cannot be taken; hidden while it can.
    QLabel* reasonLabel() const { return mReason; }

public slots:
    // Closes only with a value that can be taken; else shows why.
    void accept() override;

private slots:
    void acceptChanges();
    void resizeComponents();

private:
    void updateFields();
    PropertyDescriptor* descriptor() const;
    QString valueText(float value) const;
    // The typed value in the user's notation and the shown unit, within the property's range; none,
    // with the reason naming what was typed, for anything else.
    std::optional<float> typedValue(QString* refusal) const;
    void showRefusal(const QString& reason);

    QList<AutomationPoint*> mPoints;
    AutomationPoint* mFirstPoint;
    AutomationCurve* mCurve;
    TimeCodeLabel* mPositionField;
    QLineEdit* mValueField;
    QLabel* mReason;
    double mPendingPosition;
    float mPendingValue;
};
