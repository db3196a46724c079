#pragma once

// The user's own colours of a dataset's landscapes, kept from one run to the next in the
// dataset's settings folder (the per-user data folder, then the dataset's name):
//
//   UserSettings.ini   section "LandscapeColors", one "landscape=colour text" line each;
//   Landscapes.ini     the older form: "landscape=colour text" lines without a section,
//                      taken over once into UserSettings.ini and then deleted.
//
// The file is written through a temporary file that replaces it only once complete. Whatever
// else it holds (other sections, comments, colours of landscapes the tree no longer has) is
// written back as it was, and a line that is no colour is passed over when read, so a damaged
// or foreign file is read as far as it goes and never loses what it held.

#include "categories/uTreeParser.h"

#include <QString>

#include <memory>
#include <optional>

class TLegendTree;

class TUserSettings {
public:
    static constexpr const char *kSettingsFileName = "UserSettings.ini";
    static constexpr const char *kOldSettingsFileName = "Landscapes.ini";
    static constexpr const char *kSection = "LandscapeColors";

    /// Keeps the colours `tree` gives the categories below the node captioned `key` as the
    /// default colours; `baseFolder` holds the datasets' settings folders.
    TUserSettings(TLegendTree &tree, const QString &baseFolder, const QString &key);
    ~TUserSettings();

    /// The settings folder becomes the base folder's subfolder `name`, made when missing.
    /// False when it could not be made (then nothing is read, and saving fails).
    bool SetDataset(const QString &name);
    const QString &SettingsFolder() const { return FSettingsFolder; }
    QString SettingsFile() const;
    QString OldSettingsFile() const;

    /// Takes the colours of "Landscapes.ini", when there is one, into the tree and into
    /// "UserSettings.ini", then deletes it (it stays when the new file could not be written:
    /// throws ProgramError then).
    void MigrateOldColours(TLegendTree &tree, const QString &key);
    /// Gives the categories of the tree the colours stored for them; returns how many were
    /// found. A missing or unreadable file is no stored colours.
    int LoadColours(TLegendTree &tree, const QString &key);
    /// Stores the colours the tree gives its categories now. Throws ProgramError "Unable to
    /// write to <file>" when the file cannot be written (it then stays as it was).
    void SaveColours(TLegendTree &tree, const QString &key);

    /// The colour text the tree file gave `category`; nothing when it has no such category.
    std::optional<QString> DefaultColour(const QString &category) const;
    const TTreeParser &DefaultColours() const { return *FDefaultColours; }

private:
    std::unique_ptr<TTreeParser> FDefaultColours;
    QString FSettingsFolder;
    QString FBaseFolder;
};
