// zephrane-batch: the window's road from chart to data-packet file, and tools for such files,
// on the command line.

#include "batch/commands.h"
#include "export/vendor.h"
#include "platform/error/error.h"

#include <QCoreApplication>
#include <QStringList>

#include <unistd.h>
#include <cstdio>
#include <optional>

namespace {

// Printed as it stands to stdout for --help and to stderr after a wrong command line, so it brings
// its own final line break. The vendor names must agree with what vendorIndexOf accepts.
constexpr const char* usage =
    "usage: zephrane-batch generate --chart FILE --pictures DIR --vendor VENDOR [--markup] --out "
    "FILE\n"
    "       zephrane-batch dump FILE\n"
    "       zephrane-batch convert IN OUT\n"
    "       zephrane-batch extract FILE DIR\n"
    "       zephrane-batch --help | --version\n"
    "\n"
    "VENDOR is one of Appl, Goog, FB, Wind, Twtr, Joy, Sams. A file whose name ends in .xml is\n"
    "written in the XML form, any other in the binary form.\n";

// Thrown for mistakes in the command line. It does not derive from std::exception, so main tells
// it apart from a failed command and adds the usage text.
struct WrongArguments {
    QString what;
};

// Only a missing option is refused; an empty value that was given passes.
QString required(const std::optional<QString>& value, const char* option) {
    if (!value)
        throw WrongArguments{QStringLiteral("%1 is missing").arg(QLatin1StringView(option))};
    return *value;
}

zephrane::batch::GenerateOptions generateOptions(const QStringList& arguments) {
    std::optional<QString> chart, pictures, vendor, out;
    bool markup = false;
    for (qsizetype at = 0; at < arguments.size(); ++at) {
        const QString& option = arguments[at];
        if (option == u"--markup") {
            markup = true;
            continue;
        }
        // Points at the variable that the option fills, or null for an unknown option. A repeated
        // option overwrites its earlier value.
        std::optional<QString>* slot = option == u"--chart"      ? &chart
                                       : option == u"--pictures" ? &pictures
                                       : option == u"--vendor"   ? &vendor
                                       : option == u"--out"      ? &out
                                                                 : nullptr;
        if (!slot) throw WrongArguments{QStringLiteral("unknown option %1").arg(option)};
        // The next argument is taken as the value whatever it looks like: in "--chart --markup"
        // the chart is named "--markup" and no markup is asked for.
        if (at + 1 >= arguments.size())
            throw WrongArguments{QStringLiteral("%1 needs a value").arg(option)};
        *slot = arguments[++at];
    }
    zephrane::batch::GenerateOptions options;
    options.chart = required(chart, "--chart");
    options.pictures = required(pictures, "--pictures");
    options.out = required(out, "--out");
    const std::optional<int> vendorIndex = zephrane::vendorIndexOf(required(vendor, "--vendor"));
    // The vendor can be dereferenced here because required has already thrown if it was missing.
    if (!vendorIndex) throw WrongArguments{QStringLiteral("unknown vendor %1").arg(*vendor)};
    options.vendorIndex = *vendorIndex;
    options.markup = markup;
    return options;
}

// Must run before the arguments are indexed, since reading past the end of a QStringList is not
// allowed.
void expectCount(const QStringList& arguments, qsizetype count) {
    if (arguments.size() != count)
        throw WrongArguments{QStringLiteral("%1 arguments expected").arg(count)};
}

int run(const QStringList& arguments) {
    zephrane::batch::Output output;
    // Progress is shown only on a terminal, so a redirected error stream does not fill with
    // overwritten lines.
    if (isatty(STDERR_FILENO)) output.progress = stderr;
    // Without arguments, value(0) gives an empty string instead of failing, and the last branch
    // reports "no command".
    const QString command = arguments.value(0);
    const QStringList rest = arguments.mid(1);
    if (command == u"--help") {
        std::fputs(usage, stdout);
    } else if (command == u"--version") {
        std::printf("zephrane-batch %s\n", ZEPHRANE_VERSION);
    } else if (command == u"generate") {
        zephrane::batch::generate(generateOptions(rest), output);
    } else if (command == u"dump") {
        expectCount(rest, 1);
        zephrane::batch::dump(rest[0], output);
    } else if (command == u"convert") {
        expectCount(rest, 2);
        zephrane::batch::convert(rest[0], rest[1]);
    } else if (command == u"extract") {
        expectCount(rest, 2);
        zephrane::batch::extract(rest[0], rest[1], output);
    } else {
        throw WrongArguments{command.isEmpty() ? QStringLiteral("no command")
                                               : QStringLiteral("unknown command %1").arg(command)};
    }
    return 0;
}

}  // namespace

// The exit status is 0 on success, 1 when a command fails and 2 for wrong arguments. The
// application object comes first because arguments() needs it; mid(1) drops the program's name.
int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    try {
        return run(QCoreApplication::arguments().mid(1));
    } catch (const WrongArguments& wrong) {
        std::fprintf(stderr, "zephrane-batch: %s\n%s", qPrintable(wrong.what), usage);
        return 2;
    } catch (const std::exception& failure) {
        // The message is passed as an argument and not as the format, so a percent sign in a path
        // prints as it is.
        std::fprintf(stderr, "%s\n", qPrintable(zephrane::messageOf(failure)));
        return 1;
    }
}
