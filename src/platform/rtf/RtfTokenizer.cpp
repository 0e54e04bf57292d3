#include "platform/rtf/RtfTokenizer.h"

#include <climits>
#include <cstring>

namespace platform::rtf {

namespace {
inline bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

bool isWord(const Token& t, const char* name)
{
    return t.kind == Token::ControlWord && int(std::strlen(name)) == t.length &&
           std::memcmp(t.text, name, size_t(t.length)) == 0;
}

Token Tokenizer::next()
{
    Token t;
    // CR and LF are not content in RTF; skip them between tokens.
    while (p_ < end_ && (*p_ == '\r' || *p_ == '\n'))
        ++p_;
    if (p_ >= end_)
        return t;
    const char c = *p_;
    if (c == '{') {
        ++p_;
        t.kind = Token::GroupStart;
        return t;
    }
    if (c == '}') {
        ++p_;
        t.kind = Token::GroupEnd;
        return t;
    }
    if (c != '\\') {
        const char* s = p_;
        while (p_ < end_ && *p_ != '\\' && *p_ != '{' && *p_ != '}' && *p_ != '\r' && *p_ != '\n')
            ++p_;
        t.kind = Token::Text;
        t.text = s;
        t.length = int(p_ - s);
        return t;
    }
    ++p_; // the backslash
    if (p_ >= end_) {
        // A lone backslash at the end: nothing to read.
        t.kind = Token::End;
        return t;
    }
    if (isLetter(*p_)) {
        const char* s = p_;
        // Control words are at most 32 letters; longer runs are cut so that a
        // garbage run cannot make one huge token.
        while (p_ < end_ && isLetter(*p_) && p_ - s < 32)
            ++p_;
        t.kind = Token::ControlWord;
        t.text = s;
        t.length = int(p_ - s);
        bool neg = false;
        if (p_ < end_ && *p_ == '-' && p_ + 1 < end_ && isDigit(p_[1])) {
            neg = true;
            ++p_;
        }
        if (p_ < end_ && isDigit(*p_)) {
            long long v = 0;
            while (p_ < end_ && isDigit(*p_)) {
                if (v < 100000000000LL)
                    v = v * 10 + (*p_ - '0');
                ++p_;
            }
            if (neg)
                v = -v;
            if (v > INT_MAX)
                v = INT_MAX;
            if (v < INT_MIN)
                v = INT_MIN;
            t.hasParam = true;
            t.param = int(v);
        }
        // One space after a control word is its delimiter, not text.
        if (p_ < end_ && *p_ == ' ')
            ++p_;
        if (t.length == 3 && std::memcmp(t.text, "bin", 3) == 0 && t.hasParam) {
            // \binN: the next N bytes are data, whatever they hold. Clamp to
            // what is left so a huge N cannot read past the end.
            long long n = t.param < 0 ? 0 : t.param;
            if (n > end_ - p_)
                n = end_ - p_;
            t.kind = Token::Binary;
            t.text = p_;
            t.length = int(n);
            p_ += n;
        }
        return t;
    }
    if (*p_ == '\'') {
        ++p_;
        int hi = p_ < end_ ? hexValue(*p_) : -1;
        int lo = (hi >= 0 && p_ + 1 < end_) ? hexValue(p_[1]) : -1;
        t.kind = Token::HexChar;
        if (hi >= 0 && lo >= 0) {
            t.param = hi * 16 + lo;
            p_ += 2;
            t.hasParam = true;
        } else if (hi >= 0) {
            ++p_; // a broken \'h: dropped, the digit with it
        }
        return t;
    }
    if (*p_ == '\r' || *p_ == '\n') {
        // "\<newline>" is the same as \par.
        ++p_;
        static const char par[] = "par";
        t.kind = Token::ControlWord;
        t.text = par;
        t.length = 3;
        return t;
    }
    t.kind = Token::ControlSymbol;
    t.text = p_;
    t.length = 1;
    ++p_;
    return t;
}

} // namespace platform::rtf
