/*
 * Folds a name and cuts it into words, moves a lone skin tone's words to the end, and joins the
 * words with "-".
 */
#include "chart/name_spelling.h"

#include <array>

namespace zephrane {
namespace {

bool isApostrophe(QChar c) {
    return c == u'\'' || c == u'\u2019' || c == u'\u2018' || c == u'\u02bc';
}

// Lower case, base letters, apostrophes dropped, other runs one "-": its words.
QStringList wordsOf(QStringView name) {
    // Decomposition splits "ñ" into "n" and a combining mark, so that the loop can drop the mark
    // alone.
    const QString folded = name.toString().toLower().normalized(QString::NormalizationForm_D);
    QStringList words;
    QString word;
    for (QChar c : folded) {
        // Skipped without ending the word: "man's" gives "mans", not "man-s".
        if (c.isMark() || isApostrophe(c)) continue;
        if (c.isLetterOrNumber()) {
            word += c;
        } else if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
    }
    // No separator follows the last word to store it.
    if (!word.isEmpty()) words.append(word);
    return words;
}

}  // namespace

QString nameSpelling(QStringView shortName) {
    QStringList words = wordsOf(shortName);
    // Where "<tone> skin tone" stands: "light", "medium-light", "medium", "medium-dark", "dark".
    qsizetype toneAt = -1;
    qsizetype toneWords = 0;
    int tones = 0;
    for (qsizetype at = 1; at + 1 < words.size(); ++at) {
        if (words[at] != u"skin" || words[at + 1] != u"tone") continue;
        const QString& shade = words[at - 1];
        if (shade != u"light" && shade != u"medium" && shade != u"dark") continue;
        ++tones;
        // In "medium-light skin tone", "skin" is word 2, so the tone is the two words from 0.
        const bool medium = shade != u"medium" && at >= 2 && words[at - 2] == u"medium";
        toneAt = at - (medium ? 2 : 1);
        toneWords = medium ? 2 : 1;
    }
    // A name with two tones keeps its word order, "skin tone" included.
    if (tones == 1) {
        const QStringList tone = words.mid(toneAt, toneWords);
        // "man dark skin tone bald" loses three words from 1, leaving "man bald".
        words.remove(toneAt, toneWords + 2);
        words.append(tone);
    }
    return words.join(u'-');
}

QStringList nameSpellings(QStringView shortName) {
    const QString spelling = nameSpelling(shortName);
    // Otherwise a name without words would give "-default".
    if (spelling.isEmpty()) return {};
    return {spelling, spelling + QStringLiteral("-default")};
}

}  // namespace zephrane
