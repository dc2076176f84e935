#pragma once

#include "AutomatableObject.h"

#include <QPair>

#include <memory>

class AutomationCurve;
class Module;
class Ruler;
class RuntimeParameter;

// One axis of an event (its timeline or a game parameter): the range its ruler shows, the
// cursor the user auditions with (transient, never saved), the playhead the runtime reports,
// and everything placed on the axis, which follows when the range is remapped or clamped.
class Parameter : public AutomatableObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(double cursorPosition READ cursorPosition NOTIFY cursorPositionChanged)
public:
    using Range = QPair<double, double>;

    Parameter();
    ~Parameter() override;

    void initialized() override;

    QString name() const { return stringPropertyValue("name"); }
    void setName(const QString& name) { setPropertyValue("name", name); }
    Event* event() const override;
    QSet<Module*> modules() const;
    QSet<AutomationCurve*> automationCurves() const;
    Ruler* ruler() const { return mRuler; }
    // The axis range: the ruler's, except for the timeline (always 0 to 43200 seconds).
    virtual Range range() const;
    // The range as "minimum" and "maximum", so that a copy remembers the range it came from.
    QHash<QString, QVariant> extraAttributes() const override;

    // The stored cursor clamped into the range, or the default when none is stored.
    double cursorPosition() const;
    // Writes the cursor when it differs; otherwise snaps the runtime playhead to it.
    void setCursorPositionFromRuntime(double position);
    Q_INVOKABLE double playheadPosition() const { return mPlayheadPosition; }
    // Moves the playhead; the root parameter announces that its active playhead moved.
    void setPlayheadPosition(double position);
    void pushCursorToPlayhead();
    virtual void resetCursor();
    virtual double defaultValue() const;
    virtual bool isBuiltIn() const { return false; }

    // For a timeline, the timeline whose playhead runs now (itself or a transition).
    virtual Parameter* activeParameter();
    // For a transition timeline, the timeline that holds it.
    virtual Parameter* rootParameter();
    // For a sub-timeline (a transition timeline), the timeline on whose axis it lies and the
    // positions there where it begins and ends; any other parameter is its own host, at 0 and 0.
    virtual Parameter* hostTimeline() { return this; }
    virtual double hostStartPosition() const { return 0.0; }
    virtual double hostEndPosition() const { return 0.0; }
    virtual Parameter* activeCursorParameter() { return this; }
    virtual Parameter* activePlayheadParameter() { return this; }
    virtual double sourcePosition() const;
    virtual double destinationPosition() const;
    virtual double transitionLength() const;
    // The length along the axis a playhead runs through (the transition's length).
    double length() const { return transitionLength(); }
    bool isActive();

    // The objects whose values are in this parameter's units (nested-event values).
    virtual QSet<AutomatableObject*> references() const { return {}; }
    // Everything on the axis keeps its relative place in the new range (undoable edits;
    // the caller opens the macro).
    virtual void remapToRange(const Range& newRange);
    // Everything on the axis is cut to the new range; what lies wholly outside is deleted.
    virtual void clampToRange(const Range& newRange);
    virtual bool isInUse() const;

    // Checks a range a user typed; the error text says what is wrong.
    static bool validateRange(double minimum, double maximum, QString* error);
    static bool isRangeEditable(const Parameter* parameter);

    RuntimeObject* runtimeObject() const override;
    RuntimeParameter* runtimeParameter() const { return mRuntimeObject.get(); }

    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

signals:
    void activePlayheadPositionChanged(Parameter* parameter);
    void lengthChanged();
    void nameChanged(const QString& name);
    void cursorPositionChanged(double position);
    void cursorActivated(bool active);
    void activeCursorPositionChanged(Parameter* parameter, double position);
    void playheadPositionChanged(double position);
    void playheadActivated(bool active);
    void moduleAdded(Module* module);
    void moduleRemoved(Module* module);
    void automationCurveAdded(AutomationCurve* curve);
    void automationCurveRemoved(AutomationCurve* curve);

protected:
    virtual Ruler* createRuler();
    virtual std::unique_ptr<RuntimeParameter> createRuntimeObject();
    // Maps a value of the old range to the new one.
    static double mapToRange(double value, const Range& from, const Range& to);
    // The cursor follows a remap or clamp: written when it moves, else pushed to the playhead.
    void moveStoredCursor(double position);

private:
    double mPlayheadPosition = 0.0;
    Ruler* mRuler = nullptr;
    std::unique_ptr<RuntimeParameter> mRuntimeObject;
};
