/*
 * Holds the state that vector and raster layers share and fills it from an INI configuration file.
 * readConfig offers each entry of the base section to applyLayerKey first, a virtual method
 * through which a derived layer can add keys; what it refuses goes to the default display section,
 * and what that refuses is kept as text. The finished default section is then the template for the
 * numbered ones. Unreadable values become warnings, guarded by their own mutex and handed out by
 * position in a growing list.
 */
#include "engine/GisLayer.h"

#include "common/IniDocument.h"

#include <QFileInfo>
#include <QSet>

namespace gis {
namespace {

const QString kLayerSection = QStringLiteral("TatukGIS Layer");

} // namespace

GisLayer::GisLayer(const QString &path, const QString &name) : m_name(name), m_path(path) {}

GisLayer::~GisLayer() = default;

QString GisLayer::configPath() const
{
    if (!m_configPath.isEmpty())
        return m_configPath;
    if (m_path.isEmpty())
        return {};
    // A path that is itself an ".ini" file is its own configuration; otherwise "roads.shp" gives
    // "roads.shp.ini", not "roads.ini".
    return m_path.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive) ? m_path : m_path + QLatin1String(".ini");
}

GisExtent GisLayer::extent() const
{
    if (!m_extentOverride.isEmpty())
        return m_extentOverride;
    return dataExtent();
}

QStringList GisLayer::warnings() const
{
    const std::lock_guard lock(m_warningLock);
    return m_warnings;
}

void GisLayer::addWarning(const QString &message) const
{
    // The lock spans the search and the append, so two threads that meet the same bad value cannot
    // both add it.
    const std::lock_guard lock(m_warningLock);
    if (!m_warnings.contains(message))
        m_warnings << message;
}

QStringList GisLayer::takeNewWarnings() const
{
    const std::lock_guard lock(m_warningLock);
    // Messages are only appended, so a count is enough to mark what was handed out: with 5
    // messages and 3 taken, the last 2 are returned and the mark moves to 5.
    const QStringList fresh = m_warnings.mid(m_warningsTaken);
    m_warningsTaken = m_warnings.size();
    return fresh;
}

bool GisLayer::applyLayerKey(const QString &key, const QString &value, const GisKeyReporter &report)
{
    const QString k = key.trimmed().toLower();
    // Answers true even for an unreadable value: the key was recognised, so it must not go on to
    // the section keys. The member keeps its former value.
    auto boolean = [&](bool &target) {
        if (const auto b = forms::parseBoolean(value))
            target = *b;
        else if (report)
            report(key, value);
        return true;
    };
    if (k == QLatin1String("caption")) {
        // Members are assigned directly here, so reading a configuration does not call the change
        // handler.
        m_caption = value;
        return true;
    }
    if (k == QLatin1String("active"))
        return boolean(m_active);
    if (k == QLatin1String("collapsed"))
        return boolean(m_collapsed);
    if (k == QLatin1String("labelsontop"))
        return boolean(m_labelsOnTop);
    if (k == QLatin1String("hidefromlegend"))
        return boolean(m_hideFromLegend);
    if (k == QLatin1String("transparency")) {
        const auto n = forms::parseInteger(value);
        if (n && *n >= 0 && *n <= 100)
            m_transparency = int(*n);
        else if (report)
            report(key, value);
        return true;
    }
    if (k == QLatin1String("cs.epsg")) {
        const auto n = forms::parseInteger(value);
        if (n && *n >= 0 && *n < 1000000000)
            m_epsg = int(*n);
        else if (report)
            report(key, value);
        return true;
    }
    if (k == QLatin1String("cs.wkt")) {
        m_wkt = value;
        return true;
    }
    static const QSet<QString> kept = {
        QStringLiteral("category"), QStringLiteral("comments"), QStringLiteral("cachedpaint"),
        QStringLiteral("incrementalpaint"), QStringLiteral("addition"), QStringLiteral("dormantmode"),
        QStringLiteral("codepage"), QStringLiteral("outcodepage"), QStringLiteral("name"),
        QStringLiteral("path"), QStringLiteral("config")};
    if (kept.contains(k)) {
        m_keptKeys[key.trimmed()] = value;
        return true;
    }
    return false;
}

void GisLayer::readConfig(const QString &file)
{
    const std::optional<IniDocument> ini = IniDocument::load(file, IniDocument::RepeatedSections::Joined);
    if (!ini)
        return; // no configuration file: the engine's defaults
    readConfig(*ini, QFileInfo(file).fileName());
}

void GisLayer::readConfig(const IniDocument &ini, const QString &fileName)
{
    auto reporterFor = [&](const QString &sectionName) {
        return [this, fileName, sectionName](const QString &key, const QString &value) {
            addWarning(QStringLiteral("%1, [%2] %3: the value \"%4\" cannot be read; the default is used")
                           .arg(fileName, sectionName, key, value));
        };
    };
    if (!ini.hasSection(kLayerSection))
        return;
    const GisKeyReporter report = reporterFor(ini.sectionName(kLayerSection));
    // Works on a copy of the present default section, so keys the file leaves out keep their
    // values.
    GisSection base = m_sections.defaultSection();
    for (const IniDocument::Entry &entry : ini.uniqueEntries(kLayerSection)) {
        if (applyLayerKey(entry.key, entry.value, report))
            continue;
        if (!base.applyKey(entry.key, entry.value, report))
            m_keptKeys[entry.key] = entry.value; // unknown keys are kept, never lost
    }
    // Must come before the loop below, which copies base into each further section.
    base.normalizeRanges();
    m_sections.clear();
    m_sections.defaultSection() = base;
    // Stops at the first missing number: with sections 1, 2 and 4 in the file, 4 is not read.
    for (int k = 1;; ++k) {
        const QString name = kLayerSection + QLatin1Char(' ') + QString::number(k);
        if (!ini.hasSection(name))
            break;
        // A further section starts from the default section's look, without its query and
        // legend caption.
        GisSection section = base;
        section.query.clear();
        section.legend.clear();
        const GisKeyReporter sectionReport = reporterFor(ini.sectionName(name));
        for (const IniDocument::Entry &entry : ini.uniqueEntries(name))
            section.applyKey(entry.key, entry.value, sectionReport);
        section.normalizeRanges();
        m_sections.append(std::move(section));
    }
}

} // namespace gis
