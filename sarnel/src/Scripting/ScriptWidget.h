/*
 * Couples a widget definition written in script to a live Qt widget. Instances come from the
 * static factory, since the constructor is private. Each keeps the definition, the script-side
 * object and a guarded pointer to the widget. Scripts act on the widget through the public slots,
 * while the private slots, the event filter and the timer handler take in what happens to it. The
 * script engine is reached through the stored definition, not kept separately.
 */
#pragma once

#include <QObject>
#include <QPointer>
#include <QScriptValue>
#include <QScriptValueList>

class QWidget;

// One widget built from a script's widget definition: it applies the definition's keys, runs the
// definition's callbacks for the widget's user events and is the `this` of those callbacks. Its
// parent is the widget it built.
class ScriptWidget : public QObject
{
    Q_OBJECT
public:
    // The widget of the definition (owning its ScriptWidget); null when it yields none.
    static QWidget* widgetFromDefinition(const QScriptValue& definition);

    // Null once the widget is being destroyed, so callers must test the result.
    QWidget* widget() const { return mWidget; }
    QScriptValue scriptObject() const { return mScriptObject; }

public slots:
    // A QObject wrapper exposes slots to scripts under their C++ names, so renaming one breaks the
    // scripts that call it.
    QString widgetId() const;
    QScriptValue findWidget(const QString& id) const;
    void closeDialog();
    bool isVisible() const;
    void setVisible(bool visible);
    bool isEnabled() const;
    void setEnabled(bool enabled);
    // Hides QObject::startTimer, which code in this class must therefore call with its class name
    // in front.
    int startTimer(int interval);
    void stopTimer(int id);
    int minimumWidth() const;
    void setMinimumWidth(int width);
    int minimumHeight() const;
    void setMinimumHeight(int height);
    int spacing() const;
    void setSpacing(int spacing);
    QScriptValue sizePolicy() const;
    void setSizePolicy(const QScriptValue& policy);
    QScriptValue contentsMargins() const;
    void setContentsMargins(const QScriptValue& margins);
    int orientation() const;
    void setOrientation(int orientation);
    bool isChecked() const;
    void setChecked(bool checked);
    int value() const;
    void setValue(int value);
    int currentIndex() const;
    void setCurrentIndex(int index);
    QString currentText() const;
    QScriptValue currentUserData() const;
    bool isEditable() const;
    void setEditable(bool editable);
    void setEditText(const QString& text);
    bool wordWrap() const;
    void setWordWrap(bool wrap);
    bool isReadOnly() const;
    void setReadOnly(bool readOnly);
    QString html() const;
    void setHtml(const QString& text);
    QString text() const;
    void setText(const QString& text);
    QScriptValue range() const;
    void setRange(const QScriptValue& range);
    void setItems(const QScriptValue& items);
    void setEchoMode(int mode);
    int echoMode() const;

private slots:
    void onConstructed();
    void onClose();
    void onClicked();
    void onToggled();
    void onTextEdited();
    void onEditingFinished();
    void onCurrentIndexChanged();
    void onValueChanged();

protected:
    // Returning true from here keeps the event from the watched object.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    explicit ScriptWidget(const QScriptValue& definition);
    QWidget* build();
    QWidget* buildLayout();
    void applyKeys();
    void invokeCallback(const char* name, const QScriptValueList& arguments = {});
    // Null when the definition is invalid or bound to no engine.
    QScriptEngine* engine() const { return mDefinition.engine(); }

    QScriptValue mDefinition;
    QScriptValue mScriptObject;
    // A QPointer because this object is a child of the widget and can still exist while the widget
    // is being destroyed.
    QPointer<QWidget> mWidget;
};
