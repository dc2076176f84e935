#pragma once

#include <QList>

class QMessageBox;

// Answers message boxes in place of the user. Registered for exactly its lifetime; the most
// recently constructed interceptor is asked first.
class MessageBoxInterceptor
{
public:
    MessageBoxInterceptor();
    virtual ~MessageBoxInterceptor();

    MessageBoxInterceptor(const MessageBoxInterceptor&) = delete;
    MessageBoxInterceptor& operator=(const MessageBoxInterceptor&) = delete;

    // A standard-button value of the box, or 0 for no answer.
    virtual int answerMessageBox(QMessageBox* box) = 0;

    bool enabled = true;
};

// The registered interceptors, newest first; the list does not own them.
QList<MessageBoxInterceptor*>& messageBoxInterceptors();
// The first enabled interceptor's answer that names a button of the box, or 0.
int messageBoxInterceptorAnswer(QMessageBox* box);
