#pragma once

#include "Editor/PopupLineEdit.h"

#include <QPointer>

#include "PropertyAccessor.h"
class QValidator;

// The in-place editor of a property: shows the value's text, selects the part a user most
// likely retypes, and writes the confirmed text, trimmed, into the property as one undo step.
class PropertyAccessorPopupLineEdit : public PopupLineEdit
{
    Q_OBJECT
public:
    // With the descriptor's validator and the value's usual text.
    explicit PropertyAccessorPopupLineEdit(PropertyAccessor* accessor, QWidget* parent = nullptr);
    // With the given validator (owned by the popup when it has no parent) and the full text.
    PropertyAccessorPopupLineEdit(PropertyAccessor* accessor, QValidator* validator, QWidget* parent = nullptr);

    // The range [start, start + length) that opening selects in a text.
    static std::pair<int, int> valueSelection(const QString& text, PropertyAccessor* accessor);

public slots:
    void setValueWithText();
    void selectValueText();

    // The text the descriptor does not read, or a value outside the property's range, named with
    // the property and what was typed.
    QString refusal() const override;
    // What is read of the typed text: a bare number in the unit the value was shown in.
    QString valueText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The text as the user's: the value's own text, while it is not edited, in the user's notation.
    QString typedText() const;

    QPointer<PropertyAccessor> mAccessor;
    QString mShownUnit;
};
