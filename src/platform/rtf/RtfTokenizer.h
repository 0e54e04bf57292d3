#pragma once
#include <QByteArray>
#include <cstdint>

namespace platform::rtf {

// One lexical unit of an RTF stream. The tokenizer never allocates per token:
// `word` and `text` point into the input buffer, which must outlive them.
struct Token {
    enum Kind : std::uint8_t {
        GroupStart,    // {
        GroupEnd,      // }
        ControlWord,   // \word or \wordN (hasParam tells which)
        ControlSymbol, // \x for a non-letter x other than ' (e.g. \~ \- \* \\ \{ \})
        HexChar,       // \'hh: param holds the byte 0..255; no param when the hex was broken
        Text,          // a run of plain bytes (no \ { } and no CR/LF)
        Binary,        // the data of \binN: text/length point at the raw bytes
        End            // end of input
    };
    Kind kind = End;
    const char* text = nullptr; // word name, symbol, text run or binary data
    int length = 0;             // length of `text`
    bool hasParam = false;
    int param = 0; // numeric parameter, clamped to int range
};

// Splits RTF into tokens. Robust on any input: a truncated control word or
// \'h, a \binN beyond the end, a parameter with too many digits all produce
// tokens (never a crash or a read past the end).
class Tokenizer {
public:
    Tokenizer(const char* data, int size) : p_(data), end_(data + size) {}
    explicit Tokenizer(const QByteArray& a) : Tokenizer(a.constData(), int(a.size())) {}

    Token next();
    bool atEnd() const { return p_ >= end_; }
    // Bytes not yet consumed.
    int remaining() const { return int(end_ - p_); }

private:
    const char* p_;
    const char* end_;
};

// True when the token is the control word `name` (NUL-terminated).
bool isWord(const Token& t, const char* name);

} // namespace platform::rtf
