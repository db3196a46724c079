#pragma once

// The command line the drawing benchmarks share: PROJECT [--size WxH] [--runs N].

#include <QSize>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <optional>

struct RenderBenchArgs {
    QString project;
    QSize size{1920, 1080};
    int runs = 5;
};

/// The arguments after the program's name; prints the usage of `program` and gives nothing
/// when there is no project.
inline std::optional<RenderBenchArgs> readRenderBenchArgs(const QStringList &args, const char *program)
{
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s PROJECT [--size WxH] [--runs N]\n", program);
        return std::nullopt;
    }
    RenderBenchArgs out;
    out.project = args[1];
    for (int i = 2; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--size")) {
            const QStringList p = args[i + 1].split('x');
            out.size = QSize(p.value(0).toInt(), p.value(1).toInt());
        } else if (args[i] == QLatin1String("--runs")) {
            out.runs = std::max(1, args[i + 1].toInt());
        }
    }
    return out;
}
