#include <gtest/gtest.h>

#include "files/TextCodec.h"

namespace {

TEST(TextCodec, Utf8WhenValidElseWindows1252)
{
    struct Case {
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {QByteArray("\xEF\xBB\xBFna\xC3\xAFve"), QString::fromUtf8("naïve")},  // BOM dropped
        {QByteArray("caf\xC3\xA9 \xE2\x82\xAC"), QString::fromUtf8("café €")}, // UTF-8 without BOM
        {QByteArray("caf\xE9"), QString::fromUtf8("café")},                    // lone Latin byte
        {QByteArray("\x93q\x94 \x80 \x9F"), QString::fromUtf8("“q” € Ÿ")},     // 0x80-0x9F table
        {QByteArray("\xC0\xAF"), QString::fromUtf8("À¯")},                     // overlong: not UTF-8
        {QByteArray("ab\xE2\x82"), QString::fromUtf8("abâ‚")},                 // cut-off sequence
        {QByteArray("\xED\xA0\x80"), QString::fromUtf8("í\u00A0€")},           // surrogate: not UTF-8
    };
    for (const Case& c : cases)
        EXPECT_EQ(files::decodeText(c.bytes), c.expected) << c.bytes.toHex().toStdString();
}

} // namespace
