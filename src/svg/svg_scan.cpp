#include "svg/svg_scan.h"

#include "core/error.h"

#include <pugixml.hpp>

#include <QHash>
#include <QString>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// librsvg draws a document whole and cannot be stopped once it draws, nor told how much memory
// it may take; a limit on the process (RLIMIT_AS, RLIMIT_CPU) would end every other picture and
// the program with it. So each document is read here first, by pugixml, and refused when what
// it could cost is past a picture's share: its elements and their nesting as they stand, then
// what drawing them costs with every reference followed (a <use>, a url(#...), an href), each
// element counted as covering the whole picture (a filter its region, where that is known). The
// bounds hold whatever the library would do with the document, and are far above what the published
// sets' files need (a few thousand elements, nesting below 10).
namespace zephrane::svg {
namespace {

constexpr qsizetype maxElements = 100'000;
constexpr int maxDepth = 64;
// Elements drawn once the references are followed: a "billion laughs" of <use> stops here.
constexpr double maxDrawn = 250'000;
// Work in pixels filled, about 0.45 ns each on one core here. A blur costs 450 fills a pixel
// (75 to 200 ns, whatever its radius: 2,000 blurs at 72 px take 0.9 to 2.1 s), lighting 150,
// another filter primitive 20 (2,000 offsets take 34 ms), a morphology besides twice its width a
// pixel, a convolution its kernel, turbulence its octaves. The bound keeps the longest drawing
// to a few seconds.
constexpr double maxWork = 1e10;
constexpr double blurWork = 450;
constexpr double lightingWork = 150;
constexpr double primitiveWork = 20;
// A path costs besides for its edges, each of which may cross every row of the picture: 700,000
// segments drawn 4,096 px high take 10 s.
constexpr double pathNumberWork = 3;
// A filter's picture, of the drawing's size, made, cleared and copied whatever the filter's
// region.
constexpr double filterLayerWork = 8;
// Memory: pictures of the drawing's size held at once (groups drawn apart, a filter's source,
// its alpha, its results).
constexpr double maxLayerBytes = 320.0 * 1024 * 1024;
constexpr double filterLayers = 3;
// Turbulence costs its octaves a pixel; past 10 they add nothing to be seen.
constexpr int maxTurbulenceOctaves = 10;
constexpr int maxKernelOrder = 9;

[[noreturn]] void refuse(const QString& why) {
    throw Error(why);
}

std::string_view localName(std::string_view name) {
    const size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool startsWithNoCase(std::string_view text, std::string_view start) {
    if (text.size() < start.size()) return false;
    for (size_t at = 0; at < start.size(); ++at) {
        if (std::tolower(static_cast<unsigned char>(text[at])) != start[at]) return false;
    }
    return true;
}

QString shownReference(std::string_view reference) {
    return quoted(QString::fromUtf8(reference.data(), qsizetype(reference.size())), 80);
}

// An element's references to others of the document, by id, and how many times each is drawn.
struct Reference {
    std::string_view id;
    double times = 1;
};

// Every url(...) of a CSS value or presentation attribute: only "url(#id)" refers within the
// document; any other is a file or a URL.
void urlReferences(std::string_view text, double times, std::vector<Reference>& references) {
    // Found by their parentheses, which a path's data never has.
    for (size_t open = text.find('('); open != std::string_view::npos;
         open = text.find('(', open + 1)) {
        if (open < 3 || !startsWithNoCase(text.substr(open - 3), "url(")) continue;
        size_t start = open + 1;
        while (start < text.size() && (text[start] == ' ' || text[start] == '\'' ||
                                       text[start] == '"' || text[start] == '\t'))
            ++start;
        size_t end = start;
        while (end < text.size() && text[end] != ')' && text[end] != '\'' && text[end] != '"')
            ++end;
        const std::string_view target = text.substr(start, end - start);
        if (target.empty() || target.front() != '#')
            refuse(
                QStringLiteral("it refers to \"%1\", outside itself").arg(shownReference(target)));
        references.push_back({target.substr(1), times});
        open = end;
    }
}

// The numbers of a path's data or a polygon's points.
double pathNumbers(const pugi::xml_node& element) {
    double numbers = 0;
    for (const char* attribute : {"d", "points"}) {
        bool inNumber = false;
        for (const char* c = element.attribute(attribute).value(); *c != 0; ++c) {
            const bool digit = *c >= '0' && *c <= '9';
            if (digit && !inNumber) ++numbers;
            inNumber = digit || *c == '.';
        }
    }
    return numbers;
}

// A marker is drawn at every vertex of its path: a vertex a number pair, at most.
double vertexEstimate(const pugi::xml_node& element) {
    return pathNumbers(element) / 2 + 2;
}

// The numbers of an attribute's text, as many as it holds.
std::vector<double> numbersOf(const char* text, const char* end = nullptr) {
    std::vector<double> numbers;
    for (const char* c = text; *c != 0 && (end == nullptr || c < end);) {
        char* after = nullptr;
        const double number = std::strtod(c, &after);
        if (after == c) {
            ++c;
            continue;
        }
        numbers.push_back(number);
        c = after;
    }
    return numbers;
}

// A length that is a plain number of user units ("12.5", "12.5px"), or nothing.
std::optional<double> plainLength(const char* text) {
    char* end = nullptr;
    const double number = std::strtod(text, &end);
    if (end == text || !(number >= 0)) return std::nullopt;
    const std::string_view rest(end);
    if (!rest.empty() && rest != "px") return std::nullopt;
    return number;
}

// How much a transform list can stretch what it draws: the product of its functions' norms
// (Frobenius, at least the largest stretch), each taken as 1 at least; nothing when it holds
// what this does not know.
std::optional<double> stretchOf(const char* transform) {
    double stretch = 1;
    for (const char* c = transform;;) {
        while (*c == ' ' || *c == ',' || *c == '\t' || *c == '\n' || *c == '\r')
            ++c;
        if (*c == 0) return stretch;
        const char* name = c;
        while (std::isalpha(static_cast<unsigned char>(*c)))
            ++c;
        const std::string_view function(name, size_t(c - name));
        while (*c == ' ')
            ++c;
        const char* close = *c == '(' ? std::strchr(c, ')') : nullptr;
        if (close == nullptr) return std::nullopt;
        const std::vector<double> n = numbersOf(c + 1, close);
        c = close + 1;
        double norm = 0;
        if (function == "matrix" && n.size() == 6)
            norm = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2] + n[3] * n[3]);
        else if (function == "scale" && (n.size() == 1 || n.size() == 2))
            norm = std::max(std::abs(n[0]), std::abs(n.back()));
        else if ((function == "translate" || function == "rotate") && !n.empty())
            norm = 1;
        else if ((function == "skewX" || function == "skewY") && n.size() == 1)
            norm = std::sqrt(2 + std::pow(std::tan(n[0] * 3.14159265358979 / 180), 2));
        else
            return std::nullopt;
        stretch *= std::max(1.0, norm);
    }
}

// The area of the picture in the root's user units: its viewBox's, else its width and height.
std::optional<double> userArea(const pugi::xml_node& root) {
    const std::vector<double> box = numbersOf(root.attribute("viewBox").value());
    if (box.size() == 4)
        return box[2] > 0 && box[3] > 0 ? std::optional(box[2] * box[3]) : std::nullopt;
    const std::optional<double> width = plainLength(root.attribute("width").value());
    const std::optional<double> height = plainLength(root.attribute("height").value());
    if (!width || !height || !(*width * *height > 0)) return std::nullopt;
    return *width * *height;
}

// Whether librsvg draws the element apart from the picture and composes it after: a picture of
// the drawing's size more while it draws.
bool drawnApart(std::string_view attribute) {
    return attribute == "opacity" || attribute == "filter" || attribute == "mask" ||
           attribute == "clip-path" || attribute == "mix-blend-mode" || attribute == "isolation";
}

bool styleDrawsApart(std::string_view style) {
    for (std::string_view property :
         {"opacity", "filter", "mask", "clip-path", "mix-blend-mode", "isolation"}) {
        if (style.find(property) != std::string_view::npos) return true;
    }
    return false;
}

struct Element {
    pugi::xml_node node;
    std::vector<int> children;
    std::vector<Reference> references;
    std::vector<std::pair<int, double>> targets;  // each reference's elements, and its times
    double ownLayers = 0;
    double ownWork = 1;    // a pixel's, for the whole picture
    double edgeWork = 0;   // its path's edges, for the picture's height
    double areaShare = 1;  // a filter's: the share of the picture its region may cover
    // Filled in from the bottom up.
    double drawn = 0;
    double layers = 0;
    double work = 0;
    enum class State { New, Open, Done } state = State::New;
};

// The element's own checks, its references and its share of layers.
void readElement(Element& element, int size, std::vector<Reference>& styleReferences) {
    const pugi::xml_node& node = element.node;
    const std::string_view name = localName(node.name());
    if (name == "include")
        refuse(QStringLiteral("it includes another file (<%1>)")
                   .arg(quoted(QString::fromUtf8(node.name()), 40)));
    if (name == "style") {
        for (const pugi::xml_node& part : node.children()) {
            const std::string_view text = part.value();
            if (text.find('@') != std::string_view::npos)
                refuse(
                    QStringLiteral("its style sheet has an at-rule (@import, @font-face, ...), "
                                   "which may load a file"));
            if (text.find('\\') != std::string_view::npos)
                refuse(QStringLiteral("its style sheet has a CSS escape"));
            // A style sheet may paint any element: each of its references counts for all.
            urlReferences(text, 1, styleReferences);
        }
    }
    // Each primitive's result is kept until the filter is done.
    if (name == "filter") {
        element.ownLayers += filterLayers;
        for (pugi::xml_node primitive = node.first_child(); primitive;
             primitive = primitive.next_sibling())
            element.ownLayers += primitive.type() == pugi::node_element ? 1 : 0;
    }
    if (name.substr(0, 2) == "fe") element.ownWork = primitiveWork;
    if (name == "feGaussianBlur" || name == "feDropShadow") element.ownWork = blurWork;
    if (name == "feDiffuseLighting" || name == "feSpecularLighting") element.ownWork = lightingWork;
    if (name == "feTurbulence") {
        const double octaves = node.attribute("numOctaves").as_double(1);
        if (!(octaves <= maxTurbulenceOctaves))
            refuse(QStringLiteral("its turbulence has more than %1 octaves")
                       .arg(maxTurbulenceOctaves));
        element.ownWork = lightingWork * std::max(1.0, octaves);
    }
    if (name == "feConvolveMatrix") {
        const double order = node.attribute("order").as_double(3);
        if (!(order <= maxKernelOrder))
            refuse(QStringLiteral("its convolution's kernel is larger than %1 \u00d7 %1")
                       .arg(maxKernelOrder));
        element.ownWork = lightingWork * std::max(1.0, order * order);
    }
    // Its radius, in the user space of whatever element it filters, is as wide as the picture
    // at most.
    if (name == "feMorphology") element.ownWork = lightingWork + 2 * (2 * double(size) + 1);
    element.edgeWork = pathNumbers(node) * pathNumberWork * size;
    for (const pugi::xml_attribute& attribute : node.attributes()) {
        const std::string_view attributeName = attribute.name();
        const std::string_view value = attribute.value();
        if (value.find('\\') != std::string_view::npos) {
            refuse(QStringLiteral("its attribute %1 holds a CSS escape")
                       .arg(quoted(QString::fromUtf8(attribute.name()), 40)));
        }
        if (localName(attributeName) == "href") {
            const size_t start = value.find_first_not_of(" \t\r\n");
            const std::string_view target =
                start == std::string_view::npos ? std::string_view() : value.substr(start);
            if (target.empty() || target.front() != '#')
                refuse(QStringLiteral("it refers to \"%1\", outside itself")
                           .arg(shownReference(value)));
            element.references.push_back({target.substr(1), 1});
            continue;
        }
        const bool marker = attributeName.substr(0, 6) == "marker";
        urlReferences(value, marker ? vertexEstimate(node) : 1, element.references);
        if (drawnApart(attributeName) || (attributeName == "style" && styleDrawsApart(value)))
            element.ownLayers = std::max(element.ownLayers, 1.0);
    }
}

// A filter is drawn over its region only: where the region is given in user units, its share of
// the picture (with what its blurs read beyond it), enlarged by every transform of the document
// (each is applied once at most along any way the drawing goes, as references never go round),
// counts in place of the whole. Where a nested viewport (an <svg>, a <symbol>, a marker, a pattern,
// a mask or clip path sized by its element's box) or a style may stretch it too, or a transform is
// not understood, each filter counts for the whole picture.
void shareFilterRegions(std::vector<Element>& elements) {
    if (elements.empty()) return;
    const std::optional<double> area = userArea(elements.front().node);
    std::optional<double> stretch = 1;
    for (size_t index = 0; index < elements.size() && stretch; ++index) {
        const pugi::xml_node& node = elements[index].node;
        const std::string_view name = localName(node.name());
        const bool boxUnits =
            (name == "mask" &&
             std::string_view(node.attribute("maskContentUnits").value()) == "objectBoundingBox") ||
            (name == "clipPath" &&
             std::string_view(node.attribute("clipPathUnits").value()) == "objectBoundingBox");
        const bool viewport = (index > 0 && (name == "svg" || name == "symbol")) ||
                              name == "marker" || name == "pattern" || boxUnits;
        bool styled = std::string_view(node.attribute("style").value()).find("transform") !=
                      std::string_view::npos;
        for (pugi::xml_node part = node.first_child(); name == "style" && part;
             part = part.next_sibling())
            styled = styled ||
                     std::string_view(part.value()).find("transform") != std::string_view::npos;
        if (viewport || styled) {
            stretch.reset();
            break;
        }
        if (const pugi::xml_attribute transform = node.attribute("transform")) {
            const std::optional<double> more = stretchOf(transform.value());
            stretch = more ? std::optional(*stretch * *more) : std::nullopt;
        }
    }
    if (!area || !stretch) return;
    for (Element& element : elements) {
        const pugi::xml_node& node = element.node;
        if (localName(node.name()) != "filter" ||
            std::string_view(node.attribute("filterUnits").value()) != "userSpaceOnUse")
            continue;
        const std::optional<double> width = plainLength(node.attribute("width").value());
        const std::optional<double> height = plainLength(node.attribute("height").value());
        if (!width || !height ||
            !std::string_view(node.attribute("primitiveUnits").value()).empty())
            continue;
        // A blur reads three deviations beyond the region on either side.
        double reach = 0;
        for (pugi::xml_node primitive = node.first_child(); primitive;
             primitive = primitive.next_sibling()) {
            for (double deviation : numbersOf(primitive.attribute("stdDeviation").value()))
                reach = std::max(reach, 6 * std::abs(deviation));
        }
        const double share = (*width + reach) * (*height + reach) * *stretch * *stretch / *area;
        element.areaShare = share <= 1 ? share : 1;
    }
}

}  // namespace

SvgCost scanSvg(QByteArrayView document, int size) {
    if (document.size() > maxSvgFileBytes)
        refuse(QStringLiteral("it has %1 bytes, more than the %2 an SVG picture may have")
                   .arg(counted(document.size()), counted(maxSvgFileBytes)));
    pugi::xml_document parsed;
    const pugi::xml_parse_result result = parsed.load_buffer(
        document.data(), size_t(document.size()),
        pugi::parse_default | pugi::parse_doctype | pugi::parse_pi | pugi::parse_declaration);
    if (!result)
        refuse(QStringLiteral("it is not XML: %1 at byte %2")
                   .arg(QString::fromUtf8(result.description()), counted(result.offset)));

    // The elements in document order, each with its children, walked without recursion.
    std::vector<Element> elements;
    QMultiHash<QByteArray, int> byId;
    std::vector<Reference> styleReferences;
    SvgCost cost;
    struct Open {
        pugi::xml_node node;
        int parent;
        int depth;
    };
    std::vector<Open> open{{parsed.first_child(), -1, 1}};
    while (!open.empty()) {
        const Open at = open.back();
        open.pop_back();
        if (!at.node) continue;
        open.push_back({at.node.next_sibling(), at.parent, at.depth});
        switch (at.node.type()) {
            case pugi::node_doctype:
                if (std::strchr(at.node.value(), '[') != nullptr)
                    refuse(QStringLiteral("its document type declares entities of its own"));
                continue;
            case pugi::node_pi:
                refuse(QStringLiteral("it has the processing instruction <?%1?>, which may load "
                                      "a file")
                           .arg(quoted(QString::fromUtf8(at.node.name()), 40)));
            case pugi::node_element:
                break;
            default:
                continue;
        }
        if (qsizetype(elements.size()) >= maxElements)
            refuse(QStringLiteral("it has more than %1 elements").arg(counted(maxElements)));
        if (at.depth > maxDepth)
            refuse(QStringLiteral("its elements nest more than %1 deep").arg(maxDepth));
        cost.depth = std::max(cost.depth, at.depth);
        const int index = int(elements.size());
        elements.emplace_back().node = at.node;
        readElement(elements.back(), size, styleReferences);
        if (const char* id = at.node.attribute("id").value(); *id != 0)
            byId.insert(QByteArray(id), index);  // every element of an id is counted
        if (at.parent >= 0) elements[size_t(at.parent)].children.push_back(index);
        open.push_back({at.node.first_child(), index, at.depth + 1});
    }
    cost.elements = qsizetype(elements.size());
    shareFilterRegions(elements);
    // Each reference to the elements it names: an id given twice counts for both.
    for (Element& element : elements) {
        for (const Reference& reference : element.references) {
            const QByteArray id(reference.id.data(), qsizetype(reference.id.size()));
            for (auto found = byId.constFind(id); found != byId.cend() && found.key() == id;
                 ++found)
                element.targets.push_back({found.value(), reference.times});
        }
    }
    const double pixels = double(size) * double(size);
    // Bottom up, without recursion: an element is done once its children and targets are; a
    // reference back to an element still open is a cycle. `style` is added to every element.
    const auto costOf = [&](int root, const Element* style) {
        std::vector<std::pair<int, size_t>> stack{{root, 0}};
        while (!stack.empty()) {
            auto& [index, next] = stack.back();
            Element& element = elements[size_t(index)];
            element.state = Element::State::Open;
            const size_t childCount = element.children.size();
            if (next < childCount + element.targets.size()) {
                const int dependency = next < childCount ? element.children[next]
                                                         : element.targets[next - childCount].first;
                ++next;
                const Element& other = elements[size_t(dependency)];
                if (other.state == Element::State::Open)
                    refuse(
                        QStringLiteral("its references lead back to the element they start "
                                       "from"));
                if (other.state == Element::State::New) stack.push_back({dependency, 0});
                continue;
            }
            element.drawn = 1;
            element.work = pixels * (element.ownWork + element.ownLayers) + element.edgeWork;
            double deepest = 0;
            // Saturated past the limits, so that a bomb's count stays a number.
            const auto add = [&](const Element& other, double times) {
                element.drawn = std::min(element.drawn + times * other.drawn, maxDrawn * 2);
                element.work = std::min(element.work + times * other.work, maxWork * 2);
                deepest = std::max(deepest, other.layers);
            };
            for (int child : element.children)
                add(elements[size_t(child)], 1);
            for (const auto& [other, times] : element.targets)
                add(elements[size_t(other)], times);
            if (style != nullptr) add(*style, 1);
            // Each of a filter's pictures is made, cleared and copied whole, whatever its region.
            if (element.areaShare < 1)
                element.work =
                    element.work * element.areaShare + pixels * element.ownLayers * filterLayerWork;
            element.layers = element.ownLayers + deepest;
            element.state = Element::State::Done;
            stack.pop_back();
        }
    };
    // A style sheet may paint any element: the dearest of its targets counts once for each
    // element, its own cost taken without the sheet.
    Element style;
    for (const Reference& reference : styleReferences) {
        const QByteArray id(reference.id.data(), qsizetype(reference.id.size()));
        for (auto found = byId.constFind(id); found != byId.cend() && found.key() == id; ++found) {
            costOf(found.value(), nullptr);
            const Element& painted = elements[size_t(found.value())];
            style.drawn = std::max(style.drawn, painted.drawn);
            style.work = std::max(style.work, painted.work);
            style.layers = std::max(style.layers, painted.layers);
        }
    }
    for (Element& element : elements)
        element.state = Element::State::New;
    if (!elements.empty()) {
        costOf(0, styleReferences.empty() ? nullptr : &style);
        cost.drawn = elements.front().drawn;
        cost.work = elements.front().work;
        // The picture itself, and what is drawn apart on the way to the deepest element.
        cost.layers = elements.front().layers + 1;
    }
    if (cost.drawn > maxDrawn) {
        refuse(QStringLiteral("it draws more than %1 elements once its references are followed")
                   .arg(counted(qint64(maxDrawn))));
    }
    const double layerBytes = pixels * 4;
    if (cost.layers * layerBytes > maxLayerBytes) {
        refuse(QStringLiteral("drawing it %1 pixels wide could take %2 MB")
                   .arg(size)
                   .arg(counted(qint64(cost.layers * layerBytes / (1024 * 1024)))));
    }
    if (cost.work > maxWork) {
        refuse(QStringLiteral("drawing it %1 pixels wide could take more than a few seconds")
                   .arg(size));
    }
    return cost;
}

}  // namespace zephrane::svg
