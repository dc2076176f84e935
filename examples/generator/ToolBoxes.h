#pragma once

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

// A helper tool's message boxes where nobody can see them: on the offscreen (or minimal) platform the tool runs on,
// a box the project code shows (a save's commit error, say) would wait for an answer for ever. Each one is printed
// on standard error instead, as it shows, and the tool ends with exit code 1: it did not do what it was asked. (A
// modal progress window, which closes by itself, is let be; the platform's notes on the window features it lacks
// are not printed.)
class ToolBoxesAsErrors : public QObject
{
public:
    ToolBoxesAsErrors()
    {
        const QString platform = QGuiApplication::platformName();
        if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
            qApp->installEventFilter(this);
            sPrevious = qInstallMessageHandler(&withoutPlatformNotes);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (!box)
            return false;
        QString text = box->windowTitle();
        for (const QString& part : { box->text(), box->informativeText(), box->detailedText() }) {
            if (!part.isEmpty())
                text += (text.isEmpty() ? QString() : QStringLiteral(": ")) + part;
        }
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        std::fflush(stderr);
        std::fflush(stdout);
        std::_Exit(1);
    }

private:
    static void withoutPlatformNotes(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (text.startsWith(QLatin1String("This plugin does not support")))
            return;
        if (sPrevious)
            sPrevious(type, context, text);
        else
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }

    static inline QtMessageHandler sPrevious = nullptr;
};
