#pragma once

#include "BulkEditWatcher.h"
#include "Controls/ControlContext.h"
#include "ManagedObjectPtr.h"

#include <QWidget>

#include <functional>

class QCompleter;
class QLineEdit;

// A tag or user-property text shown as a small rounded label that turns into a line edit
// while it is edited. It only reports what the user typed; its editor changes the model and
// pushes the new text back with `setText`. Tinted while its target has bulk-edit equivalents.
class PropertyEntryWidget : public QWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit PropertyEntryWidget(QWidget* parent = nullptr);
    ~PropertyEntryWidget() override;

    ManagedObject* target() const { return mTarget.data(); }
    // Retains the object and follows its bulk-edit equivalents.
    void setTarget(ManagedObject* object);
    BulkEditWatcher* watcher() const { return mWatcher; }
    QCompleter* completer() const { return mCompleter; }
    // Not owned; attached to the line edit too.
    void setCompleter(QCompleter* completer);
    QLineEdit* lineEdit() const { return mLineEdit; }
    QString text() const { return mText; }
    bool isEditing() const;
    // The last edit ended with Escape (cleared when the next edit starts).
    bool wasCancelled() const { return mCancelled; }

    bool roundedLeft = true;
    bool roundedRight = true;

    QSize sizeHint() const override { return mSizeHint; }
    QSize minimumSizeHint() const override { return textSizeHint(QStringLiteral("X")); }
    // The label's text width plus the padding of its rounded sides.
    QSize textSizeHint(const QString& text) const;
    virtual QColor backgroundColor() const;

    void updateBulkEditModel(BulkEditModel* model) override;

public slots:
    // Stores the shown text; the line edit keeps what is typed.
    void setText(const QString& text);
    void emitAccepted();
    virtual void updateSizeHint();

signals:
    void accepted();
    void rejected();
    void moveFocusBackwards();
    void moveFocusForwards();

protected:
    void beginEditing();
    void cancelEditing();
    // The hint of the text being typed while editing, else of the stored text.
    QSize currentTextSizeHint() const;
    void storeSizeHint(const QSize& hint);
    // For the two entries of a pair: stores the hint whose width `width` gives from the text's
    // width, then lets the other entry fit itself; `guard` stops the round trip.
    void updatePairedSizeHint(bool& guard, const std::function<int(int)>& width, PropertyEntryWidget* other);

    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitLineEditToCompleter();
    void hidePopup();

    ManagedObjectPtr mTarget;
    QSize mSizeHint;
    QCompleter* mCompleter = nullptr;
    QLineEdit* mLineEdit;
    QString mText;
    BulkEditWatcher* mWatcher;
    bool mCancelled = false;
};
