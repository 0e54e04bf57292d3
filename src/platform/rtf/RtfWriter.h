#pragma once
#include <QByteArray>
#include <QString>

class QTextDocument;

namespace platform::rtf {

// Writes a QTextDocument (or a character range of it) as RTF:
//   {\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fnil\fcharset0 Arial;}...}
//   {\colortbl ;\red..\green..\blue..;...}\viewkind4\uc1 \pard\ql ...
// Fonts in use are numbered from 0 in order of first use; colours from 1 in
// order of first use (0 is "auto"). Every run carries an explicit \fN\fsN;
// \cfN for its text colour and \highlightN for its back colour (the reader
// takes \cbN and \chcbpatN too). Non-ASCII is written \uN? and \, {, } are
// escaped. The output is deterministic: write(read(write(d))) == write(d).
QByteArray write(const QTextDocument* doc);
// Characters [start, start+length) of the document (document positions).
QByteArray write(const QTextDocument* doc, int start, int length);

inline QString writeString(const QTextDocument* doc) { return QString::fromLatin1(write(doc)); }

} // namespace platform::rtf
