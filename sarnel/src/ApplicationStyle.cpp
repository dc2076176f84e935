/*
 * Passes the base style by key, so QProxyStyle creates and owns it.
 */
#include "ApplicationStyle.h"

ApplicationStyle::ApplicationStyle()
    : QProxyStyle(QStringLiteral("fusion"))
{
}
