// The letters' rich text as RTF: a writer and a reader for the subset a letter uses, between RTF
// source and a QTextDocument.
//
// The subset: font table and \f, font size \fs, \b, \i, \ul, paragraph alignment \ql \qc \qr
// (\qj read as justified), indents \li \ri \fi, \pard, \par, \line, \tab, bulleted paragraphs
// ({\*\pn\pnlvlblt ...}), Windows-1252 text with \'xx and other characters as \uN with a one-character
// fallback. The writer's output is 7-bit ASCII. It writes every run of equal formatting as one
// group holding its whole text, so a text typed in one formatting (a mail-merge placeholder such as
// "<<Name>>") stands whole in the source. The reader reads everything the writer writes and skips
// control words it does not know and the groups of destinations it does not use ({\*...},
// colour table, style sheet, information, pictures, headers and footers, rendered bullet texts).
//
// Lengths: document units are screen pixels at 96 dpi, 15 twips each. A bulleted paragraph's
// bullet indent is its list's indent times the document's indent width.
#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace platform::rtf {

inline constexpr int kTwipsPerUnit = 15;

// The document as RTF.
QByteArray write(const QTextDocument& document);

// Replaces the document's content with the RTF's. False (document left empty) when the text is
// not RTF (it does not begin with "{\rtf").
bool read(const QByteArray& rtf, QTextDocument& document);

// A plain text as RTF text: '\', '{' and '}' escaped, line breaks (CR LF, LF, CR, U+2028) as
// \line, tabs as \tab, characters of Windows-1252 beyond ASCII as \'xx, any other as \uN?.
QByteArray escapeText(const QString& text);

} // namespace platform::rtf
