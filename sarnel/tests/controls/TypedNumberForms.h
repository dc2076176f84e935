#pragma once

// Numbers typed into a value's in-place editor in each notation a designer may use, under the
// locales they run the tool in: each form is read as the value its plain form gives, or refused
// where it can be seen (the editor stays open with the reason); never taken as another number.
#include "Controls/EditableSimpleLabelGraphicsItem.h"
#include "Controls/PropertyAccessorPopupLineEdit.h"
#include "Model/EnumPropertyDescriptor.h"
#include "Model/NumericPropertyDescriptor.h"
#include "PropertyAccessor.h"
#include "UndoMacroScope.h"
#include "typed_notation.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QInputMethodEvent>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <QToolTip>

#include <gtest/gtest.h>

#include <optional>

namespace typed_numbers {

struct NotationLocale
{
    const char* name;
    bool decimalComma;
};

using typed_notation::LocaleScope;
using typed_notation::fullWidth;

inline const NotationLocale kLocales[] = { { "C", false }, { "de_DE.UTF-8", true }, { "ja_JP.UTF-8", false } };

// The label's number, when a designer types numbers there: a numeric value other than a choice.
inline bool takesTypedNumbers(EditableSimpleLabelGraphicsItem* label)
{
    PropertyAccessor* accessor = label->propertyAccessor();
    PropertyDescriptor* descriptor = accessor ? accessor->descriptor() : nullptr;
    return label->isVisible() && label->isEditable() && descriptor && !accessor->isReadOnly() && accessor->isScopedIn()
        && qobject_cast<NumericPropertyDescriptor*>(descriptor) && !qobject_cast<EnumPropertyDescriptor*>(descriptor)
        && label->scene() && !label->scene()->views().isEmpty();
}

// The number labels in the graphics views of a widget (a deck) and its children, once each.
inline QList<EditableSimpleLabelGraphicsItem*> numberLabelsIn(QWidget* widget)
{
    QList<QGraphicsView*> views = widget->findChildren<QGraphicsView*>();
    if (auto* own = qobject_cast<QGraphicsView*>(widget))
        views.prepend(own);
    QList<EditableSimpleLabelGraphicsItem*> labels;
    for (QGraphicsView* view : views) {
        if (!view->isVisible() || !view->scene())
            continue;
        for (QGraphicsItem* item : view->scene()->items()) {
            auto* label = dynamic_cast<EditableSimpleLabelGraphicsItem*>(item);
            if (label && takesTypedNumbers(label) && !labels.contains(label))
                labels.append(label);
        }
    }
    return labels;
}

// Types the text as a keyboard does, and what no key on it makes (full-width forms, the minus sign)
// as an input method hands it over: a committed composition.
inline void typeText(QWidget* field, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x7f) {
            QTest::keyClick(field, c.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QCoreApplication::sendEvent(field, &commit);
        }
    }
}

// Double-clicks the label in its view, replaces the editor's text by typing and presses Return.
// The value it left, or none when the editor stayed open (refused); the editor is closed after.
inline std::optional<QVariant> typeInto(EditableSimpleLabelGraphicsItem* label, const QString& typed, QString* reason)
{
    QGraphicsView* view = label->scene()->views().constFirst();
    view->ensureVisible(label, 0, 0);
    const QPoint at = view->mapFromScene(label->mapToScene(label->contentsRect().center()));
    // Through the window, so that the platform makes the press, release and double click.
    QWidget* top = view->window();
    QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, view->viewport()->mapTo(top, at));
    QPointer<PropertyAccessorPopupLineEdit> editor = label->editor();
    if (!editor) {
        ADD_FAILURE() << "no editor opened";
        return std::nullopt;
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor && editor->hasFocus() && editor->hasSelectedText(); }, 5000));
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    typeText(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);
    if (editor && editor->isVisible()) {
        *reason = editor->toolTip();
        QTest::keyClick(editor, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }, 5000));
        return std::nullopt;
    }
    reason->clear();
    return label->propertyAccessor()->value();
}

// Every form under every locale, against the value the plain form (points, ASCII) gives.
inline void expectTypedFormsReadOrRefused(EditableSimpleLabelGraphicsItem* label)
{
    PropertyAccessor* accessor = label->propertyAccessor();
    const QVariant original = accessor->value();
    const auto restore = [&] {
        UndoMacroScope macro(QStringLiteral("Restore"));
        accessor->setValue(original);
    };
    SCOPED_TRACE(accessor->displayName().toStdString());
    for (const NotationLocale& locale : kLocales) {
        SCOPED_TRACE(locale.name);
        const LocaleScope scope(locale.name);
        for (const char* plain : { "-2.5", "3" }) {
            QString reason;
            const std::optional<QVariant> reference = typeInto(label, QString::fromLatin1(plain), &reason);
            restore();
            const QString comma = QString::fromLatin1(plain).replace(QLatin1Char('.'), QLatin1Char(','));
            const bool hasPoint = comma != QLatin1String(plain);
            const struct
            {
                QString text;
                bool readable;
            } forms[] = {
                { comma, !hasPoint || locale.decimalComma },
                { fullWidth(QString::fromLatin1(plain)), true },
                { fullWidth(comma), !hasPoint || locale.decimalComma },
                // The minus sign of typeset text.
                { QString::fromLatin1(plain).replace(QLatin1Char('-'), QChar(0x2212)), true },
                // A point before three digits, which groups thousands where the comma is decimal.
                { hasPoint ? QString() : QString::fromLatin1(plain) + QStringLiteral(".000"), !locale.decimalComma },
                { hasPoint ? QString() : fullWidth(QString::fromLatin1(plain) + QStringLiteral(".000")),
                    !locale.decimalComma },
                { QStringLiteral("nan"), false },
                { QStringLiteral("-inf"), false },
            };
            for (const auto& form : forms) {
                if (form.text.isEmpty() || form.text == QLatin1String(plain))
                    continue;
                SCOPED_TRACE(form.text.toStdString());
                const std::optional<QVariant> typed = typeInto(label, form.text, &reason);
                if (reference && form.readable) {
                    EXPECT_TRUE(typed.has_value()) << "refused: " << reason.toStdString();
                    if (typed) {
                        EXPECT_EQ(typed->toDouble(), reference->toDouble());
                    }
                } else {
                    EXPECT_FALSE(typed.has_value()) << "read as " << typed.value_or(QVariant()).toDouble();
                    EXPECT_TRUE(reason.contains(form.text.trimmed())) << reason.toStdString();
                    EXPECT_EQ(accessor->value().toDouble(), original.toDouble());
                }
                restore();
            }
        }
    }
}

} // namespace typed_numbers
