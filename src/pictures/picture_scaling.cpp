#include "pictures/picture_scaling.h"

#include <QSize>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

// Hand-written rather than Qt's smooth scaling: Qt averages 8-bit premultiplied colour, so that a
// faint pixel's colour, divided back out of a premultiplied value of a few units, strays by
// tens of levels (a dark or light fringe along every soft edge), and it has no Lanczos filter.
namespace zephrane {
namespace {

constexpr double lobes = 3;

double sinc(double x) {
    if (x == 0) return 1;
    x *= std::numbers::pi;
    return std::sin(x) / x;
}

double lanczos(double x) {
    return x > -lobes && x < lobes ? sinc(x) * sinc(x / lobes) : 0;
}

// The weights that make each of `to` samples from `from`: sample `i` is the sum of source
// samples first[i] + k times weights[i * taps + k], for k below count[i].
struct Filter {
    int taps = 0;
    std::vector<int> first;
    std::vector<int> count;
    std::vector<float> weights;
};

Filter makeFilter(int from, int to) {
    const double scale = double(from) / to;
    // Shrinking widens the filter, so that it averages every source sample it covers.
    const double widening = std::max(scale, 1.0);
    const double support = lobes * widening;
    Filter filter;
    filter.taps = int(std::ceil(support)) * 2 + 1;
    filter.first.resize(size_t(to));
    filter.count.resize(size_t(to));
    filter.weights.assign(size_t(to) * size_t(filter.taps), 0);
    std::vector<double> weights(size_t(filter.taps));
    for (int sample = 0; sample < to; ++sample) {
        const double centre = (sample + 0.5) * scale;
        const int first = std::max(0, int(std::floor(centre - support + 0.5)));
        const int last = std::min(from, int(std::floor(centre + support + 0.5)));
        double sum = 0;
        for (int source = first; source < last; ++source) {
            weights[size_t(source - first)] = lanczos((source - centre + 0.5) / widening);
            sum += weights[size_t(source - first)];
        }
        filter.first[size_t(sample)] = first;
        filter.count[size_t(sample)] = last - first;
        for (int tap = 0; tap < last - first; ++tap) {
            filter.weights[size_t(sample) * size_t(filter.taps) + size_t(tap)] =
                float(sum == 0 ? 0 : weights[size_t(tap)] / sum);
        }
    }
    return filter;
}

// The filters across and down from one picture size to another. A set's pictures are mostly
// of one or two sizes, so each thread keeps the last few it made rather than weigh every tap
// again; the filters given out stay as they are until four others were made after them.
struct Filters {
    QSize from;
    QSize to;
    Filter across;
    Filter down;
};

const Filters& filtersFor(QSize from, QSize to) {
    thread_local std::array<Filters, 4> made;
    thread_local size_t next = 0;
    for (const Filters& earlier : made) {
        if (earlier.from == from && earlier.to == to) return earlier;
    }
    Filters& slot = made[next++ % made.size()];
    slot = {from, to, makeFilter(from.width(), to.width()), makeFilter(from.height(), to.height())};
    return slot;
}

// One source row, premultiplied, resampled across into `out`: four floats a pixel.
void resampleRow(const uchar* row, const Filter& filter, std::vector<float>& premultiplied,
                 float* out) {
    for (size_t at = 0; at < premultiplied.size(); at += 4) {
        const float alpha = row[at + 3];
        for (size_t channel = 0; channel < 3; ++channel)
            premultiplied[at + channel] = row[at + channel] * alpha;
        premultiplied[at + 3] = alpha;
    }
    for (size_t sample = 0; sample < filter.first.size(); ++sample) {
        const float* weights = &filter.weights[sample * size_t(filter.taps)];
        const float* pixel = &premultiplied[size_t(filter.first[sample]) * 4];
        float sum[4] = {0, 0, 0, 0};
        for (int tap = 0; tap < filter.count[sample]; ++tap, pixel += 4) {
            for (int channel = 0; channel < 4; ++channel)
                sum[channel] += weights[tap] * pixel[channel];
        }
        std::copy(sum, sum + 4, out + sample * 4);
    }
}

uchar level(float value) {
    return uchar(std::clamp(value, 0.0f, 255.0f) + 0.5f);
}

// A pixel as the file holds it: the colour divided out of its premultiplied value (the one
// value that keeps a faint pixel's colour), nothing where the alpha rounds to nothing.
void writePixel(const float* premultiplied, uchar* pixel) {
    const float alpha = premultiplied[3];
    const uchar written = level(alpha);
    if (written == 0) return;
    for (size_t channel = 0; channel < 3; ++channel)
        pixel[channel] = level(premultiplied[channel] / alpha);
    pixel[3] = written;
}

}  // namespace

Picture scaledPicture(const Picture& picture, int width, int height) {
    const Filters& filters = filtersFor(QSize(picture.width, picture.height), QSize(width, height));
    const Filter& down = filters.down;
    // Rows resampled across are made as the rows down need them and kept in a ring of as many
    // rows as an output row takes at most, so that memory stays a few rows of the picture's
    // width whatever its height.
    const size_t rowFloats = size_t(width) * 4;
    std::vector<float> ring(size_t(down.taps) * rowFloats);
    std::vector<float> premultiplied(size_t(picture.width) * 4);
    std::vector<float> sum(rowFloats);
    int made = 0;
    Picture result;
    result.width = width;
    result.height = height;
    result.hasOwnTransparency = picture.hasOwnTransparency;
    result.rgba = QByteArray(qsizetype(rowFloats) * height, '\0');
    auto* target = reinterpret_cast<uchar*>(result.rgba.data());
    for (int row = 0; row < height; ++row) {
        const int first = down.first[size_t(row)];
        const int count = down.count[size_t(row)];
        for (; made < first + count; ++made) {
            resampleRow(picture.pixel(0, made), filters.across, premultiplied,
                        &ring[size_t(made % down.taps) * rowFloats]);
        }
        std::fill(sum.begin(), sum.end(), 0.0f);
        const float* weights = &down.weights[size_t(row) * size_t(down.taps)];
        for (int tap = 0; tap < count; ++tap) {
            const float* source = &ring[size_t((first + tap) % down.taps) * rowFloats];
            const float weight = weights[tap];
            float* into = sum.data();
            for (size_t at = 0; at < rowFloats; ++at)
                into[at] += weight * source[at];
        }
        for (size_t at = 0; at < rowFloats; at += 4)
            writePixel(&sum[at], target + size_t(row) * rowFloats + at);
    }
    return result;
}

}  // namespace zephrane
