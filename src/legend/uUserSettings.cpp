/*
 * Moves landscape colours between a legend tree and the settings files of one dataset. Each
 * transfer goes through a TTreeParser built for the occasion: colours are set on its entries and
 * WriteBack() puts them into the tree, while saving reads them from a fresh parser. The
 * constructor keeps a separate parser as the record of the defaults, so it has to run before
 * stored colours are loaded. SetDataset() has to come before the other file operations; without a
 * folder, reading does nothing and saving throws.
 */
#include "legend/uUserSettings.h"

#include "categories/uLegendTree.h"
#include "common/ErrorMessage.h"
#include "common/IniDocument.h"
#include "common/uAnsiCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

const QString kSection = QString::fromLatin1(TUserSettings::kSection);

/// A colour text worth taking: a colour name, a number, or empty (no colour).
bool isColourText(const QString &text)
{
    return text.isEmpty() || colortext::ColorFromText(text).has_value();
}

/// The older file's text: UTF-8 when it reads as such, else the ANSI code page.
QString decodeText(const QByteArray &bytes)
{
    // The error state is known only once the bytes have been decoded. A lone byte E9 before an
    // ASCII letter is not valid UTF-8, for example, so such a file is read again as ANSI; pure
    // ASCII passes the first attempt.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return ansi::fromAnsi(bytes);
}

QString unableToWrite(const QString &path)
{
    return QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(path));
}

} // namespace

TUserSettings::TUserSettings(TLegendTree &tree, const QString &baseFolder, const QString &key)
    : FDefaultColours(std::make_unique<TTreeParser>(tree, key)), FBaseFolder(baseFolder)
{
}

TUserSettings::~TUserSettings() = default;

bool TUserSettings::SetDataset(const QString &name)
{
    // The folder is set even if it cannot be created, so a later save fails with a message naming
    // the full path. mkdir() makes one level only: the base folder must exist already.
    FSettingsFolder = QDir(FBaseFolder).filePath(name);
    if (QFileInfo(FSettingsFolder).isDir())
        return true;
    return QDir(FBaseFolder).mkdir(name);
}

QString TUserSettings::SettingsFile() const
{
    return QDir(FSettingsFolder).filePath(QString::fromLatin1(kSettingsFileName));
}

QString TUserSettings::OldSettingsFile() const
{
    return QDir(FSettingsFolder).filePath(QString::fromLatin1(kOldSettingsFileName));
}

void TUserSettings::MigrateOldColours(TLegendTree &tree, const QString &key)
{
    QFile old(OldSettingsFile());
    // The test for an empty folder matters because the path would otherwise be relative and could
    // find a file in the working directory.
    if (FSettingsFolder.isEmpty() || !old.exists() || !old.open(QIODevice::ReadOnly))
        return;
    const QString text = decodeText(old.readAll());
    old.close();

    TTreeParser parser(tree, key);
    // "\r\n" is tried first so that a Windows line end counts as one break and not as two.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString &line : lines) {
        // The first equals sign divides the line: "Dune = $000000FF" gives the category "Dune" and
        // the colour "$000000FF". Lines without one are skipped.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString category = line.left(equals).trimmed();
        const QString colour = line.mid(equals + 1).trimmed();
        if (!isColourText(colour))
            continue;
        if (TColorString *entry = parser.Find(category))
            entry->SetText(colour);
    }
    // The order matters: SaveColours() parses the tree anew, so it sees these colours only after
    // they are written back, and the old file is deleted only once saving has returned without
    // throwing.
    parser.WriteBack();
    SaveColours(tree, key);
    if (!QFile::remove(OldSettingsFile()))
        throw ProgramError(QStringLiteral("Unable to delete %1").arg(QDir::toNativeSeparators(OldSettingsFile())));
}

int TUserSettings::LoadColours(TLegendTree &tree, const QString &key)
{
    if (FSettingsFolder.isEmpty())
        return 0;
    const std::optional<IniDocument> document = IniDocument::load(SettingsFile());
    if (!document)
        return 0;
    TTreeParser parser(tree, key);
    int found = 0;
    for (const IniDocument::Entry &entry : document->entries(kSection)) {
        if (!isColourText(entry.value))
            continue;
        if (TColorString *colour = parser.Find(entry.key)) {
            colour->SetText(entry.value);
            // This counts lines, so a key that occurs twice adds two, and the later line's colour
            // is the one that stays.
            ++found;
        }
    }
    // With no match the tree is not touched at all.
    if (found > 0)
        parser.WriteBack();
    return found;
}

void TUserSettings::SaveColours(TLegendTree &tree, const QString &key)
{
    const QString path = SettingsFile();
    if (FSettingsFolder.isEmpty())
        throw ProgramError(unableToWrite(path));

    // What the file holds now stays: only the colours of the tree's categories change.
    IniDocument document;
    QByteArray before;
    if (QFileInfo::exists(path)) {
        QString reason;
        std::optional<IniDocument> read = IniDocument::load(path, IniDocument::RepeatedSections::FirstOnly, &reason);
        // An existing file that cannot be read stops the save, because writing an empty document
        // over it would lose its contents.
        if (!read)
            throw ProgramError(unableToWrite(path) + QStringLiteral("\n") + reason);
        document = std::move(*read);
        before = document.toBytes();
    }
    const TTreeParser parser(tree, key);
    for (const TCategoryEntry &category : parser.Categories()) {
        // Colour names where the colour has one, else "$" and eight hex digits; no colour is
        // always "$1FFFFFFF".
        const std::optional<quint32> value = category.Color->Color();
        // The entry's own text is the fallback, kept when it does not translate into a colour
        // value.
        QString colour = category.Color->Text();
        if (value && *value == colortext::kNoColor)
            colour = QString::fromLatin1(colortext::kNoColorText);
        else if (value)
            colour = colortext::ColorToText(*value);
        bool written = false;
        // Every line of the key, so that no older line of it reads back instead.
        for (const IniDocument::Entry &entry : document.entries(kSection)) {
            // Keys match without regard to case and the file's spelling is kept: a line "DUNE="
            // stays "DUNE=" for the tree's "Dune".
            if (QString::compare(entry.key, category.Value, Qt::CaseInsensitive) == 0) {
                document.setEntry(entry.line, entry.key, colour);
                written = true;
            }
        }
        if (!written)
            document.addEntry(kSection, category.Value, colour);
    }
    const QByteArray bytes = document.toBytes();
    // Both sides are the document's own output, so they are equal when no colour changed, and the
    // file is then left alone. The existence test makes sure a missing file is still created even
    // if there is nothing to put in it.
    if (bytes == before && QFileInfo::exists(path))
        return;

    // Leaving before commit() succeeds discards the temporary file and keeps the old one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ProgramError(unableToWrite(path));
}

std::optional<QString> TUserSettings::DefaultColour(const QString &category) const
{
    // Later loads and edits of the tree do not change this answer, which comes from the parser
    // made in the constructor.
    return FDefaultColours->ColorOf(category);
}
