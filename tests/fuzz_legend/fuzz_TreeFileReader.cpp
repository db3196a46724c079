// libFuzzer target: the legend tree file reader on arbitrary bytes. Any input must end in
// success or one of the reader's messages, without a crash, a hang or a read outside it.
#include "categories/uTreeFileReader.h"
#include "categories/uTreeParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TLegendTree tree;
    const treefile::TLoadResult result =
        treefile::LoadFromBytes(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)), tree);
    if (!result.ok && result.message.isEmpty())
        std::abort();
    // What was read must be walkable and indexable.
    TTreeParser parser(tree, QStringLiteral("Landscapes"));
    parser.WriteBack();
    (void)tree.NodeCount();
    return 0;
}
