/*
 * Chooses a window's font by operating system: the rule runs only on Windows with a major version
 * above 5, and then changes the family and, for Segoe UI, the size.
 */
#include "uVistaFuncs.h"

#include <QFontInfo>
#include <QOperatingSystemVersion>
#include <QWidget>

bool IsWindowsVistaOrLater()
{
    const QOperatingSystemVersion os = QOperatingSystemVersion::current();
    return os.type() == QOperatingSystemVersion::Windows && os.majorVersion() > 5;
}

void SetVistaFonts(QWidget *form)
{
    QFont font = form->font();
    if (font.family().compare(QStringLiteral("Segoe UI"), Qt::CaseInsensitive) == 0)
        return;
    // A font sized in pixels gives -1 here, hence the check before enlarging.
    const qreal size = font.pointSizeF();
    font.setFamily(QStringLiteral("Segoe UI"));
    // QFontInfo tells the family really matched, so a substitute shows that Segoe UI is not there.
    if (QFontInfo(font).family().compare(QStringLiteral("Segoe UI"), Qt::CaseInsensitive) == 0) {
        if (size > 0)
            font.setPointSizeF(size + 1);
    } else {
        font.setFamily(QStringLiteral("Tahoma"));
    }
    form->setFont(font);
}

void ApplyFontRule(QWidget *form)
{
    if (IsWindowsVistaOrLater())
        SetVistaFonts(form);
}
