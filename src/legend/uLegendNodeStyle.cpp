/*
 * Starts from a copy of the tree's font, so whatever a kind does not set, such as the family,
 * carries over.
 */
#include "legend/uLegendNodeStyle.h"

QFont LegendNodeFont(TNodeKind kind, const QFont &treeFont)
{
    QFont font = treeFont;
    switch (kind) {
    case TNodeKind::Heading:
        font.setBold(true);
        font.setItalic(true);
        font.setPointSize(9);
        break;
    case TNodeKind::Group:
        font.setBold(true);
        break;
    case TNodeKind::Entry:
        break;
    }
    return font;
}
