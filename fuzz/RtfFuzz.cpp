// Feeds arbitrary bytes to the RTF reader, then checks that what it read
// writes back to RTF that reads and writes again to the same bytes.
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdlib>
#include <cstdio>

#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfWriter.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray in(reinterpret_cast<const char*>(data), qsizetype(size));
    QTextDocument doc;
    platform::rtf::read(in, &doc);
    const QByteArray once = platform::rtf::write(&doc);
    QTextDocument again;
    platform::rtf::read(once, &again);
    const QByteArray twice = platform::rtf::write(&again);
    if (once != twice) {
        std::fprintf(stderr, "round trip differs:\n%s\n----\n%s\n", once.constData(), twice.constData());
        std::abort();
    }
    // Inserting at a cursor takes the same path as a paste.
    QTextCursor c(&again);
    c.setPosition(again.characterCount() / 2);
    platform::rtf::insert(in, c);
    return 0;
}
