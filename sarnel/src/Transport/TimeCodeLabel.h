#pragma once

#include <QLineEdit>

#include <functional>
#include <optional>
#include <utility>

class Parameter;
class QValidator;
class TimelineRuler;
struct MusicalTime;

// The edit field of one position or length on a parameter's axis: time ("mm:ss.mmm" below an
// hour, "hh:mm:ss" from one hour), bars.beats.quarters through the timeline's tempo map, or a
// plain number, under an input mask that the user types over in place. Every value set is
// clamped to the axis; a number, time or beats typed outside it, or text that is no number, is
// refused where it shows. The field commits typed text on Enter or when it loses focus, and only
// acceptable text: owners listen to editingFinished, which the line edit emits only then and
// after every arrow-key or drag step, and read `value`.
class TimeCodeLabel : public QLineEdit
{
    Q_OBJECT
public:
    enum DisplayMode
    {
        TimeMode = 0,
        BeatsMode = 1,
        NumberMode = 2
    };

    TimeCodeLabel(Parameter* parameter, int displayMode, bool isLength, QWidget* parent = nullptr);

    Parameter* parameter() const { return mParameter; }
    void setParameter(Parameter* parameter) { mParameter = parameter; }
    int displayMode() const { return mDisplayMode; }
    void setDisplayMode(int mode) { mDisplayMode = mode; }
    bool isLength() const { return mIsLength; }
    // The position a length is measured from.
    double lengthOrigin() const { return mLengthOrigin; }
    void setLengthOrigin(double position) { mLengthOrigin = position; }
    // Whether the length runs along the axis from its origin (a duration), and so must end on it; a length that
    // does not (an offset into a file) only spans no more than the axis.
    void setEndsOnTheAxis(bool ends) { mEndsOnTheAxis = ends; }
    // What the owner refuses of a value typed on the axis (a start after which a locked duration does not fit, an
    // offset past the end of its audio): the reason, naming the text typed, or empty to take it. Asked on every
    // commit of typed text after the field's own refusals.
    using TypedCheck = std::function<QString(const QString& typed, double value)>;
    void setTypedCheck(TypedCheck check) { mTypedCheck = std::move(check); }
    // Asks again about the text it refused, once the owner's check may answer otherwise: the reason is renewed, or
    // the value taken and editingFinished emitted.
    void recheck();

    double value() const { return mValue; }
    // Clamps the value to the axis, stores and shows it; the shown text becomes the committed one.
    void setValue(double value);
    // Steps the time group under the cursor by +1 or -1, to no value the owner's check refuses, and emits
    // editingFinished.
    void step(int delta);
    // The tempo map of the parameter's active playhead timeline; null off a timeline.
    TimelineRuler* ruler() const;
    // Why the text typed last was not taken (no number in the user's notation, or a value outside the
    // axis), shown by a red frame and a tool tip while it stays in the field; empty once a value is set.
    QString refusal() const { return mRefusal; }
    // A value as the field shows it: a position, or a length from its origin.
    QString shownText(double value) const;

    QSize sizeHint() const override;

signals:
    // The refusal was shown or taken away.
    void refusalChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Sets the validator and the input mask (none: null) of the display mode's shape when they differ
    // from the ones set.
    void applyShape(QValidator* validator, const char* mask);
    void commitText();
    // The value clamped to the axis, as setValue stores it.
    double clampedToAxis(double value) const;
    // Sets the value a step or drag reaches, unless the owner's check refuses it.
    void stepTo(double value);
    // The value the text names in the display mode; none for text that names none (yet).
    std::optional<double> typedValue() const;
    // A position on the axis as the display mode shows it.
    QString positionText(double position) const;
    // Whether typed beats of a position name a place past `end` (within `slack`), where the tempo map stops
    // counting.
    bool beatsPassTheEnd(double end, double slack) const;
    // What keeps the typed text from being taken: no number, or a value off the axis; empty when it can be,
    // and for time or beats still being typed.
    QString typedRefusal() const;
    void refuse(const QString& reason);
    void jumpToNextField();
    void moveFocusAway();
    void keepCursorOnCharacter();
    // Typing a time: a separator (":", ".", "," or the user's decimal one) ends the group typed so
    // far, a group of fewer digits than it holds is aligned as its unit is read, and the cursor
    // moves to the next group; thousandths typed in part are the first digits of their group.
    bool isTimeSeparator(QChar c) const;
    int timeGroupAt(int cursor) const;
    int timeGroupLength(int group) const;
    void alignTypedGroup(bool bySeparator);
    void endGroupBySeparator();
    bool showsLongTime() const;
    bool showsLongBeats() const;
    MusicalTime beatsOfValue(TimelineRuler* ruler) const;
    double valueOfBeats(TimelineRuler* ruler, const MusicalTime& beats) const;
    void stepBeats(int delta, int cursor);

    Parameter* mParameter;
    QString mRefusal;
    // The style sheet the owner set, under the refusal's frame.
    QString mOwnStyleSheet;
    int mDisplayMode;
    bool mIsLength;
    double mLengthOrigin = 0.0;
    bool mEndsOnTheAxis = false;
    TypedCheck mTypedCheck;
    double mValue = 0.0;
    QString mCommittedText;
    QValidator* mShortTimeValidator;
    QValidator* mLongTimeValidator;
    QValidator* mNumberValidator;
    QValidator* mShortBeatsValidator;
    QValidator* mLongBeatsValidator;
    // The vertical drag: summed pixels since the last step, and the last screen position.
    bool mDragging = false;
    double mLastDragY = 0.0;
    double mDragAccumulator = 0.0;
    // The bar shown by the last value set, which picks the beats shape.
    int mShownBar = 1;
    // The input mask last set, one of the shapes' masks or null for none.
    const char* mAppliedMask = nullptr;
    bool mShapeApplied = false;
    // The time group being typed and the digits typed into it.
    int mTypingGroup = -1;
    QString mTypedDigits;
};
