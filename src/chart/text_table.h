#pragma once

#include "chart/text_decoding.h"

#include <QByteArray>
#include <QString>

namespace zephrane {

// A chart's text as the text box holds it: its lines joined by "\n", and how many there are
// (an empty text may hold one empty line or none).
struct TextTable {
    QString text;
    qsizetype lineCount = 0;
    QString note;  // how the file was read, where its reader should know: see encodingNote
};

// Cuts decoded text into lines at CR LF, a lone CR and a lone LF; a line break at the very end
// adds no line.
TextTable cutIntoLines(QString text);

// Reads and decodes a chart file into its lines, as the window opens one: a regular file only, so
// that a named pipe never holds the window up.
TextTable loadTextTable(const QString& path);

// A chart file read to be split and nothing else: its lines are decoded one at a time as they
// are asked for, so that a large chart takes little more memory than the rows made of it.
class ChartLines {
  public:
    // A chart file's whole content; a marked UTF-8 file with an invalid sequence fails.
    explicit ChartLines(QByteArray bytes);
    // A text already decoded and cut, its `lineCount` lines separated by "\n".
    ChartLines(QString text, qsizetype lineCount);

    qsizetype lineCount() const { return lineCount_; }
    // How the file was read, where its reader should know: see encodingNote.
    QString note() const { return encodingNote(text_.content, text_.encoding); }
    // About how many UTF-16 units the whole text takes.
    qsizetype units() const;
    // The next line, line 0 first, decoded no further than its first `limit` units; an empty
    // line past the end.
    QStringView next(qsizetype limit);
    // Back to line 0.
    void rewind() { position_ = 0; }

  private:
    QByteArray bytes_;  // the file, for the 8-bit encodings
    QString wide_;      // the whole text, for UTF-16 and UTF-32, no larger than their bytes
    EncodedText text_;
    qsizetype lineCount_ = 0;
    qsizetype position_ = 0;  // in bytes_'s content or in wide_
    QString line_;            // the line last decoded from bytes_
};

}  // namespace zephrane
