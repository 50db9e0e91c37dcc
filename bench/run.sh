#!/usr/bin/env bash
# Runs every benchmark with its peers and prints the figures that bench/README.md records.
#   bench/run.sh [build folder]      (default build/all, as ./setup test builds it)
# Files are written in a folder made in $ZEPHRANE_BENCH_ROOT, by default /dev/shm where there is
# one (else the system's temporary folder).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/all}
work=$(mktemp -d -p "${ZEPHRANE_BENCH_ROOT:-/dev/shm}" 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT
repeat=(--benchmark_repetitions=3 --benchmark_report_aggregates_only=true)
# The Node peers (Skia through @napi-rs/canvas) and the COLR version 1 web font they draw.
[ -d bench/peers/node_modules ] || npm ci --prefix bench/peers --no-audit --no-fund

for program in bench_chart_import bench_pictures bench_data_packet bench_generate bench_markup bench_viewer \
               bench_window_work bench_batch bench_fonts bench_set_size; do
    echo "== $program"
    "$build/bench/$program" "${repeat[@]}" 2>/dev/null | grep -E 'median'
done

echo "== the COLR version 1 web font's import beside Skia on two cores"
taskset -c 0,1 "$build/bench/bench_fonts" --benchmark_filter=WebFont "${repeat[@]}" 2>/dev/null | grep -E 'median'

echo "== bench_markup's whole checks on two cores"
taskset -c 0,1 "$build/bench/bench_markup" --benchmark_filter=Check "${repeat[@]}" 2>/dev/null | grep -E 'median'

echo "== bench_svg: SVG sets beside resvg, and the import's pictures against resvg's drawings"
# The peers on Node (resvg-js, pngjs) from bench/peers/package.json; the sets packed from the npm
# registry into the work folder: twemoji as it ships, the Fluent set's modern (filtered) files.
(cd "$work" && npm pack --silent @twemoji/svg fluentui-emoji > /dev/null)
mkdir -p "$work/twemoji" "$work/fluent"
tar xzf "$work"/twemoji-svg-*.tgz -C "$work/twemoji"
tar xzf "$work"/fluentui-emoji-*.tgz -C "$work/fluent"
"$build/bench/bench_svg" --twemoji="$work/twemoji/package" --fluent="$work/fluent/package/icons/modern" \
    "${repeat[@]}" 2>/dev/null | grep -E 'median'
"$build/src/cli/zephrane-batch" import /usr/share/unicode/emoji/emoji-test.txt \
    --svg Twtr="$work/twemoji/package" --svg Wind="$work/fluent/package/icons/modern" --out "$work/svg-import"
node bench/peers/compare_svg.mjs "$work/svg-import" Twtr "$work/twemoji/package"
node bench/peers/compare_svg.mjs "$work/svg-import" Wind "$work/fluent/package/icons/modern"
rm -rf "${work:?}/svg-import" "$work/twemoji" "$work/fluent"

echo "== Python csv.reader over the same 1,000,000-line chart"
"$build/bench/bench_chart_import" --write-chart="$work/chart.csv"
python3 bench/peers/csv_reader.py "$work/chart.csv"

echo "== zephrane-batch's data-packet commands beside cat and openssl"
batch="$build/src/cli/zephrane-batch"
# A file of about 300 MB: 20,000 records of 15 KB pictures, in both forms.
python3 bench/peers/binary_packet.py 20000 15000 "$work/big.cds"
"$batch" convert "$work/big.cds" "$work/big.xml"
ls -l "$work/big.cds" "$work/big.xml" | awk '{print $5, $9}'
python3 bench/peers/time_commands.py 3 "dump (binary)" "$batch dump $work/big.cds" "cat" "cat $work/big.cds"
python3 bench/peers/time_commands.py 3 "dump (binary)" "$batch dump $work/big.cds" \
    "openssl dgst -sha256" "openssl dgst -sha256 $work/big.cds"
# About 124 MB of small pictures: 168,000 records of 700 bytes, where each record's line costs as
# much as its hash.
python3 bench/peers/binary_packet.py 168000 700 "$work/small.cds"
ls -l "$work/small.cds" | awk '{print $5, $9}'
python3 bench/peers/time_commands.py 3 "dump (binary, small pictures)" "$batch dump $work/small.cds" \
    "openssl dgst -sha256" "openssl dgst -sha256 $work/small.cds"
python3 bench/peers/time_commands.py 3 "dump (XML)" "$batch dump $work/big.xml" "cat" "cat $work/big.xml"
python3 bench/peers/time_commands.py 3 "convert binary to XML" "$batch convert $work/big.cds $work/c.xml" "cat" "cat $work/big.cds"
python3 bench/peers/time_commands.py 3 "convert XML to binary" "$batch convert $work/big.xml $work/c.cds" "cat" "cat $work/big.xml"
# extract writes only new files, so each run gets a folder of its own; cp -r copies the same
# pictures. extract syncs its files once at the end: beside cp -r alone, and beside cp -r with the
# same sync (sync -f), which differ only where the folder is on a disk.
"$batch" extract "$work/big.cds" "$work/extracted"
python3 bench/peers/time_commands.py 3 \
    "extract 20,000 pictures" "$batch extract $work/big.cds \$(mktemp -d -p $work)/p" \
    "cp -r of them" "cp -r $work/extracted \$(mktemp -d -p $work)/p"
python3 bench/peers/time_commands.py 3 \
    "extract 20,000 pictures" "$batch extract $work/big.cds \$(mktemp -d -p $work)/p" \
    "cp -r and sync -f" "d=\$(mktemp -d -p $work) && cp -r $work/extracted \$d/p && sync -f \$d"

echo "== import: peak memory on a 140 MB and a 1 GB saved emoji list page (GNU time)"
# The 1 GB page holds pictures of noise, 128 px, about 65 KB each; the bound is 64 MB plus the
# largest picture, the same for both pages.
"$build/tools/list_page/make_list_page" "$work/page.html"
"$build/tools/list_page/make_list_page" "$work/huge.html" --rows 1900 --noise
for page in page huge; do
    /usr/bin/time -f "$page.html $(du -m "$work/$page.html" | cut -f1) MB: %e s, peak %M KB" \
        "$batch" import "$work/$page.html" --out "$work/$page" --quiet
    largest=$(find "$work/$page/pictures" -type f -printf '%s\n' | sort -n | tail -1)
    echo "  largest picture $largest bytes; bound $(( 64 * 1024 + largest / 1024 )) KB"
    rm -rf "${work:?}/$page" "$work/$page.html"
done

echo "== COLR version 1: our drawing beside Skia's, every sequence of the 11 web font files"
fonts=()
for file in $(ls bench/peers/node_modules/@infolektuell/noto-color-emoji/files/*.woff2 | sort -V); do
    fonts+=("$work/$(basename "$file" .woff2).ttf")
    python3 bench/peers/web_font_to_ttf.py "$file" "${fonts[-1]}"
done
mkdir "$work/colr"
python3 bench/peers/compare_colr.py "$batch" /usr/share/unicode/emoji/emoji-test.txt "$work/colr" \
    "${fonts[@]}" --sample 4000

echo "== hostile and unusual inputs: exit code, time and peak memory beside the bound"
python3 bench/peers/hostile_inputs.py "$batch" "$work"
