#pragma once

#include <QString>

/// The record of one node of the legend tree: seven texts that say what the node shows and
/// what a click on it does to the map. Stored in the tree file as 8-bit ANSI texts; held
/// here decoded.
struct TMyRec {
    QString Caption;       ///< text shown for the node
    QString Hint;          ///< tooltip of the node
    QString LayerRef;      ///< a map layer's name, or a file under the dataset's "spatialdata" folder
    QString ColorText;     ///< colour of the node's category as colour text; empty: no colour
    QString FieldName;     ///< attribute field the node classifies by
    QString CategoryValue; ///< a category value of that field; the key of the category's colour
    QString ExtraText;     ///< kept, not interpreted

    bool operator==(const TMyRec &) const = default;
};
