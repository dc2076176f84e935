#pragma once

#include "ControlSurfaces/ControlSurfaceBinding.h"

// A fixed text, or an inner delegate's value put into a format ("%1: Effects", "[Sel]"); the
// no-object text stands in while the inner delegate has no value.
class StringBindingDelegate : public ControlSurfaceBindingDelegate
{
    Q_OBJECT
public:
    explicit StringBindingDelegate(const QString& text, QObject* parent = nullptr);
    // Takes the inner delegate as its child.
    StringBindingDelegate(ControlSurfaceBindingDelegate* inner, const QString& format,
        const QString& noObjectText, QObject* parent = nullptr);

    ControlSurfaceBindingDelegate* inner() const { return mInner; }
    void setEditState(ControlSurfaceEditState* state) override;

public slots:
    void bind() override;
    void unbind() override;
    void setValueFromControl(const QVariant&) override { }
    void updateControlValueFromDelegate(const QVariant& value);

private:
    ControlSurfaceBindingDelegate* mInner = nullptr;
    QString mFormat;
    QString mNoObjectText;
};
