# Plots the benchmark's grid: ms per update against the number of walls, one
# panel per particle count, one line per way of updating.
# gnuplot -e "csv='grid.csv'; png='benchmark.png'; device='...'; load='...'" bench/plot.gp
if (!exists("csv")) csv = "bench-results/grid.csv"
if (!exists("png")) png = "bench-results/benchmark.png"
if (!exists("device")) device = ""
if (!exists("load")) load = ""

set terminal pngcairo size 2400,620 font ",11"
set output png
set datafile separator ","
set logscale xy
set xrange [3:2600]
set xtics (4, 24, 200, 2000)
set xlabel "walls (ellipse room)"
set ylabel "ms per update (median)"
set grid
set key top left
set multiplot layout 1,4 title "One field update, by way of updating" . (device eq "" ? "" : " - device: " . device) \
    . (load eq "" ? "" : " - load average " . load)

methods = "fused reference readwrite"
counts = "10000 100000 1000000 10000000"
# The rows of one method and particle count, so that its points join into a line.
rows(method, n) = sprintf("< awk -F, '$1 == \"%s\" && $3 == %d' '%s'", method, n, csv)
do for [c = 1:4] {
    n = word(counts, c) + 0
    set title sprintf("%d particles", n)
    plot for [m = 1:3] rows(word(methods, m), n) using 2:4 with linespoints linewidth 2 pointsize 1.2 \
        title word(methods, m)
}
unset multiplot
