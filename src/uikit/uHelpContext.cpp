/*
 * Stores help numbers as a dynamic widget property and searches the parents for the nearest one.
 */
#include "uHelpContext.h"

#include <QVariant>

namespace help {

namespace {
constexpr const char *kProperty = "delvescopeHelpContext";
}

void setHelpContext(QWidget *widget, int context)
{
    // An invalid QVariant removes the property, which then reads as 0, the same as NoContext.
    widget->setProperty(kProperty, context > 0 ? QVariant(context) : QVariant());
}

int helpContext(const QWidget *widget)
{
    return widget ? widget->property(kProperty).toInt() : NoContext;
}

int helpContextWithinWindow(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (const int context = helpContext(w))
            return context;
        // Tested after the window's own context has been read.
        if (w->isWindow())
            break;
    }
    return NoContext;
}

} // namespace help
