#pragma once
// Shared helpers for the benchmark programs: a QApplication on the offscreen
// platform and a way to print the figures ./bench.sh collects.
#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>

#include "platform/ScreenTransport.h"
#include "platform/TextRendering.h"

namespace benchsupport {

// A script of `words` words in paragraphs of 40, Arial 27 as the editor holds it.
inline QString scriptRtf(int words)
{
    QString s = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs54 ");
    s.reserve(words * 9 + 100);
    for (int i = 0; i < words; ++i) {
        s += QStringLiteral("word");
        s += QString::number(i % 997);
        s += (i % 40 == 39) ? QStringLiteral("\\par ") : QStringLiteral(" ");
    }
    s += QLatin1Char('}');
    return s;
}

inline void printFigure(const std::string& name, double value, const std::string& unit)
{
    std::printf("figure %s %.3f %s\n", name.c_str(), value, unit.c_str());
    std::fflush(stdout);
}

} // namespace benchsupport

// main() for a benchmark program: runs the registered benchmarks, then the
// function that prints the figures.
#define CORVANE_BENCH_MAIN(printFigures)                                                                               \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                                            \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                                                   \
        platform::configureTextRendering();                                                                            \
        platform::configureScreenTransport();                                                                          \
        QApplication app(argc, argv);                                                                                  \
        platform::widenScreenSendBuffer();                                                                             \
        ::benchmark::Initialize(&argc, argv);                                                                          \
        ::benchmark::RunSpecifiedBenchmarks();                                                                         \
        ::benchmark::Shutdown();                                                                                       \
        printFigures();                                                                                                \
        return 0;                                                                                                      \
    }
