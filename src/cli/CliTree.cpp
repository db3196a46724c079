// delvescope-cli tree FILE.dat: a legend tree file as an indented outline, for publishers
// checking their files.
#include "cli/CliCommands.h"

#include "categories/uLegendTree.h"
#include "categories/uTreeFileReader.h"

namespace cli {
namespace {

// The return after the switch covers a value outside the three kinds, which is shown as an entry.
const char *kindName(TNodeKind kind)
{
    switch (kind) {
    case TNodeKind::Heading: return "heading";
    case TNodeKind::Group: return "group";
    case TNodeKind::Entry: return "entry";
    }
    return "entry";
}

/// A text in double quotes; quotes and control characters escaped, backslashes (common in
/// layer paths) left as they are.
QString quoted(const QString &text)
{
    // Control characters without a short form become two hexadecimal digits, so U+0001 reads \x01
    // and U+0085 reads \x85. That keeps each node on one line of the outline.
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == u'"')
            out += QStringLiteral("\\\"");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F || (c.unicode() >= 0x80 && c.unicode() < 0xA0))
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

// Builds one line without its break. Two blanks per level show the depth, so an entry at level 2
// starts after four. A node without a record ends after its text, with neither the fields nor the
// expanded mark.
QString outlineLine(const TLegendNode &node)
{
    QString line = QString(node.Level() * 2, QLatin1Char(' ')) + QLatin1String(kindName(node.Kind())) +
                   QLatin1Char(' ') + quoted(node.Text());
    if (!node.Record)
        return line + QStringLiteral(" (no record)");
    const TMyRec &r = *node.Record;
    // Points into the node's own record instead of copying six strings; the pointers are used only
    // within this call. Empty fields are printed too, as "", so the columns keep their order.
    const std::pair<const char *, const QString *> fields[] = {
        {"hint", &r.Hint},        {"layer", &r.LayerRef},      {"colour", &r.ColorText},
        {"field", &r.FieldName},  {"value", &r.CategoryValue}, {"extra", &r.ExtraText},
    };
    for (const auto &[name, value] : fields)
        line += QLatin1Char(' ') + QLatin1String(name) + QLatin1Char('=') + quoted(*value);
    if (node.IsExpanded())
        line += QStringLiteral(" [expanded]");
    return line;
}

} // namespace

// Returns 2 unless there is exactly one argument, and 1 when the file cannot be loaded.
int runTree(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.size() != 1) {
        err << "Usage: delvescope-cli tree FILE.dat\n";
        return 2;
    }
    TLegendTree tree;
    const treefile::TLoadResult result = treefile::LoadFromFile(args.first(), tree);
    // The tree is walked only after a successful load; on failure the loader's message is the
    // whole error text.
    if (!result.ok) {
        err << result.message << '\n';
        err.flush();
        return 1;
    }
    // Each node is written as it is visited, so the outline follows the order of the walk.
    TLegendTree::Walk(tree.Root(), [&out](const TLegendNode &node) {
        out << outlineLine(node) << '\n';
        return true;
    });
    out.flush();
    return 0;
}

} // namespace cli
