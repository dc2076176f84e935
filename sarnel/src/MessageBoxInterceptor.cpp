#include "MessageBoxInterceptor.h"

#include <QMessageBox>

QList<MessageBoxInterceptor*>& messageBoxInterceptors()
{
    static QList<MessageBoxInterceptor*> interceptors;
    return interceptors;
}

MessageBoxInterceptor::MessageBoxInterceptor()
{
    messageBoxInterceptors().prepend(this);
}

MessageBoxInterceptor::~MessageBoxInterceptor()
{
    messageBoxInterceptors().removeAll(this);
}

int messageBoxInterceptorAnswer(QMessageBox* box)
{
    // A copy: an interceptor registered while answering is asked from the next box on.
    const QList<MessageBoxInterceptor*> interceptors = messageBoxInterceptors();
    for (MessageBoxInterceptor* interceptor : interceptors) {
        if (!interceptor || !interceptor->enabled)
            continue;
        const int answer = interceptor->answerMessageBox(box);
        if (answer & static_cast<int>(box->standardButtons()))
            return answer;
    }
    return 0;
}
