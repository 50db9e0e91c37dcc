#include "pictures/picture_scaling.h"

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

// The filter from `from` to `to` samples. A set's pictures are mostly of one or two sizes, so
// each thread keeps the last few filters it made rather than weigh every tap again.
const Filter& filterFor(int from, int to) {
    struct Made {
        int from = 0;
        int to = 0;
        Filter filter;
    };
    // A ring: a filter given out stays as it is until four others were made after it.
    thread_local std::array<Made, 4> made;
    thread_local size_t next = 0;
    for (const Made& earlier : made) {
        if (earlier.from == from && earlier.to == to) return earlier.filter;
    }
    Made& slot = made[next++ % made.size()];
    slot = {from, to, makeFilter(from, to)};
    return slot.filter;
}

// Resamples each of `rows` rows of `from` pixels (four floats each) into a row of as many pixels
// as the filter makes.
void resampleRows(const float* in, int rows, int from, const Filter& filter, float* out) {
    const int to = int(filter.first.size());
    for (int row = 0; row < rows; ++row) {
        const float* source = in + size_t(row) * size_t(from) * 4;
        float* target = out + size_t(row) * size_t(to) * 4;
        for (int sample = 0; sample < to; ++sample) {
            const float* weights = &filter.weights[size_t(sample) * size_t(filter.taps)];
            const float* pixel = source + size_t(filter.first[size_t(sample)]) * 4;
            float sum[4] = {0, 0, 0, 0};
            for (int tap = 0; tap < filter.count[size_t(sample)]; ++tap, pixel += 4) {
                for (int channel = 0; channel < 4; ++channel)
                    sum[channel] += weights[tap] * pixel[channel];
            }
            std::copy(sum, sum + 4, target + size_t(sample) * 4);
        }
    }
}

// Resamples the columns of rows of `width` pixels into as many rows as the filter makes.
void resampleColumns(const float* in, int width, const Filter& filter, float* out) {
    const size_t rowFloats = size_t(width) * 4;
    const int to = int(filter.first.size());
    for (int sample = 0; sample < to; ++sample) {
        float* target = out + size_t(sample) * rowFloats;
        std::fill(target, target + rowFloats, 0.0f);
        const float* weights = &filter.weights[size_t(sample) * size_t(filter.taps)];
        for (int tap = 0; tap < filter.count[size_t(sample)]; ++tap) {
            const float* source = in + size_t(filter.first[size_t(sample)] + tap) * rowFloats;
            const float weight = weights[tap];
            for (size_t at = 0; at < rowFloats; ++at)
                target[at] += weight * source[at];
        }
    }
}

uchar level(float value) {
    return uchar(std::clamp(value, 0.0f, 255.0f) + 0.5f);
}

}  // namespace

Picture scaledPicture(const Picture& picture, int width, int height) {
    const size_t pixels = size_t(picture.width) * size_t(picture.height);
    std::vector<float> premultiplied(pixels * 4);
    const auto* source = reinterpret_cast<const uchar*>(picture.rgba.constData());
    for (size_t at = 0; at < pixels; ++at) {
        const float alpha = source[at * 4 + 3];
        for (int channel = 0; channel < 3; ++channel)
            premultiplied[at * 4 + size_t(channel)] = source[at * 4 + size_t(channel)] * alpha;
        premultiplied[at * 4 + 3] = alpha;
    }
    std::vector<float> across(size_t(width) * size_t(picture.height) * 4);
    resampleRows(premultiplied.data(), picture.height, picture.width,
                 filterFor(picture.width, width), across.data());
    std::vector<float> scaled(size_t(width) * size_t(height) * 4);
    resampleColumns(across.data(), width, filterFor(picture.height, height), scaled.data());

    Picture result;
    result.width = width;
    result.height = height;
    result.hasOwnTransparency = picture.hasOwnTransparency;
    result.rgba = QByteArray(qsizetype(scaled.size()), '\0');
    auto* target = reinterpret_cast<uchar*>(result.rgba.data());
    for (size_t at = 0; at < scaled.size(); at += 4) {
        const float alpha = scaled[at + 3];
        const uchar written = level(alpha);
        // A pixel that rounds to fully transparent has no colour, as a premultiplied one has
        // none.
        if (written == 0) continue;
        for (size_t channel = 0; channel < 3; ++channel)
            target[at + channel] = level(scaled[at + channel] / alpha);
        target[at + 3] = written;
    }
    return result;
}

}  // namespace zephrane
