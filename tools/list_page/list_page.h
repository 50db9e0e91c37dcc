#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <array>

namespace zephrane::testing {

inline constexpr int listPageVendors = 7;

// One emoji of a made list, as the page shows it and as an import must give it back.
struct MadeEmoji {
    QString number;
    QString code;  // "U+1F600", "U+1F468 U+200D U+1F301", ...
    QString name;  // as it reads; the page writes some of it as character references
    std::array<QByteArray, listPageVendors> pictures;  // PNG bytes; empty: the vendor has none
};

// A page made in the markup of the published full emoji list: a table whose group-head rows
// (bighead, mediumhead) are each followed by the caption row, and a row per emoji with its
// number, code, the browser's rendering, a cell per vendor with the picture as a base64 PNG data
// URI or a "miss" cell, the carriers' columns (some with pictures of their own) and the name.
struct ListPageLayout {
    int first = 0;  // the index of the first emoji; pages made together use different ones
    int rows = 3950;
    int groupRows = 40;  // emoji rows under each group head
    bool older = false;  // captions as older pages write them: "Appl\u1D48", "Twtr."
    // Pictures of noise, 128 px, rather than drawn emoji of 20 to 128 px: about 90 KB of page
    // a picture, to make very large pages.
    bool noisePictures = false;
};

// The emoji at an index: its code, name and, for each vendor, its picture or none.
MadeEmoji madeEmoji(int index, bool noisePictures = false);

// Writes the page; the № of each row is its place on the page, from 1.
void writeListPage(QIODevice& out, const ListPageLayout& layout);

// The same page as bytes, for small pages.
QByteArray listPage(const ListPageLayout& layout);

}  // namespace zephrane::testing
