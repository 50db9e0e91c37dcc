// zephrane-batch: the window's road from chart to data-packet file, a check of a chart against
// its pictures, and tools for data-packet files, on the command line.

#include "chart/chart_layout.h"
#include "chart/vendor.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "cli/same_file.h"
#include "core/error.h"
#include "core/write_target.h"
#include "fonts/glyph_pictures.h"
#include "lists/svg_fill.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace zephrane;

// Kept apart from 1, which main returns for a failed run and check returns when it found problems,
// so that a script can tell a mistyped command line from bad data.
constexpr int exitWrongArguments = 2;

// Has to stay plain ASCII: overviewText reads it as Latin-1, where a UTF-8 dash would come out as
// three characters. The list of commands is written by hand and not made from commands(), so a
// command added there needs its line here too.
const char* const overview =
    "Turns an emoji chart and its folder of pictures into a data-packet file, checks a chart\n"
    "against its pictures, and reads, converts and unpacks data-packet files.\n"
    "\n"
    "Commands:\n"
    "  import     make a chart and its pictures from published emoji lists\n"
    "  generate   make a data-packet file from a chart and its pictures\n"
    "  check      list every picture, code and name that would keep generate from a whole set\n"
    "  dump       list a data-packet file's records\n"
    "  convert    save a data-packet file in the other form\n"
    "  extract    write a data-packet file's pictures into a folder\n"
    "  sheet      draw a data-packet file's pictures into one sprite sheet with a JSON index\n"
    "  help       show a command's usage\n"
    "\n"
    "'zephrane-batch help COMMAND' or 'zephrane-batch COMMAND --help' explains a command.\n"
    "\n"
    "Exit codes: 0 done (check: nothing wrong), 1 failed (check: something is wrong; the message\n"
    "says what), 2 wrong arguments.\n";

// Added to the help of generate and check, with a blank line first to part it from the paragraph
// before. It is read with QString::fromUtf8, so the three escaped bytes become one em dash; the
// backslash that follows them ends the last hex escape, which would otherwise take in any hex
// digit after it.
const char* const chartNotes =
    "\n\n"
    "The chart is read as the window reads it: semicolon-separated, the first line captions, the\n"
    "last line never a row; UTF-8, UTF-16 or UTF-32 with a byte-order mark, otherwise UTF-8\n"
    "when valid and Windows-1252 when not. A chart with no rows is refused, and a line longer\n"
    "than 4096 characters is cut with a warning. A vendor cell holding \"-\" or\n"
    "\"\xE2\x80\x94\" (em dash) has no picture.\n"
    "Picture names are looked up in the picture folder; a name that leads outside it (an\n"
    "absolute path, a \"..\" path component, or a link to a file elsewhere) is refused, and only\n"
    "regular files are read. A picture is PNG, or any other format that Qt reads (BMP, GIF,\n"
    "JPEG, ...), as its name's extension says; a name without an extension is read as PNG.\n"
    "Pictures over 4096 x 4096 pixels are refused.\n";

// Shared by the help of generate and convert. The refusal in its last sentence is the work of
// refuseOutputFiles, which both commands call before they start, so the text and those calls have
// to change together.
const char* const formNote =
    "\n\n"
    "An output file whose name ends in .xml is written in the XML form, any other in the binary\n"
    "form. An existing file is replaced only once the new one is complete; several files replace\n"
    "their names all or none. Two outputs that are one file, or an output that is an input, are\n"
    "refused.\n";

// Thrown for anything wrong with the command line, and turned into exit code 2 by main. It does
// not derive from std::exception, so a handler for that type lets it pass. Whether `what` holds a
// line break matters: run adds a usage line after one, and main prints the whole overview only
// when there is none.
struct WrongArguments {
    QString what;
};

// One command: its options and arguments, its help and what it does.
struct Command {
    // Compared exactly by find, letter case included, and put into the usage line by usageOf.
    QString name;
    QString description;
    // Adds the command's options and arguments to a parser. It also runs when only the help text
    // is wanted, on a parser that never parses anything, so it must not read values.
    std::function<void(QCommandLineParser&)> declare;
    // Gets the parser after a successful parse and returns the process's exit code. Arguments that
    // the parser cannot judge, such as a missing option or an unknown vendor, are reported by
    // throwing WrongArguments, to which run adds the command's usage line.
    std::function<int(const QCommandLineParser&)> run;
};

// Progress stays null when standard error is a pipe or a file, so that a log does not fill up with
// progress lines. Standard output plays no part in it: results may be piped away while progress
// still shows on the terminal.
batch::Output outputForTerminal() {
    batch::Output output;
    if (isatty(STDERR_FILENO)) output.progress = stderr;
    return output;
}

// For options that a command cannot do without. Absent and empty are told apart, so that --out ""
// from a script with an unset variable says "--out is empty". An optional option has to be tested
// with isSet first, since its absence throws here.
QString value(const QCommandLineParser& parser, const QString& option) {
    if (!parser.isSet(option)) throw WrongArguments{QStringLiteral("--%1 is missing").arg(option)};
    const QString given = parser.value(option);
    if (given.isEmpty()) throw WrongArguments{QStringLiteral("--%1 is empty").arg(option)};
    return given;
}

// "Appl, Goog, FB, ...": the vendors' names as the chart's captions give them.
QString vendorNames() {
    // Also called while vendorListNote is initialised, before main has built the application
    // object, so nothing that needs QCoreApplication may be used here.
    QStringList names;
    for (int vendor = 0; vendor < chart::vendorCount; ++vendor)
        names.append(chart::vendorName(vendor).toString());
    return names.join(QStringLiteral(", "));
}

// "all", or vendors' names separated by commas; in vendor order, each once.
std::vector<int> vendorList(const QString& list) {
    // Example, with Appl as vendor 0 and Goog as vendor 1: "Goog,appl,Goog" is collected as 1, 0,
    // 1, sorted to 0, 1, 1 and reduced to 0, 1. The result is never empty: even an empty text
    // splits into one empty name, which is refused.
    std::vector<int> vendors;
    const QStringList names = list.split(u',');
    for (const QString& name : names) {
        // Tested for each name, so "all,Goog" and "Goog,all" are both refused.
        if (name.trimmed().compare(u"all", Qt::CaseInsensitive) == 0) {
            if (names.size() > 1)
                throw WrongArguments{
                    QStringLiteral("\"all\" stands alone in \"%1\"").arg(quoted(list))};
            for (int vendor = 0; vendor < chart::vendorCount; ++vendor)
                vendors.push_back(vendor);
            // Already ascending and without repeats, so the sorting below is not needed.
            return vendors;
        }
        // split keeps empty pieces, so a doubled comma or one at the end, as in "Goog,", arrives
        // here as an empty name and is not passed over.
        if (name.trimmed().isEmpty())
            throw WrongArguments{
                QStringLiteral("a vendor name is empty in \"%1\"").arg(quoted(list))};
        const std::optional<int> index = vendorIndexOf(name.trimmed());
        if (!index) {
            throw WrongArguments{QStringLiteral("unknown vendor %1: a vendor is one of %2, or all")
                                     .arg(quoted(name), vendorNames())};
        }
        vendors.push_back(*index);
    }
    // std::unique drops only equal neighbours, so the sort has to come first. The ascending order
    // is also what the options' `vendors` lists promise to the commands.
    std::sort(vendors.begin(), vendors.end());
    vendors.erase(std::unique(vendors.begin(), vendors.end()), vendors.end());
    return vendors;
}

// A file or folder to write: "-" would be standard output, which takes neither.
QString outputPath(const QString& given, const char* argument, const char* what) {
    // Only the bare "-" is refused; "./-" passes and names a file, as the message says. The
    // refusal is needed because "-" does mean a standard stream elsewhere on this command line:
    // --chart and dump read standard input by it.
    if (given == u"-") {
        throw WrongArguments{QStringLiteral("%1 is \"-\": standard output takes no %2; ./- names "
                                            "one called \"-\"")
                                 .arg(QLatin1StringView(argument), QLatin1StringView(what))};
    }
    return given;
}

// Refuses two outputs that are one file, and an output that is an input, before anything is
// read or written.
void refuseSameFiles(const std::vector<batch::RoleOfFile>& inputs,
                     const std::vector<batch::RoleOfFile>& outputs) {
    // The clash comes back as a finished sentence, which becomes the message as it is. import
    // calls this directly because its output is a folder, to which the file checks of
    // refuseOutputFiles do not apply.
    if (const std::optional<QString> clash = batch::sameFileClash(inputs, outputs))
        throw WrongArguments{*clash};
}

// The same for outputs that are files, and an output that cannot be made where it is named (no
// such folder, a folder in its place): refused before a long run, not after it.
void refuseOutputFiles(const std::vector<batch::RoleOfFile>& inputs,
                       const std::vector<batch::RoleOfFile>& outputs) {
    // Clashes come first, so that a command line naming one file in two roles is told so whatever
    // state the target is in.
    refuseSameFiles(inputs, outputs);
    for (const batch::RoleOfFile& output : outputs)
        checkWriteTarget(output.path);
}

// "Goog=NotoColorEmoji.ttf": the vendor before the first "=", and the rest.
std::pair<int, QString> vendorAndPath(const QString& given, const char* option,
                                      const char* example) {
    // Cutting at the first "=" leaves a path free to hold more of them: "Goog=a=b.ttf" gives Goog
    // and "a=b.ttf". The test for a position above 0 covers both no "=" at all (-1) and nothing
    // before it (0), and keeps first() within the text.
    const qsizetype equals = given.indexOf(u'=');
    const std::optional<int> vendor =
        equals > 0 ? vendorIndexOf(given.first(equals).trimmed()) : std::nullopt;
    if (!vendor) {
        throw WrongArguments{
            QStringLiteral("%1 \"%2\" does not begin with a vendor and \"=\" (%3); a vendor "
                           "is one of %4")
                .arg(QLatin1StringView(option), quoted(given), QLatin1StringView(example),
                     vendorNames())};
    }
    // Reached only with a vendor found, so `equals` is a real position and equals + 1 is at most
    // the text's length. "Goog=" gives an empty path, which is left to the callers to refuse, each
    // in its own words.
    return {*vendor, given.sliced(equals + 1)};
}

// "Goog=NotoColorEmoji.ttf", "Appl=Emoji.ttc#1": a "#" with only digits after it ends the name
// and picks the collection's face; any other "#" belongs to the name. A vendor given more than
// once has several files that are one font.
std::vector<lists::FontSource> fontSources(const QStringList& given) {
    std::vector<lists::FontSource> fonts;
    for (const QString& font : given) {
        // Not const, unlike in svgSources, because the face number is cut off `path` below.
        auto [vendor, path] = vendorAndPath(font, "--font", "Goog=NotoColorEmoji.ttf");
        unsigned face = 0;
        // The last "#" is the one that counts. In "Emoji.ttc#1" it is at 9, so "1" becomes face 1
        // and the path is cut to "Emoji.ttc". In "a#b.ttf" the rest is no number, and in "a#"
        // there is no rest, so both stay whole as file names.
        const qsizetype hash = path.lastIndexOf(u'#');
        bool isFace = false;
        if (hash >= 0 && hash + 1 < path.size()) {
            // A number too large for an unsigned also leaves isFace false, and then the "#" and
            // its digits remain part of the name.
            face = path.sliced(hash + 1).toUInt(&isFace);
            if (isFace) path.truncate(hash);
        }
        // Has to follow the cutting of the face: "Goog=#1" has the path "#1", which is only seen
        // to be empty once "#1" is taken off.
        if (path.isEmpty())
            throw WrongArguments{QStringLiteral("--font \"%1\" names no file").arg(quoted(font))};
        // The order given is kept, and it matters between files of one vendor: a row is drawn by
        // the first of them that has its picture.
        fonts.push_back({vendor, path, isFace ? face : 0});
    }
    return fonts;
}

// "Twtr=twemoji/": one folder a vendor, and none for a font's vendor.
std::vector<lists::SvgSource> svgSources(const QStringList& given,
                                         const std::vector<lists::FontSource>& fonts) {
    // Takes the fonts already parsed, since the rule of one source a vendor spans both options. A
    // vendor is added at most once, so the list never grows past the number of vendors and the
    // plain search through it stays cheap.
    std::vector<lists::SvgSource> folders;
    for (const QString& folder : given) {
        const auto [vendor, path] = vendorAndPath(folder, "--svg", "Twtr=twemoji/");
        if (path.isEmpty())
            throw WrongArguments{
                QStringLiteral("--svg \"%1\" names no folder").arg(quoted(folder))};
        const QString name = chart::vendorName(vendor).toString();
        for (const lists::SvgSource& earlier : folders) {
            if (earlier.vendor == vendor)
                throw WrongArguments{QStringLiteral("--svg gives %1 twice").arg(name)};
        }
        // A font and an SVG folder of one vendor would both supply that vendor's <code>.png files,
        // and nothing on the command line says which should win.
        for (const lists::FontSource& font : fonts) {
            if (font.vendor == vendor)
                throw WrongArguments{
                    QStringLiteral("--font and --svg both give %1: one source a vendor").arg(name)};
        }
        folders.push_back({vendor, path, {}});
    }
    return folders;
}

// A number of pixels from `least` to `most` given to an option, or wrong arguments saying so.
int pixels(const QString& option, const QString& given, int least, int most) {
    // The flag is needed besides the range: toInt gives 0 for a text that is no number or does not
    // fit an int, and 0 is within the range of --gap. Without the flag, --gap abc would be taken
    // as a gap of 0.
    bool number = false;
    const int count = given.toInt(&number);
    if (!number || count < least || count > most) {
        throw WrongArguments{QStringLiteral("--%1 must be a number of pixels from %2 to %3")
                                 .arg(option)
                                 .arg(least)
                                 .arg(most)};
    }
    return count;
}

// A side of the pictures of a set or a sheet, --size or --max-side.
int pictureSide(const QCommandLineParser& parser, const QString& option) {
    // Starts at 1 because a side of 0 in PictureSize means "as the files are" and must not be
    // reachable by a typed number. The option has to be present, since value() throws when it is
    // not, so the caller tests the optional --max-side first.
    return pixels(option, value(parser, option), 1, maxPictureSizeSide);
}

// --size N and --size-up: the pictures' size, or as the files are when --size is not given.
PictureSize pictureSize(const QCommandLineParser& parser) {
    // --size-up alone is refused and not ignored: with no size there is nothing to scale up to.
    // The empty result has a side of 0, by which generate embeds the files as they are.
    const bool up = parser.isSet(QStringLiteral("size-up"));
    if (!parser.isSet(QStringLiteral("size"))) {
        if (up) throw WrongArguments{QStringLiteral("--size-up needs --size")};
        return {};
    }
    return {pictureSide(parser, QStringLiteral("size")), up};
}

// Set into the middle of a paragraph in the help of generate and of sheet, so it has no space or
// line break at its ends; the texts around it bring their own.
const QString scalingNote = QStringLiteral(
    "A picture larger than N on its longer side is scaled down to N, its aspect kept, by a "
    "Lanczos filter of three lobes on premultiplied colour (no dark or light fringe at its "
    "transparent edges); a smaller one is scaled up only with --size-up.");

// One declaration for generate and sheet, which read it differently: generate through pictureSize,
// where it needs --size beside it, and sheet directly, where --size is required anyway.
void declareSizeUp(QCommandLineParser& parser) {
    parser.addOption({QStringLiteral("size-up"),
                      QStringLiteral("Also scale up the pictures that are smaller than --size, "
                                     "by the same filter.")});
}

// The upper limit comes from the glyph drawing and not from maxPictureSizeSide, which bounds the
// pictures of generate and sheet. The help of import states the limit as a number of its own, so a
// change of maxGlyphSize has to be carried over there.
int fontSize(const QString& given) {
    return pixels(QStringLiteral("size"), given, 1, fonts::maxGlyphSize());
}

// Built once, when the program's static objects are initialised, and put into the --vendor help of
// both generate and check.
const QString vendorListNote =
    QStringLiteral(
        "VENDOR is one of %1 (letter case ignored), several of them separated by "
        "commas, or all.")
        .arg(vendorNames());

// The counterpart of chartSource, which reads these three options back by the same names. Nothing
// ties the two together at compile time: a name changed in one place only shows when the command
// is run.
void declareChartOptions(QCommandLineParser& parser) {
    parser.addOption({QStringLiteral("chart"),
                      QStringLiteral("The chart file; - reads standard input."),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("pictures"),
                      QStringLiteral("The folder that the chart's picture names are found in."),
                      QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("markup"),
                      QStringLiteral("First fill every empty cell with a numbered picture name "
                                     "(image001.png, image002.png, ...), row by row and left to "
                                     "right, as \"4. Markup empty cells\" does.")});
}

// Shared by generate and check, so that both see the same chart for the same options. Standard
// input becomes an ordinary path here, and everything after this, the comparison of inputs with
// outputs included, needs no special case for "-".
batch::ChartSource chartSource(const QCommandLineParser& parser) {
    const QString chart = value(parser, QStringLiteral("chart"));
    // "-" is standard input, as dump takes it.
    return {chart == u"-" ? QStringLiteral("/dev/stdin") : chart,
            value(parser, QStringLiteral("pictures")), parser.isSet(QStringLiteral("markup"))};
}

// Demands exactly `count` arguments. generate and check pass 0 and call it only for its refusal of
// stray words; the callers that index the result rely on the count having been met.
QStringList positional(const QCommandLineParser& parser, qsizetype count) {
    const QStringList arguments = parser.positionalArguments();
    // One too many has its own wording, so this test stands before the general one. at(count) is
    // the first argument that is not wanted.
    if (arguments.size() == count + 1) {
        throw WrongArguments{QStringLiteral("\"%1\" is one argument too many: %2 expected")
                                 .arg(quoted(arguments.at(count)))
                                 .arg(count)};
    }
    // Example: dump a b c has count 1 and three arguments, which gives 2 arguments too many, from
    // "b" on.
    if (arguments.size() > count) {
        throw WrongArguments{QStringLiteral("%1 arguments too many, from \"%2\" on: %3 expected")
                                 .arg(arguments.size() - count)
                                 .arg(quoted(arguments.at(count)))
                                 .arg(count)};
    }
    if (arguments.size() < count) {
        throw WrongArguments{
            QStringLiteral("%1 %2 expected, %3 given")
                .arg(count)
                .arg(count == 1 ? QStringLiteral("argument") : QStringLiteral("arguments"))
                .arg(arguments.size())};
    }
    return arguments;
}

// Declared ahead because the help command, written inside commands(), calls functions whose bodies
// come only after it.
QString usageOf(const Command& command);
QString usageLineOf(const Command& command);
QString overviewText();
const Command* find(const std::vector<Command>& all, const QString& name);
void print(std::FILE* stream, const QString& text);

// Makes a new list at each call. The help command calls it again to look up another command; that
// does not recurse, because the call sits in a lambda that runs only when help itself is carried
// out. Pointers from find point into one such list, so the list has to be kept as long as they are
// used.
std::vector<Command> commands() {
    return {
        {QStringLiteral("import"),
         QStringLiteral(
             "Reads published emoji lists and makes the folder DIR with a chart and its "
             "pictures: DIR/chart.csv, a line per emoji of the lists in their order (\u2116, code "
             "and name as the list gives them, a vendor cell empty where the list has that "
             "vendor's picture and \u2014 where it has none, and a closing Total line), and "
             "DIR/pictures/<Vendor>/<code>.png, each picture's bytes as the page embeds them, "
             "named so that --markup finds them by code.\nA LIST is a saved full emoji list "
             "page or the modifier-sequence page (HTML, its pictures embedded as base64 PNG "
             "data; columns found by their captions, superscript marks and dots after a "
             "vendor's name ignored), the emoji test file (emoji-test.txt: each "
             "fully-qualified line a row numbered from 1, with every vendor cell empty; lines "
             "of other statuses are left out and counted), or a chart of this program's own "
             "form (its caption line first, in UTF-8), whose rows are kept as they stand.\n"
             "--font VENDOR=FILE[#FACE] makes a colour emoji font the source of that vendor's "
             "pictures. A font is TrueType, OpenType, a collection of them, WOFF or WOFF2, told "
             "from its first bytes. A vendor given more than once has several files that are one "
             "font (a web font split by code point): each row is drawn by the first of them that "
             "shapes it as one glyph with a picture. Each row's code is shaped with the font, and "
             "when it becomes one glyph with a picture (U+FE0F, U+200D and other default-ignorable "
             "code "
             "points not counted), that picture is written as the vendor's <code>.png and the "
             "cell left empty for --markup; otherwise the cell says \u2014. A font fills only "
             "cells that its list left empty, never replacing a page's picture. Fonts of PNG "
             "bitmaps (CBDT, sbix) give each PNG's bytes as stored, from the strike nearest "
             "--size (default: the largest); fonts of COLR version 0 layers give the glyph "
             "drawn --size pixels to the em (default 72) with palette 0, as RGBA PNG, and fonts "
             "of COLR version 1 paint graphs likewise over each glyph's clip box; fonts of SVG "
             "glyphs give each glyph's element drawn by librsvg likewise, with the checks SVG "
             "files have. Glyphs stored otherwise (JPEG or TIFF strikes) get \u2014 and are "
             "counted per reason. #FACE picks a face of a collection (.ttc), from 0. A file "
             "that is no font, a font cut short, a face past the end or a font without colour "
             "glyphs ends the import with the font named; so does a font that changes while the "
             "import runs. A glyph over 4096 x 4096 pixels, of more than 4096 layers, or past "
             "the work a glyph or a font may take is a problem of its row.\n--svg VENDOR=DIR makes "
             "a folder of "
             "SVG files, as vendors publish them, the source of that vendor's pictures, once per "
             "vendor and never a font's vendor: each file that belongs to a row is drawn by "
             "librsvg --size pixels on its longer side (default 72), keeping its aspect ratio "
             "and transparency, and written as the vendor's <code>.png with the cell left empty "
             "for --markup; a row without a file says \u2014. The folder is read by code when most "
             "of its files' names spell one (1f98a.svg, 1F9ED.svg, emoji_u1f469_200d_1f4bb.svg: "
             "hexadecimal in either case, leading zeros or not, joined by -, _ or a space, U+FE0F "
             "or not), by name otherwise (the short name in lower case, letters folded to their "
             "base letter, apostrophes dropped, other runs of characters one -, a single skin "
             "tone moved to the end: woman-surfing-dark.svg; also <name>-default.svg). A file "
             "that two rows match, or two files that match one row, are problems naming both; "
             "files of no row are counted. A file that does not parse, refers to a file or URL "
             "(never followed), repeats <use> past what a picture needs, declares a size over "
             "4096 pixels or would take more than a few seconds or hundreds of megabytes to "
             "draw is a problem naming it. The files are drawn beside the reading, on up to four "
             "cores.\nAll or nothing: DIR "
             "is written "
             "under another name beside it and renamed into place at the end. A page that ends "
             "inside its table or a row (a download cut short), a NUL byte or one that is "
             "not UTF-8, elements open more than 512 deep, base64 that does "
             "not decode, a picture that is not a PNG, does not decode or is over 4096 x 4096 "
             "pixels or 64 MB, a "
             "row without a code, a code given twice or that is not characters, a name or code "
             "holding \";\" or a line break, a numbered row outside the emoji table: every such "
             "problem is listed with its list, line and \u2116 (the first 100), and nothing is "
             "left. DIR must not exist; a folder left beside it by a killed import is removed.\nOn "
             "a terminal a progress line shows how far it is; standard error "
             "ends with a line per list, one per vendor's font (each file's form, the rows drawn, "
             "those drawn as more than one glyph and those without a picture, per reason) or SVG "
             "folder, and one for them all.\n\nFor example:\n"
             "  zephrane-batch import full-emoji-list.html full-emoji-modifiers.html --out "
             "emoji\n  zephrane-batch import /usr/share/unicode/emoji/emoji-test.txt --font "
             "Goog=/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf --font "
             "Twtr=Twemoji.ttf --out emoji\n  zephrane-batch import emoji-test.txt --font "
             "Goog=0.woff2 --font Goog=1.woff2 --font Goog=2.woff2 ... --font Goog=10.woff2 "
             "--out emoji\n  zephrane-batch import emoji-test.txt --svg "
             "Twtr=twemoji/ --svg Wind=fluent/modern/ --size 72 --out emoji\n  zephrane-batch "
             "generate --chart emoji/chart.csv "
             "--pictures emoji/pictures --markup --vendor all --out emoji-{vendor}.xml"),
         [](QCommandLineParser& parser) {
             // The third text is how the argument appears in the usage line. The dots are only for
             // the reader; that at least one list is given is checked when the command runs.
             parser.addPositionalArgument(QStringLiteral("LIST"),
                                          QStringLiteral("Saved pages, test files and charts, "
                                                         "one or more."),
                                          QStringLiteral("LIST..."));
             parser.addOption({QStringLiteral("out"),
                               QStringLiteral("The folder to make; nothing may be there yet."),
                               QStringLiteral("DIR")});
             // May be repeated, as may --svg: the command reads these with values(), which gives
             // every occurrence, and refuseRepeatedOptions lets the two names through.
             parser.addOption({QStringLiteral("font"),
                               QStringLiteral("A colour emoji font for VENDOR's pictures; a "
                                              "vendor's several files are one font."),
                               QStringLiteral("VENDOR=FILE[#FACE]")});
             parser.addOption({QStringLiteral("svg"),
                               QStringLiteral("A folder of SVG files for VENDOR's pictures, once "
                                              "per vendor."),
                               QStringLiteral("VENDOR=DIR")});
             parser.addOption({QStringLiteral("size"),
                               QStringLiteral("The fonts' strike nearest N pixels, or the size "
                                              "COLR glyphs and SVG files are drawn at, 1 to 4096."),
                               QStringLiteral("N")});
             parser.addOption(
                 {QStringLiteral("quiet"), QStringLiteral("Tell nothing but failures.")});
         },
         [](const QCommandLineParser& parser) {
             batch::ImportOptions options;
             // One or more lists are accepted, so positional(), which demands a fixed number, does
             // not fit here. The order is kept, since the chart's rows follow the lists in their
             // order.
             options.lists = parser.positionalArguments();
             if (options.lists.isEmpty()) throw WrongArguments{QStringLiteral("no list given")};
             options.out = value(parser, QStringLiteral("out"));
             options.fonts = fontSources(parser.values(QStringLiteral("font")));
             // After the fonts, because each folder's vendor is compared with theirs.
             options.svgSets = svgSources(parser.values(QStringLiteral("svg")), options.fonts);
             // Without --size the number stays 0, which leaves each form of font its own default.
             // An empty value gets past isSet, but fontSize refuses it as no number.
             if (parser.isSet(QStringLiteral("size"))) {
                 options.fontSize = fontSize(parser.value(QStringLiteral("size")));
                 // The pictures embedded in a list page are written with the bytes they have, so
                 // without a font or an SVG folder the size would change nothing. It is refused so
                 // that nobody believes it did.
                 if (options.fonts.empty() && options.svgSets.empty())
                     throw WrongArguments{
                         QStringLiteral("--size is given without --font or --svg: it is "
                                        "the size of the pictures they draw")};
             }
             // Every list and every font file is compared with the folder to be made. A font's
             // role names its vendor, so that the message can say which of several --font options
             // clashes.
             std::vector<batch::RoleOfFile> inputs;
             for (const QString& list : options.lists)
                 inputs.push_back({QStringLiteral("the list"), list});
             for (const lists::FontSource& font : options.fonts) {
                 inputs.push_back(
                     {QStringLiteral("the %1 font").arg(chart::vendorName(font.vendor).toString()),
                      font.path});
             }
             // Not refuseOutputFiles, whose further check is meant for outputs that are files,
             // while this one is a folder that the import makes itself.
             refuseSameFiles(inputs, {{QStringLiteral("the output folder"), options.out}});
             options.quiet = parser.isSet(QStringLiteral("quiet"));
             // The progress stream is passed on even when quiet; importLists drops it then.
             batch::importLists(options, outputForTerminal());
             return 0;
         }},
        {QStringLiteral("generate"),
         QStringLiteral("Makes a data-packet file for each VENDOR, with one record per chart "
                        "row that has a picture from that vendor: the row number, the code, "
                        "the name and the picture file's bytes.\nAll or nothing: every picture "
                        "is read and decoded first; if any is missing, unreadable or not a "
                        "picture, every such problem is listed on standard error, as check "
                        "lists it, and no file is written. A code or name longer than its field "
                        "is cut and named in a warning. Standard error ends with one line per "
                        "vendor: its records and the rows without a picture.") +
             QString::fromUtf8(chartNotes) + QString::fromUtf8(formNote),
         [](QCommandLineParser& parser) {
             declareChartOptions(parser);
             parser.addOption({QStringLiteral("vendor"),
                               QStringLiteral("The vendors whose pictures go into files, one "
                                              "file each. ") +
                                   vendorListNote,
                               QStringLiteral("VENDOR")});
             parser.addOption({QStringLiteral("out"),
                               QStringLiteral("The file to write. With more than one vendor it "
                                              "must hold {vendor}, which each vendor's name "
                                              "replaces."),
                               QStringLiteral("FILE")});
             parser.addOption(
                 {QStringLiteral("size"),
                  QStringLiteral("Embed every picture at N pixels on its longer "
                                 "side, 1 to 4096. ") +
                      scalingNote +
                      QStringLiteral(" A scaled picture is written as the smaller of RGBA "
                                     "and palette PNG, which decode to the same pixels; any "
                                     "other is kept byte for byte, as is one whose longer "
                                     "side is N already."),
                  QStringLiteral("N")});
             declareSizeUp(parser);
             // A parser has no notion of options that exclude each other, so --verbose with
             // --quiet is accepted here and refused when the command runs.
             parser.addOption({QStringLiteral("verbose"),
                               QStringLiteral("List every row without a picture in the "
                                              "summaries, not only the first.")});
             parser.addOption({QStringLiteral("quiet"),
                               QStringLiteral("Tell nothing but problems and failures.")});
         },
         [](const QCommandLineParser& parser) {
             // Called only for its exception. Without it a stray word, such as the second half of
             // a path with an unquoted space, would be passed over in silence.
             positional(parser, 0);
             batch::GenerateOptions options;
             options.source = chartSource(parser);
             options.vendors = vendorList(value(parser, QStringLiteral("vendor")));
             options.out =
                 outputPath(value(parser, QStringLiteral("out")), "--out", "data-packet file");
             options.size = pictureSize(parser);
             // Without the placeholder every vendor's file would get the same name. The count is
             // taken after vendorList has dropped repeats, so --vendor Goog,Goog is one vendor and
             // needs none. With it, emoji-{vendor}.xml becomes emoji-Appl.xml, emoji-Goog.xml and
             // so on.
             if (options.vendors.size() > 1 && !options.out.contains(u"{vendor}")) {
                 throw WrongArguments{
                     QStringLiteral("--out must hold {vendor} when there is more than one "
                                    "vendor")};
             }
             std::vector<batch::RoleOfFile> outputs;
             // The names come from the same function that generate uses when it writes, so the
             // files checked here are the files written later.
             for (int vendor : options.vendors) {
                 outputs.push_back(
                     {QStringLiteral("the output for ") + chart::vendorName(vendor).toString(),
                      batch::outputFileFor(options.out, vendor)});
             }
             refuseOutputFiles({{QStringLiteral("the chart"), options.source.chart}}, outputs);
             // The pictures are inputs too, but which of them are used is known only once the
             // chart is read. So no output may lie in the picture folder at all, which keeps a run
             // from replacing a picture it reads.
             if (const std::optional<QString> clash = batch::insideFolderClash(
                     {QStringLiteral("the picture folder"), options.source.pictures}, outputs))
                 throw WrongArguments{*clash};
             const bool quiet = parser.isSet(QStringLiteral("quiet"));
             const bool verbose = parser.isSet(QStringLiteral("verbose"));
             if (quiet && verbose)
                 throw WrongArguments{QStringLiteral("--quiet and --verbose exclude each other")};
             // The two flags cannot both be set at this point, so the order of the tests does not
             // matter. Neither of them means Normal: summaries with shortened row lists.
             options.telling = quiet     ? batch::Telling::Quiet
                               : verbose ? batch::Telling::Verbose
                                         : batch::Telling::Normal;
             // A default Output has no progress stream, so generate shows none, even on a
             // terminal.
             batch::generate(options, batch::Output());
             return 0;
         }},
        {QStringLiteral("check"),
         QStringLiteral("Checks a chart against its picture folder without writing anything: "
                        "every picture that the chart names for each vendor (or for VENDOR) "
                        "is read and decoded once, and every code and name is held against its "
                        "field's width.\nStandard output gets the line "
                        "\"Row<TAB>Vendor<TAB>Picture<TAB>Problem\" and one such line per "
                        "problem: a missing file, one that is not readable, one that is not a "
                        "picture, a name that leads outside the folder, a code or name longer "
                        "than its field. Standard error gets a summary per vendor.\nExits with "
                        "0 when nothing is wrong, 1 when anything is.") +
             QString::fromUtf8(chartNotes),
         [](QCommandLineParser& parser) {
             declareChartOptions(parser);
             parser.addOption({QStringLiteral("vendor"),
                               QStringLiteral("Check only these vendors' pictures (all when "
                                              "not given). ") +
                                   vendorListNote,
                               QStringLiteral("VENDOR")});
         },
         [](const QCommandLineParser& parser) {
             positional(parser, 0);
             batch::CheckOptions options;
             options.source = chartSource(parser);
             // Only an absent --vendor means all. An empty one goes to vendorList as it is and is
             // refused there as an empty name, so a script's unset variable does not quietly widen
             // the check.
             options.vendors = vendorList(parser.isSet(QStringLiteral("vendor"))
                                              ? parser.value(QStringLiteral("vendor"))
                                              : QStringLiteral("all"));
             // The number of problems is not used as the exit code: only its low eight bits would
             // reach the shell, so 256 problems would look like none, and 2 would look like wrong
             // arguments.
             return batch::check(options, batch::Output()) == 0 ? 0 : 1;
         }},
        {QStringLiteral("dump"),
         QStringLiteral("Lists the records of a data-packet file of either form, one "
                        "tab-separated line each: No, Code, Name, the picture's size in bytes "
                        "and its SHA-256. A null value shows as \\N. In texts, tab, line feed, "
                        "carriage return and backslash show as \\t, \\n, \\r and \\\\, and each "
                        "byte of any other control character (C0, DEL, C1) or of what is not "
                        "UTF-8 as \\xHH, so that every record is one line and no terminal escape "
                        "is printed. Each line is written as its record is read; a damaged file "
                        "fails after the "
                        "lines of the records before the damage."),
         [](QCommandLineParser& parser) {
             parser.addPositionalArgument(QStringLiteral("FILE"),
                                          QStringLiteral("The data-packet file ('-' or "
                                                         "/dev/stdin reads standard input)."));
         },
         [](const QCommandLineParser& parser) {
             const QStringList arguments = positional(parser, 1);
             // "-" is replaced before the call, so dump itself only ever gets a path to open.
             batch::dump(arguments[0] == u"-" ? QStringLiteral("/dev/stdin") : arguments[0],
                         outputForTerminal());
             return 0;
         }},
        {QStringLiteral("convert"),
         QStringLiteral("Loads a data-packet file of either form and saves all its fields and "
                        "records in the form that OUT's name chooses.") +
             QString::fromUtf8(formNote),
         [](QCommandLineParser& parser) {
             parser.addPositionalArgument(QStringLiteral("IN"),
                                          QStringLiteral("The data-packet file to read."));
             parser.addPositionalArgument(QStringLiteral("OUT"),
                                          QStringLiteral("The file to write."));
         },
         [](const QCommandLineParser& parser) {
             const QStringList arguments = positional(parser, 2);
             // "-" is refused for OUT. For IN it gets no special meaning here, unlike in dump: it
             // is passed on just as it was typed.
             const QString out = outputPath(arguments[1], "OUT", "data-packet file");
             // Loading and saving under one name is refused even though the form could differ: the
             // form follows from the name, and the input would be replaced by the result.
             refuseOutputFiles({{QStringLiteral("the input"), arguments[0]}},
                               {{QStringLiteral("the output"), out}});
             batch::convert(arguments[0], out);
             return 0;
         }},
        {QStringLiteral("extract"),
         QStringLiteral("Writes each record's picture into DIR as <No>.png (null_<position>.png "
                        "for a record without a number; the second and later records of a "
                        "number get _2, _3, ...). DIR is made when missing.\nOnly new files are "
                        "written: when anything of a picture's name is already in DIR (a file, "
                        "a link, a pipe), extract stops with a message naming it and replaces "
                        "nothing. A run that fails, on that or on a damaged record, removes the "
                        "pictures it wrote; one that succeeds syncs them to the disk once at the "
                        "end."),
         [](QCommandLineParser& parser) {
             parser.addPositionalArgument(QStringLiteral("FILE"),
                                          QStringLiteral("The data-packet file to read."));
             parser.addPositionalArgument(QStringLiteral("DIR"),
                                          QStringLiteral("The folder to write into."));
         },
         [](const QCommandLineParser& parser) {
             const QStringList arguments = positional(parser, 2);
             // Neither check for outputs is made here. DIR may be a folder that exists already,
             // which refuseOutputFiles would turn down, and extract itself refuses to replace
             // anything in it.
             batch::extract(arguments[0], outputPath(arguments[1], "DIR", "folder"),
                            outputForTerminal());
             return 0;
         }},
        {QStringLiteral("sheet"),
         QStringLiteral(
             "Draws every record's picture of a data-packet file of either form into one PNG, "
             "SHEET.png, on a square grid: as many columns as the square root of the number of "
             "records, rounded up, and the rows they need, the records in their order along the "
             "rows. Each cell is N pixels square with G transparent pixels around it, so cells "
             "are N + 2G pixels apart and the sheet is columns \u00D7 (N + 2G) pixels wide. Each "
             "picture is drawn centred in its cell. ") +
             scalingNote +
             QStringLiteral(
                 " A record without a picture leaves its cell empty.\nBeside the sheet, "
                 "SHEET.json, its index, in UTF-8 JSON: an object with \"image\" (the sheet's "
                 "file name), \"width\" and \"height\" (the sheet's pixels), \"cell\" (N), "
                 "\"gap\" (G), \"columns\", \"rows\", and \"records\", an array with an "
                 "object for each record in order: \"No\" (a number), \"Code\" and \"Name\" "
                 "(texts; null where the record has none; bytes that are not UTF-8 become "
                 "U+FFFD), \"column\" and \"row\" of its cell (from 0), and \"x\", \"y\", "
                 "\"width\", \"height\", the picture's box in the sheet's pixels (width and "
                 "height 0 for a record without a picture).\nA sheet whose side would be longer "
                 "than S (and any over 4096, the largest picture that is read) is refused before "
                 "anything is drawn, and the message gives the largest N that fits. Records are "
                 "read a batch at a time, and a batch's pictures are drawn side by side on every "
                 "core, each into its own cell, so that the sheet is the same on any number of "
                 "cores; a batch holds at most 256 records and 32 MB of their files and decoded "
                 "pictures (or one picture larger than that): memory is the sheet's pixels, the "
                 "PNG made of them and a batch. A picture that cannot be read fails the "
                 "command, naming its record. The sheet and its index replace their names "
                 "together or not at all.\n\nFor example:\n  zephrane-batch sheet emojis.cds "
                 "--size 32 --out sheet-32.png"),
         [](QCommandLineParser& parser) {
             parser.addPositionalArgument(QStringLiteral("FILE"),
                                          QStringLiteral("The data-packet file to read."));
             parser.addOption({QStringLiteral("size"),
                               QStringLiteral("The cells' side, 1 to 4096."), QStringLiteral("N")});
             declareSizeUp(parser);
             parser.addOption({QStringLiteral("gap"),
                               QStringLiteral("Transparent pixels around each cell, 0 to 4096; "
                                              "1 when not given."),
                               QStringLiteral("G")});
             parser.addOption({QStringLiteral("max-side"),
                               QStringLiteral("The longest side the sheet may have, 1 to "
                                              "4096; 4096 when not given."),
                               QStringLiteral("S")});
             parser.addOption({QStringLiteral("out"),
                               QStringLiteral("The sheet to write, a name ending in .png; the "
                                              "index is written beside it with .json in place "
                                              "of .png."),
                               QStringLiteral("SHEET.png")});
             parser.addOption(
                 {QStringLiteral("quiet"), QStringLiteral("Tell nothing but failures.")});
         },
         [](const QCommandLineParser& parser) {
             batch::SheetCommandOptions options;
             // positional has made sure of exactly one argument, so taking the first needs no
             // further test.
             options.file = positional(parser, 1)[0];
             // --size is required here, unlike for generate: a cell needs a side, and pictureSide
             // throws when the option is absent.
             options.sheet.size = {pictureSide(parser, QStringLiteral("size")),
                                   parser.isSet(QStringLiteral("size-up"))};
             // When not given, the gap keeps the default that SheetOptions has, and so does the
             // longest side below. A gap of 0 is allowed and puts the cells edge to edge.
             if (parser.isSet(QStringLiteral("gap"))) {
                 options.sheet.gap =
                     pixels(QStringLiteral("gap"), parser.value(QStringLiteral("gap")), 0,
                            maxPictureSizeSide);
             }
             if (parser.isSet(QStringLiteral("max-side")))
                 options.sheet.maxSide = pictureSide(parser, QStringLiteral("max-side"));
             options.out = outputPath(value(parser, QStringLiteral("out")), "--out", "sheet");
             // The index takes its name from this one, so something has to stand before the
             // extension. A length of 4 means that the name is nothing but ".png", and "out/.png"
             // is the same inside a folder.
             if (!options.out.endsWith(u".png", Qt::CaseInsensitive) || options.out.size() == 4 ||
                 options.out.endsWith(u"/.png")) {
                 throw WrongArguments{
                     QStringLiteral("--out must name a .png file, beside which "
                                    "its index is written as a .json file")};
             }
             // Right only after the test above: the last four characters are then ".png" in some
             // letter case, so "a/s.PNG" gives "a/s.json".
             options.index = options.out.chopped(4) + QStringLiteral(".json");
             // The index is checked as an output of its own, since its name was never typed and a
             // clash would surprise: a data-packet file called s.json with --out s.png would have
             // its own index written over it.
             refuseOutputFiles({{QStringLiteral("the data-packet file"), options.file}},
                               {{QStringLiteral("the sheet"), options.out},
                                {QStringLiteral("its index"), options.index}});
             options.quiet = parser.isSet(QStringLiteral("quiet"));
             // Whether the sheet fits depends on the number of records, so it is known only once
             // the command is under way. It is still the options that have to change, so the
             // exception is turned into wrong arguments: exit code 2 with a usage line, not 1.
             try {
                 batch::sheet(options, outputForTerminal());
             } catch (const SheetTooLarge& tooLarge) {
                 throw WrongArguments{tooLarge.message()};
             }
             return 0;
         }},
        {QStringLiteral("help"),
         QStringLiteral("Shows a command's usage, as 'COMMAND --help' does; without COMMAND, what "
                        "every command does."),
         [](QCommandLineParser& parser) {
             parser.addPositionalArgument(QStringLiteral("COMMAND"),
                                          QStringLiteral("The command to explain."),
                                          QStringLiteral("[COMMAND]"));
         },
         [](const QCommandLineParser& parser) {
             // None or one argument is accepted, which positional() cannot express.
             const QStringList arguments = parser.positionalArguments();
             if (arguments.size() > 1) {
                 throw WrongArguments{
                     QStringLiteral("\"%1\" is one argument too many: at most 1 expected")
                         .arg(quoted(arguments.at(1)))};
             }
             if (arguments.isEmpty()) {
                 print(stdout, overviewText());
                 return 0;
             }
             // Held in a variable because `command` points into it and is used until the usage is
             // printed.
             const std::vector<Command> all = commands();
             const Command* command = find(all, arguments[0]);
             // Thrown while help is the running command, so run adds the usage line of help below
             // the message.
             if (!command)
                 throw WrongArguments{
                     QStringLiteral("no such command %1").arg(quoted(arguments[0]))};
             print(stdout, usageOf(*command));
             return 0;
         }},
    };
}

// A parser for one command, its options declared.
void prepare(QCommandLineParser& parser, const Command& command) {
    // Used both for parsing and for the help text, so the help shows exactly the options that are
    // accepted. The parser is filled through a reference because QCommandLineParser cannot be
    // copied or returned. addHelpOption takes the names h, help and help-all, which no command may
    // declare again.
    parser.setApplicationDescription(command.description);
    parser.addHelpOption();
    command.declare(parser);
}

QString usageOf(const Command& command) {
    QCommandLineParser parser;
    prepare(parser, command);
    // Qt names the program by the path it was started with, and knows no commands.
    QString help = parser.helpText();
    // Started as ./build/zephrane-batch, the line "Usage: ./build/zephrane-batch [options] FILE"
    // becomes "Usage: zephrane-batch dump [options] FILE". The match rests on the path being the
    // very text Qt put there, so it is taken from the same arguments(); if it did not match, the
    // line would stay as Qt wrote it.
    help.replace(
        QStringLiteral("Usage: ") + QCoreApplication::arguments().constFirst(),
        QStringLiteral("Usage: %1 %2").arg(QCoreApplication::applicationName(), command.name));
    return help;
}

// The first line of the usage and where the rest is: the whole of it would bury the message.
QString usageLineOf(const Command& command) {
    // section picks the first of the lines, which is the usage line because the help text opens
    // with it. The line break in the result is also what tells main not to print the overview.
    return usageOf(command).section(u'\n', 0, 0) +
           QStringLiteral("\nRun \"%1 help %2\" for its options.")
               .arg(QCoreApplication::applicationName(), command.name);
}

QString overviewText() {
    return QStringLiteral("Usage: %1 COMMAND [OPTIONS]\n       %1 --help | --version\n\n")
               .arg(QCoreApplication::applicationName()) +
           QLatin1StringView(overview);
}

const Command* find(const std::vector<Command>& all, const QString& name) {
    // The pointer is into the caller's vector and holds only while that vector lives unchanged.
    // Null means no such command, and both callers turn it into WrongArguments. "Dump" does not
    // find "dump".
    for (const Command& command : all) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

// Text for standard output goes the way of the commands' results, through writeResult. Messages go
// out with fputs, whose result is not looked at: when standard error fails there is nowhere left
// to say so. The UTF-8 bytes are a temporary that lives until the call is over, long enough for
// fputs.
void print(std::FILE* stream, const QString& text) {
    if (stream == stdout)
        batch::writeResult(stream, text.toUtf8());
    else
        std::fputs(text.toUtf8().constData(), stream);
}

// An option given twice would leave one of its values unsaid; --font is given once per font,
// --svg once per folder.
void refuseRepeatedOptions(const QCommandLineParser& parser) {
    // optionNames has an entry for each time an option was met, so --size 32 --size 64 gives
    // "size" twice. Flags count as well: --quiet --quiet is refused. Names come without their
    // dashes, which the message puts back, one for a single letter and two for a longer name.
    const QStringList found = parser.optionNames();
    for (const QString& name : found) {
        if (found.count(name) > 1 && name != u"font" && name != u"svg") {
            throw WrongArguments{QStringLiteral("%1%2 is given more than once")
                                     .arg(name.size() == 1 ? u"-" : u"--", name)};
        }
    }
}

int run(const QStringList& arguments) {
    const std::vector<Command> all = commands();
    // Entry 0 is the program. value(1) gives an empty text when there is no entry 1, where at(1)
    // would be out of range; an empty text is then reported as "no command".
    const QString first = arguments.value(1);
    // These count only in the first place, before any command. In "dump --help" the first argument
    // is the command, and its own parser meets the option further down.
    if (first == u"--help" || first == u"-h") {
        print(stdout, overviewText());
        return 0;
    }
    if (first == u"--version") {
        print(stdout, QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                    QCoreApplication::applicationVersion()));
        return 0;
    }
    // Points into `all`, which lives until run returns, so the handler at the end can still use
    // it.
    const Command* command = find(all, first);
    // No usage line is added here, as there is no command to take it from; main puts the overview
    // below the message instead.
    if (!command) {
        throw WrongArguments{first.isEmpty()
                                 ? QStringLiteral("no command")
                                 : QStringLiteral("unknown command %1").arg(quoted(first))};
    }
    QCommandLineParser parser;
    // The parse below is given the arguments without the program. parse() skips its first entry as
    // the program's name, and that is now the command's name: "dump a.cds" leaves a.cds as the
    // only positional argument. parse() is used and not process(), which would print Qt's own
    // message and end the program by itself.
    prepare(parser, *command);
    // Qt's text quotes the arguments it refuses.
    if (!parser.parse(arguments.mid(1)))
        throw WrongArguments{quoted(parser.errorText()) + u'\n' + usageLineOf(*command)};
    // Qt's help lists --help-all too; a batch tool has no options of Qt's to add to it.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        // Answered before the command checks anything, so "generate --help" works without its
        // required options. An option that the command does not know still fails first, in the
        // parse.
        print(stdout, usageOf(*command));
        return 0;
    }
    try {
        // Ahead of the command, which reads single values with value(): that gives the last of
        // several, and the earlier ones would be lost without a word.
        refuseRepeatedOptions(parser);
        return command->run(parser);
    } catch (WrongArguments& wrong) {
        // Caught by a reference that is not const, so the text is added to the exception itself
        // and the bare throw sends that same object on. Other exceptions pass by untouched: a
        // failed run is no reason to show the usage.
        wrong.what += u'\n' + usageLineOf(*command);
        throw;
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    // Has to come before anything opens a file: the system gives out the lowest free descriptor,
    // so with standard error closed the first file opened could become descriptor 2 and receive
    // the messages. The buffer is set next because setvbuf must come before the first output on
    // the stream.
    batch::holdClosedStandardStreams();
    // Results leave in large blocks, where the C library's default would write 4 KB at a time.
    if (!isatty(STDOUT_FILENO)) std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    // Needed before run: the usage texts read the arguments, and the name and version set below,
    // from the application.
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zephrane-batch"));
    // ZEPHRANE_VERSION has to expand to a string literal, since QStringLiteral takes nothing else.
    QCoreApplication::setApplicationVersion(QStringLiteral(ZEPHRANE_VERSION));
    try {
        const int exitCode = run(QCoreApplication::arguments());
        // Results may still wait in the 64 KB buffer when the command returns. Finishing them
        // inside the try means that an exception from it, for instance over a full disk, ends in
        // exit code 1 and not in the command's own code.
        batch::finishResults(stdout);
        return exitCode;
    } catch (const WrongArguments& wrong) {
        print(stderr, QStringLiteral("zephrane-batch: %1\n").arg(wrong.what));
        // A message with a line break already carries a command's usage line from run. One without
        // came from before a command was known, and then the list of commands is what helps.
        if (!wrong.what.contains(u'\n')) print(stderr, u'\n' + overviewText());
        return exitWrongArguments;
    } catch (const std::exception& failure) {
        // The arguments were fine and the work failed, so only the message is printed, with no
        // usage text to bury it.
        print(stderr, messageOf(failure) + u'\n');
        return 1;
    }
}
