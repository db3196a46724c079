#include "uFontNames.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

#include <algorithm>

QStringList ScreenFontNames()
{
    // Only families that write the Latin alphabet: symbol fonts, TeX's math fonts (cmex10,
    // msam10, ...) and fonts whose characters nothing maps to would show labels as symbols
    // or not at all.
    QStringList names;
    for (const QString &family : QFontDatabase::families()) {
        if (!QFontDatabase::isPrivateFamily(family) && QFontDatabase::writingSystems(family).contains(QFontDatabase::Latin))
            names << family;
    }
    static const struct {
        const char *name;
        QStringList substitutes;
    } coreFonts[] = {
        {"Arial", {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")}},
        {"Times New Roman", {QStringLiteral("Liberation Serif"), QStringLiteral("Tinos")}},
        {"Courier New", {QStringLiteral("Liberation Mono"), QStringLiteral("Cousine")}},
    };
    for (const auto &core : coreFonts) {
        const QString name = QString::fromLatin1(core.name);
        if (names.contains(name, Qt::CaseInsensitive))
            continue;
        if (core.substitutes.contains(QFontInfo(QFont(name)).family(), Qt::CaseInsensitive))
            names << name;
    }
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}
