#pragma once

#include "common/uSortedNames.h"

#include <QString>

/// What the program keeps about the open dataset, read and written by the subsystems.
struct TProjectState {
    QString FDatasetRoot;      ///< folder of the open dataset, ending in a separator
    QString FProjectName;      ///< registry name of the open dataset; empty while none is open
    QString FProjectFilePath;  ///< the open project file (".ttkgp"); empty when none
    TSortedNames FLabelsOffLayers; ///< layers whose configured labels the user switched off
    TSortedNames FProjectLayers;   ///< layers that came with the project (cannot be removed)
    bool FNoLabels = false;    ///< open every dataset without labels ("/nl")
};
