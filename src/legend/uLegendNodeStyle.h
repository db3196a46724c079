#pragma once

#include "categories/uLegendTree.h"

#include <QFont>

/// The font a node of `kind` is drawn in, given the tree's font: a heading bold italic at
/// 9 points, a group bold, an entry the tree's font itself.
QFont LegendNodeFont(TNodeKind kind, const QFont &treeFont);
